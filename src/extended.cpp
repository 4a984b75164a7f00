// SPDX-License-Identifier: MIT
#include "extended.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "clipboard.h"
#include "documents.h"
#include "drawing_tools.h"
#include "editor.h"
#include "font.h"
#include "glyph13/console_font.h"
#include "glyph13/convert.h"
#include "guides.h"
#include "history.h"
#include "mouse.h"
#include "palette.h"
#include "platform/platform.h"
#include "preview.h"
#include "ranges.h"
#include "sized.h"
#include "sliders.h"
#include "status_line.h"
#include "store_history.h"

using gfxlib::_rectangle;
using gfxlib::_setcolor;
using gfxlib::border_only;
using gfxlib::fill_interior;

namespace {

constexpr uint8_t text_color = 7;

bool leaving = false;  // the user chose to leave

// ---- The files ----
// fnt8x8.fnt and mode13h.pal as the classic editor reads and writes them, or files given by name
// in any format glyph13-convert reads (documents.h).

bool font_by_name = false;     // the font is a document
bool palette_by_name = false;  // the palette is a document
// The font's glyphs are in the store of its own size (sized.h), not in the classic table: it is
// not 256 glyphs of 8x8. The store holds a document's part the editor edits in either case; with
// the classic table, the table is its glyphs until a save puts them back.
bool sized = false;

// The classic table shows the built-in 8x8 font while the store holds the glyphs: the labels,
// numbers and file texts are drawn in it.
void put_console_font_in_table() {
  for (int k = 0; k < glyph_count; ++k) std::copy(glyph13::console_font[k], glyph13::console_font[k] + glyph_rows, font[k]);
}

// A font read from its document into the store, and into the classic table when it fits it.
void take_read_font(glyph13::font_data& read) {
  store() = std::move(read);
  note_store_change();
  sized = !fits_classic_table(store());
  if (!sized) {
    uint8_t bytes[font_file_size];
    glyph13::classic_bytes(store(), bytes);
    put_glyphs(bytes);
  } else {
    put_console_font_in_table();
    move_to_glyph(current_code);
  }
}

// Two fonts of one glyph size and count.
bool same_shape(const glyph13::font_data& a, const glyph13::font_data& b) {
  return a.width == b.width && a.height == b.height && a.glyphs.size() == b.glyphs.size();
}

// The views of the font's size; on the classic screen a font that is not a .fnt shows its size
// and count under the map.
void start_glyph_views() {
  if (sized) {
    start_store_screen();
  } else if (font_by_name && !font_document_is_fnt()) {
    put_size_in_place_of_file_space();
  }
}

void bottom_right_drawn_over();  // with the preview and the status line, below

// The ring of the store's undo history, for a font of the size now in the store; none for the
// classic table, whose history has a ring of its own (history.h). Without its memory no change of
// the font can be undone, and the editing goes on.
bool take_store_history_ring() {
  if (sized) return allocate_store_history();
  free_store_history();
  return true;
}

// l: the file read again. A file whose glyphs changed size or number is taken whole, in the views
// of its size, and the history starts again.
uint8_t read_font_document() {
  glyph13::font_data read;
  std::string message;
  if (!reread_font_document(read, message)) {
    say(message);
    return 0;
  }
  const bool reshaped = !same_shape(read, store());
  take_read_font(read);
  if (reshaped) {
    if (!sized) stop_store_screen();
    set_screen();
    start_glyph_views();
    bottom_right_drawn_over();
    set_palette();
    start_history();
    take_store_history_ring();
    start_store_history();
    message += (message.empty() ? "" : "\n") + std::string("the font is now ") + glyph13::size_text(store()) +
               ", " + std::to_string(store_glyph_count()) + " glyphs: the undo history starts again";
  }
  say(message);
  return 1;
}

uint8_t write_font_document() {
  if (!sized) {
    uint8_t bytes[font_file_size];
    copy_glyphs(bytes);
    glyph13::put_classic_bytes(bytes, store());
  }
  std::string message;
  const bool saved = save_font_document(store(), message);
  say(message);
  return saved;
}

uint8_t read_palette_document() {
  std::string message;
  const bool read = reread_palette_document(palette, message);
  if (!read) say(message);
  return read;
}

uint8_t write_palette_document() {
  std::string message;
  const bool saved = save_palette_document(palette, message);
  say(message);
  return saved;
}

// The glyphs and the palette as last read from or written to their files: memory that differs
// is unsaved work.

uint8_t file_glyphs[font_file_size];
// The store's glyphs and Unicode values as last read or saved, when sized.
glyph13::font_data& file_store() {
  static glyph13::font_data as_saved;
  return as_saved;
}
uint8_t file_palette[palette_size];

// The store differs from its file (in its properties, the guides, and when sized in its glyphs and
// Unicode values): compared again only after the store changed.
unsigned long store_compared_at = 0;
bool store_unsaved = false;
bool store_differs_from_file() {
  if (store_changes() != store_compared_at) {
    store_unsaved = store().properties != file_store().properties ||
                    (sized && (store().glyphs != file_store().glyphs || store().unicode != file_store().unicode));
    store_compared_at = store_changes();
  }
  return store_unsaved;
}

bool glyphs_unsaved() { return store_differs_from_file() || (!sized && !glyphs_match(file_glyphs)); }

// The glyphs as they are now are the file's.
void keep_file_glyphs() {
  file_store().properties = store().properties;
  if (sized) {
    file_store().glyphs = store().glyphs;
    file_store().unicode = store().unicode;
  } else {
    copy_glyphs(file_glyphs);
  }
  store_unsaved = false;
  store_compared_at = store_changes();
}
bool palette_unsaved() { return std::memcmp(palette, file_palette, palette_size) != 0; }

// The files as they were on disk when last read or saved here: a save asks before it overwrites
// what another program wrote since.
file_fingerprint font_on_disk, palette_on_disk;

std::string font_file_name() { return font_by_name ? font_document_name() : classic_file_name(font_file, "fnt"); }
std::string palette_file_name() {
  return palette_by_name ? palette_document_name() : classic_file_name(palette_file, "pal");
}
// The file the next save of the font writes: its own, or the companion of a raw font (documents.h).
std::string font_target_name() { return font_by_name ? font_save_target() : font_file_name(); }

void note_font_on_disk() { font_on_disk = file_fingerprint_of(font_file_name().c_str()); }
void note_palette_on_disk() { palette_on_disk = file_fingerprint_of(palette_file_name().c_str()); }

void remember_font_file() {
  keep_file_glyphs();
  note_font_on_disk();
}
void remember_palette_file() {
  std::memcpy(file_palette, palette, palette_size);
  note_palette_on_disk();
}

bool may_overwrite(file_fingerprint& seen, const std::string& name);  // with the questions, below

uint8_t load_font_file() {
  const uint8_t done = font_by_name ? read_font_document() : load(font_file);
  if (done) remember_font_file();
  return done;
}

// Runs save on the file name, which goes ahead only while the file is as on_disk says (or as it
// was when the user agreed to overwrite it), checked again just before the rename. on_disk then
// becomes the file the save itself wrote, when it put one in place (even when only the folder
// sync after the rename failed): a later write of another program is never taken for our own. A
// save that failed otherwise notes the file as the failure left it (the page's storage can leave
// the new file in place when it refuses to store the rename).
uint8_t watched_save(file_fingerprint& on_disk, const std::string& name, uint8_t (*save)()) {
  file_fingerprint seen = on_disk;
  if (!may_overwrite(seen, name)) return 0;
  replace_watch watch;
  watch.seen = seen;
  watch_next_replace(&watch);
  const uint8_t done = save();
  watch_next_replace(nullptr);
  if (watch.changed) say(name + ": changed on disk during the save; the other program's file is kept");
  if (watch.in_place) on_disk = watch.written;
  if (!done && !watch.in_place && !watch.changed) on_disk = file_fingerprint_of(name.c_str());  // as the failure left it
  return done;
}

uint8_t write_font_file() { return font_by_name ? write_font_document() : save(font_file); }
uint8_t write_palette_file() { return palette_by_name ? write_palette_document() : write_palette(palette_file); }

uint8_t save_font_file() {
  if (font_target_name() != font_file_name()) font_on_disk = file_fingerprint{};  // a free name: nothing there yet
  const uint8_t done = watched_save(font_on_disk, font_target_name(), write_font_file);
  if (done) {
    keep_file_glyphs();
    show_status("Saved " + font_file_name());
  }
  return done;
}

uint8_t load_palette_file() {
  const uint8_t done = palette_by_name ? read_palette_document() : read_palette(palette_file);
  if (done) remember_palette_file();
  return done;
}

uint8_t save_palette_file() {
  const uint8_t done = watched_save(palette_on_disk, palette_file_name(), write_palette_file);
  if (done) {
    std::memcpy(file_palette, palette, palette_size);
    show_status("Saved " + palette_file_name());
  }
  return done;
}

// Opens the files given by name (the font a new one with fresh, or read at pixel_size), before the
// graphics mode; false after the converter's message.
bool open_named_files(const char* font_name, const char* palette_name, const new_font_size* fresh,
                      std::optional<long> pixel_size) {
  std::string message;
  if (font_name != nullptr) {
    glyph13::font_data read;
    if (fresh != nullptr ? !new_font_document(font_name, fresh->width, fresh->height, fresh->count, read, message)
                         : !open_font_document(font_name, read, message, pixel_size)) {
      say(message);
      return false;
    }
    say(message);  // what the reading noted
    take_read_font(read);
    font_by_name = true;
  }
  if (palette_name != nullptr) {
    if (!open_palette_document(palette_name, palette, message)) {
      say(message);
      return false;
    }
    say(message);
    palette_by_name = true;
  }
  return true;
}

// ---- The bottom right: the preview line and the status line ----
// In place of the classic file texts under the character map: the preview line (preview.h), and
// the status line (status_line.h) with the messages, or the file names with their unsaved marks.

glyph13::glyph glyph_of_code(int code);  // with the current glyph, below

// The first row of the preview: under the size and the page's codes that the store's screen writes
// under the map (rows 128 and 136), under the size alone on the classic screen of a font that is
// not a .fnt (row 128), else at the top of the texts' place.
int16_t preview_top() {
  if (sized) return 144;
  return font_by_name && !font_document_is_fnt() ? 136 : 128;
}

void put_bottom_right() {
  put_preview({&store(), glyph_of_code, store_changes()}, preview_top(), current_color);
  put_status_line({font_file_name(), palette_file_name(), glyphs_unsaved(), palette_unsaved()});
  report_unsaved_work(glyphs_unsaved() || palette_unsaved());
}

void bottom_right_drawn_over() {
  preview_drawn_over();
  status_line_drawn_over();
}

// F2: the preview text edited in place.
void edit_preview() { edit_preview_text(put_bottom_right); }

// ---- Pages over the picture ----
// The help and the question cover the picture; it comes back byte for byte afterwards.

uint8_t* picture_copy = nullptr;  // the picture under a page

void cover_picture() { std::memcpy(picture_copy, screen, screen_size); }
void uncover_picture() { std::memcpy(screen, picture_copy, screen_size); }

// The help page, drawn from the table of commands (help_page_lines below), over the picture.
void put_help_page(int page) {
  _setcolor(0);
  _rectangle(fill_interior, 0, 0, screen_width - 1, screen_height - 1);
  int16_t line_y = 4;
  for (const std::string& line : help_page_lines(extended_command_rows(), page)) {
    put_string(4, line_y, line.c_str(), text_color, option_transparent);
    line_y = static_cast<int16_t>(line_y + 8);
  }
}

// F1: PgDn and PgUp turn the pages as far as there are any; every other key ends the help, and
// on a help of one page every key does.
void show_help() {
  cover_picture();
  const int pages = help_page_count(extended_command_rows());
  int page = 0;
  for (;;) {
    put_help_page(page);
    const keystroke stroke = read_keystroke();
    if (pages > 1 && stroke == extended_key(scan_page_down)) {
      page = std::min(page + 1, pages - 1);
    } else if (pages > 1 && stroke == extended_key(scan_page_up)) {
      page = std::max(page - 1, 0);
    } else {
      break;
    }
  }
  uncover_picture();
}

// A question in a frame in the middle of the picture, as wide as its text.
void put_question(const char* question) {
  const int16_t width = static_cast<int16_t>(8 * std::strlen(question) + 16);
  const int16_t left = static_cast<int16_t>((screen_width - width) / 2), top = 84;
  const int16_t right = static_cast<int16_t>(left + width - 1), bottom = 115;
  _setcolor(0);
  _rectangle(fill_interior, left, top, right, bottom);
  _setcolor(text_color);
  _rectangle(border_only, left, top, right, bottom);
  put_string(static_cast<int16_t>(left + 8), static_cast<int16_t>(top + 12), question, text_color, option_transparent);
}

// 'y', 'n' or ESC; other keys are not an answer.
int16_t read_answer() {
  for (;;) {
    const int16_t code = read_keystroke().code;  // an extended key's is 0
    if (code == 'y' || code == 'Y') return 'y';
    if (code == 'n' || code == 'N') return 'n';
    if (code == key_escape) return key_escape;
  }
}

// Shows the question over the picture until it is answered: 'y', 'n' or ESC.
int16_t ask(const char* question) {
  cover_picture();
  put_question(question);
  const int16_t answer = read_answer();
  uncover_picture();
  return answer;
}

// Saves what differs from its file; false when a save failed (its message printed).
bool save_unsaved_files() {
  const bool font_saved = !glyphs_unsaved() || save_font_file();
  const bool palette_saved = !palette_unsaved() || save_palette_file();
  return font_saved && palette_saved;
}

// ESC: leaves at once without unsaved work; otherwise asks, and comes back to editing on ESC or
// when the save failed.
void ask_before_leaving() {
  if (!glyphs_unsaved() && !palette_unsaved()) {
    leaving = true;
    return;
  }
  withdraw_close_request();
  const int16_t answer = ask("Save changes? (y/n)");
  leaving = answer == 'n' || (answer == 'y' && save_unsaved_files());
}

// Two editors in one folder: a save of a file that another program changed since this one read
// or saved it goes ahead only when the user says so; seen becomes the file the user agreed to overwrite.
bool may_overwrite(file_fingerprint& seen, const std::string& name) {
  const file_fingerprint now = file_fingerprint_of(name.c_str());
  if (now == seen) return true;
  seen = now;
  return ask("File changed on disk. Overwrite? (y/n)") == 'y';
}

// ---- Commands ----

// ---- The glyphs, whatever their size ----

// The current glyph's size, and a row of it all set.
int glyph_width() { return sized ? store().width : glyph_rows; }
int glyph_height() { return sized ? store().height : glyph_rows; }
glyph13::glyph_row full_row() { return static_cast<glyph13::glyph_row>((1u << glyph_width()) - 1); }

int glyph_total() { return sized ? store_glyph_count() : glyph_count; }  // the glyphs of the font
int current_index() { return sized ? current_code : current_font; }      // the code of the current glyph

// Glyph code, from the store or the classic table.
glyph13::glyph glyph_of_code(int code) {
  if (sized) return store().glyphs[static_cast<size_t>(code)];
  glyph13::glyph g{};
  std::copy(font[code], font[code] + glyph_rows, g.begin());
  return g;
}

// g in place of glyph code.
void put_glyph_of_code(int code, const glyph13::glyph& g) {
  if (sized) {
    store().glyphs[static_cast<size_t>(code)] = g;
    note_store_change();
  } else {
    std::transform(g.begin(), g.begin() + glyph_rows, font[code], [](glyph13::glyph_row r) { return static_cast<uint8_t>(r); });
  }
}

glyph13::glyph current_glyph() { return glyph_of_code(current_index()); }                // the current glyph
void put_current_glyph(const glyph13::glyph& g) { put_glyph_of_code(current_index(), g); }  // and g in its place

// Every glyph of the font, in code order.
std::vector<glyph13::glyph> all_glyphs() {
  std::vector<glyph13::glyph> glyphs;
  for (int code = 0; code < glyph_total(); ++code) glyphs.push_back(glyph_of_code(code));
  return glyphs;
}

// The view moves to glyph code: the grid shows it, and the map the page that holds it.
void show_glyph(int code) {
  if (sized) {
    move_to_glyph(code);
  } else {
    current_font = static_cast<uint8_t>(code);
  }
}

// Pixel (column, row) of g is set.
bool pixel_of(const glyph13::glyph& g, int column, int row) { return cell_is_set(g, {column, row}); }

// ---- The glyphs the commands act on: the range, or else the current glyph ----

// The first and the last code of the glyphs the commands act on.
int first_chosen() { return range_chosen() ? range_first(current_index()) : current_index(); }
int last_chosen() { return range_chosen() ? range_last(current_index()) : current_index(); }

// Each chosen glyph through change; a range's glyphs are drawn in the map anew.
template <class glyph_change>
void change_chosen(glyph_change change) {
  for (int code = first_chosen(); code <= last_chosen(); ++code) put_glyph_of_code(code, change(glyph_of_code(code)));
  if (range_chosen()) refresh_char_map(current_color);
}

// Each row of each chosen glyph through change.
template <class row_change>
void change_rows(row_change change) {
  change_chosen([&](glyph13::glyph g) {
    std::transform(g.begin(), g.begin() + glyph_height(), g.begin(), change);
    return g;
  });
}

// The range in the map: each of its glyphs but the current one (which the map's highlight shows)
// with its clear pixels in range_color; the map is drawn anew first when the range changed.
constexpr uint8_t range_color = 8;
int range_shown_first = -1, range_shown_last = -1;  // the range as last drawn; -1: none

void put_range_marks() {
  const int first = range_chosen() ? first_chosen() : -1, last = range_chosen() ? last_chosen() : -1;
  if (first != range_shown_first || last != range_shown_last) refresh_char_map(current_color);
  range_shown_first = first;
  range_shown_last = last;
  for (int code = first; code >= 0 && code <= last; ++code) {
    if (code == current_index()) continue;
    if (sized) {
      put_marked_store_glyph(code, current_color, range_color);
    } else {
      put_marked_map_glyph(static_cast<uint8_t>(code), current_color, range_color);
    }
  }
}

// ---- Commands ----

void mirror_glyph() {
  change_rows([](glyph13::glyph_row row) {
    glyph13::glyph_row mirrored = 0;
    for (int c = 0; c < glyph_width(); ++c) mirrored = static_cast<glyph13::glyph_row>(mirrored | (row >> c & 1) << (glyph_width() - 1 - c));
    return mirrored;
  });
}

void flip_glyph() {
  change_chosen([](glyph13::glyph g) {
    std::reverse(g.begin(), g.begin() + glyph_height());
    return g;
  });
}

// Pixel (c, r) of the turned glyph is pixel (r, N - 1 - c) of the old one. Glyphs that are not
// square are left as they are, and the message says why: a quarter turn would not fit their cell.
void rotate_glyph() {
  if (glyph_width() != glyph_height()) {
    console_printf("R turns square glyphs; these are %s\n", glyph13::size_text(store()).c_str());
    return;
  }
  change_chosen([](const glyph13::glyph& old) {
    const int n = glyph_width();
    glyph13::glyph g{};
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) g[r] = static_cast<glyph13::glyph_row>(g[r] | (pixel_of(old, r, n - 1 - c) ? 1u : 0u) << c);
    }
    return g;
  });
}

void invert_glyph() {
  change_rows([](glyph13::glyph_row row) { return static_cast<glyph13::glyph_row>(~row & full_row()); });
}

void clear_glyph() {
  change_chosen([](const glyph13::glyph&) { return glyph13::glyph{}; });
}

// The rows one up (the top row round to the bottom), or one down.
void shift_rows(bool up) {
  change_chosen([up](glyph13::glyph g) {
    const auto last = g.begin() + glyph_height();
    std::rotate(g.begin(), up ? g.begin() + 1 : last - 1, last);
    return g;
  });
}

void shift_glyph_up() { shift_rows(true); }
void shift_glyph_down() { shift_rows(false); }

// Bit 0 is the leftmost pixel: a step left moves every bit one place down, bit 0 round to the last column.
void shift_glyph_left() {
  change_rows([](glyph13::glyph_row row) { return static_cast<glyph13::glyph_row>((row >> 1 | row << (glyph_width() - 1)) & full_row()); });
}

void shift_glyph_right() {
  change_rows([](glyph13::glyph_row row) { return static_cast<glyph13::glyph_row>((row << 1 | row >> (glyph_width() - 1)) & full_row()); });
}

// Ctrl+C: the chosen glyphs onto the desktop's clipboard, as a text grid (clipboard.h).
void copy_glyph() {
  std::vector<glyph13::glyph> chosen;
  for (int code = first_chosen(); code <= last_chosen(); ++code) chosen.push_back(glyph_of_code(code));
  put_glyphs_on_clipboard(glyph_width(), glyph_height(), first_chosen(), chosen);
}

// The glyphs on the clipboard into a range's glyphs (over and over when they are fewer), or into
// the current glyph and those after it; each new glyph made of the old one and the pasted by put.
template <class glyph_put>
void paste_through(glyph_put put) {
  std::vector<glyph13::glyph> pasted;
  std::string message;
  if (!glyphs_on_clipboard(glyph_width(), glyph_height(), pasted, message)) {
    say(message);
    return;
  }
  const int first = first_chosen();
  const int last = range_chosen() ? last_chosen() : std::min<int>(glyph_total(), first + static_cast<int>(pasted.size())) - 1;
  for (int code = first; code <= last; ++code) {
    put_glyph_of_code(code, put(glyph_of_code(code), pasted[static_cast<size_t>(code - first) % pasted.size()]));
  }
  if (last > first) refresh_char_map(current_color);
}

// Ctrl+V: the pasted glyph in place of the old one.
void paste_glyph() {
  paste_through([](const glyph13::glyph&, const glyph13::glyph& pasted) { return pasted; });
}

// Ctrl+O: the pasted glyph's ink added to the old one's.
void paste_glyph_over() {
  paste_through([](glyph13::glyph g, const glyph13::glyph& pasted) {
    std::transform(g.begin(), g.end(), pasted.begin(), g.begin(),
                   [](glyph13::glyph_row a, glyph13::glyph_row b) { return static_cast<glyph13::glyph_row>(a | b); });
    return g;
  });
}

// m: the range's start at the current glyph, then its end, then no range.
void mark_range_key() { mark_range(current_index()); }

// Sets or clears pixel (column, row) of the current glyph.
void set_pixel(int column, int row, bool set) {
  glyph13::glyph g = current_glyph();
  put_cell(g, {column, row}, set);
  put_current_glyph(g);
}

// ---- Inserting and deleting glyphs ----

// , and . over all N glyphs, round from the last to the first.
void step_glyph(int step) { current_code = (current_code + step + store_glyph_count()) % store_glyph_count(); }

// What insert and delete do with the Unicode values, said at the first of them.
void say_how_glyphs_move() {
  static bool said = false;
  if (said) return;
  said = true;
  console_printf(font_document_table_moves() ? "i and d move the glyphs along the codes, their Unicode values with them\n"
                                   : "i and d move the glyphs along the codes; each code stays its character\n");
}

// The count of chosen glyphs: one, or the range's.
int chosen_count() { return last_chosen() - first_chosen() + 1; }

// d: the chosen glyphs go, those above them move down, blank glyphs come in at the end; in a font
// whose table moves with its glyphs (a PSF's) their values move with them, and the deleted glyphs' go.
void delete_glyph() {
  const int first = first_chosen(), count = chosen_count();
  if (sized) say_how_glyphs_move();
  for (int code = first; code < glyph_total(); ++code) {
    put_glyph_of_code(code, code + count < glyph_total() ? glyph_of_code(code + count) : glyph13::glyph{});
  }
  if (sized && font_document_table_moves()) {
    auto& unicode = store().unicode;
    unicode.erase(unicode.begin() + first, unicode.begin() + first + count);
    unicode.resize(static_cast<size_t>(glyph_total()));
  }
  refresh_font_views();
}

// The last count glyphs hold something that an insert would drop.
bool last_glyphs_hold_something(int count) {
  for (int code = glyph_total() - count; code < glyph_total(); ++code) {
    if (glyph_of_code(code) != glyph13::glyph{}) return true;
    if (font_document_table_moves() && !store().unicode[static_cast<size_t>(code)].empty()) return true;
  }
  return false;
}

// i: as many blank glyphs as are chosen at the first of them, the glyphs from it up as many codes;
// the last glyphs (and where the table moves, their values) go, said so when they held anything.
void insert_glyph() {
  const int first = first_chosen(), count = chosen_count();
  if (sized) {
    say_how_glyphs_move();
    if (last_glyphs_hold_something(count)) {
      console_printf(count == 1 ? "the last glyph, %d, and what it stood for are dropped\n"
                                : "the last glyphs, from %d, and what they stood for are dropped\n",
                     store_glyph_count() - count);
    }
  }
  for (int code = glyph_total() - 1; code >= first; --code) {
    put_glyph_of_code(code, code - count >= first ? glyph_of_code(code - count) : glyph13::glyph{});
  }
  if (sized && font_document_table_moves()) {
    auto& unicode = store().unicode;
    unicode.insert(unicode.begin() + first, static_cast<size_t>(count), std::vector<glyph13::unicode_text>{});
    unicode.resize(static_cast<size_t>(glyph_total()));
  }
  refresh_font_views();
}

// The classic keys of the store: the space, , . < >; true when stroke was one of them.
bool run_store_key(keystroke stroke) {
  switch (stroke.code) {
    case ' ': set_pixel(x, y, !pixel_of(current_glyph(), x, y)); return true;
    case ',':
    case '<': step_glyph(-1); return true;
    case '.':
    case '>': step_glyph(1); return true;
    default: return false;
  }
}

// PgUp, PgDn, Home and End through the glyphs of a font in the store; the classic table's map is
// one page, where they do nothing.
void move_in_store(long code) {
  if (sized) move_to_glyph(code);
}
void page_back() { move_in_store(current_code - map_page_size()); }
void page_on() { move_in_store(current_code + map_page_size()); }
void first_glyph() { move_in_store(0); }
void last_glyph() { move_in_store(store_glyph_count() - 1); }

void show_restored(int changed) {
  if (changed & changed_glyphs) refresh_char_map(current_color);
  if (changed & changed_palette) set_palette();
}

// An undo or redo that changed glyphs, none of them the current one, moves the view to the first
// it changed.
void show_where_glyphs_changed(const std::vector<glyph13::glyph>& before) {
  int first_changed = -1;
  for (int code = 0; code < glyph_total(); ++code) {
    if (before[static_cast<size_t>(code)] == glyph_of_code(code)) continue;
    if (code == current_index()) return;
    if (first_changed < 0) first_changed = code;
  }
  if (first_changed >= 0) show_glyph(first_changed);
}

// Runs an undo or redo of the store or of the classic table and shows what and where it changed.
void restore_through(int (*store_step)(), int (*table_step)()) {
  const std::vector<glyph13::glyph> before = all_glyphs();
  show_restored(sized ? store_step() : table_step());
  show_where_glyphs_changed(before);
}

void undo() { restore_through(undo_store_change, undo_change); }
void redo() { restore_through(redo_store_change, redo_change); }
void record_step() {
  if (sized) {
    record_store_change();
  } else {
    record_change();
  }
}

void save_font() { save_font_file(); }
void save_palette() { save_palette_file(); }

void load_font() {
  load_font_file();
  refresh_font_views();
}

void load_palette() {
  load_palette_file();
  set_palette();
}

// F3, F4, F5: a guide at the cursor's row (guides.h), or the reason it cannot stand there.
void put_guide_at_cursor(guide g) {
  std::string message;
  if (!set_guide(g, y, message)) say(message);
}
void set_baseline() { put_guide_at_cursor(guide::baseline); }
void set_cap_height() { put_guide_at_cursor(guide::cap_height); }
void set_x_height() { put_guide_at_cursor(guide::x_height); }

using enum command_kind;

// Every row of the help page, in its order. The classic editor runs the keys whose binding names
// no command (null); s, l, p and g have the mode's own, which also save and load files given by
// name.
constexpr command_row commands[] = {
    {classic_key, "cursor", "arrows", "move the cursor", nullptr, nullptr,
     {{extended_key(scan_up)}, {extended_key(scan_down)}, {extended_key(scan_left)}, {extended_key(scan_right)}}},
    {classic_key, "pixel", "space", "flip the pixel", nullptr, nullptr, {{{' '}}}},
    {classic_key, "colour", "+ = -", "next, previous colour", nullptr, nullptr, {{{'+'}}, {{'='}}, {{'-'}}}},
    {classic_key, "character", ". > , <", "next, previous character", nullptr, nullptr,
     {{{'.'}}, {{'>'}}, {{','}}, {{'<'}}}},
    {mode_key, "page", "PgUp PgDn", "a page of the map back, on", "PgUp, PgDn",
     "a page of the character map back, on, in a font of more than one page; in the help, turn its pages",
     {{extended_key(scan_page_up), page_back}, {extended_key(scan_page_down), page_on}}},
    {mode_key, "first, last", "Home End", "first, last character", "Home, End",
     "the first, the last character, in a font of more than one page",
     {{extended_key(scan_home), first_glyph}, {extended_key(scan_end), last_glyph}}},
    {classic_key, "insert, delete", "i d", "insert, delete a character", nullptr, nullptr,
     {{{'i'}, insert_glyph}, {{'d'}, delete_glyph}}},
    {classic_key, "font file", "s l", "save, load the font", nullptr, nullptr, {{{'s'}, save_font}, {{'l'}, load_font}}},
    {classic_key, "palette file", "p g", "put, get the palette", nullptr, nullptr,
     {{{'p'}, save_palette}, {{'g'}, load_palette}}},
    {mode_key, "mirror", "H", "flip left to right", "H", "flip the character left to right", {{{key_mirror}, mirror_glyph}}},
    {mode_key, "flip", "V", "flip top to bottom", "V", "flip it top to bottom", {{{key_flip}, flip_glyph}}},
    {mode_key, "rotate", "R", "turn a quarter clockwise", "R", "turn it a quarter turn clockwise",
     {{{key_rotate}, rotate_glyph}}},
    {mode_key, "invert, clear", "I C", "invert, clear", "I, C", "invert it, clear it",
     {{{key_invert}, invert_glyph}, {{key_clear}, clear_glyph}}},
    {mode_key, "shift", "Ctrl+arrows", "shift one pixel, wrapping", "Ctrl+arrows",
     "shift it one pixel that way, the row or column pushed out coming in on the other side",
     {{extended_key(scan_ctrl_up), shift_glyph_up},
      {extended_key(scan_ctrl_down), shift_glyph_down},
      {extended_key(scan_ctrl_left), shift_glyph_left},
      {extended_key(scan_ctrl_right), shift_glyph_right}}},
    {mode_key, "guides", "F3 F4 F5", "baseline, cap, x-height", "F3, F4, F5",
     "put the baseline under the cursor's row, the cap height or the x-height over it: guide lines in the grid, "
     "saved with a BDF or yaff font",
     {{extended_key(scan_f1 + 2), set_baseline}, {extended_key(scan_f1 + 3), set_cap_height},
      {extended_key(scan_f1 + 4), set_x_height}}},
    {mode_key, "clipboard", "Ctrl+C, V", "copy, paste the character", "Ctrl+C, Ctrl+V",
     "copy the character (or the range) to the desktop's clipboard as a text grid; paste the clipboard's "
     "characters into the current one and those after it (or into the range)",
     {{{key_copy}, copy_glyph}, {{key_paste}, paste_glyph}}},
    {mode_key, "paste over", "Ctrl+O", "paste over: ink added", "Ctrl+O",
     "paste over: the clipboard's ink added to the ink of what Ctrl+V would replace",
     {{{key_paste_over}, paste_glyph_over}}},
    {mode_key, "range", "m", "mark a range: start, end", "m",
     "mark a range of characters: its start at the current one, then its end (a pick in the map between the two moves it there); a third m drops it, as a click "
     "in the map does (Shift+click chooses one). H, V, R, I, C, Ctrl+arrows, Ctrl+C, Ctrl+V, Ctrl+O, i and d act "
     "on the whole range, each one undo step",
     {{{key_mark_range}, mark_range_key}}},
    {mode_key, "undo, redo", "Ctrl+Z, Y", "undo, redo", "Ctrl+Z, Ctrl+Y",
     "undo the last change, redo it; one in other characters shows the first of them",
     {{{key_undo}, undo}, {{key_redo}, redo}}},
    {mode_key, "help", "F1", "this help", "F1",
     "every key of the mode, what the mouse does, Alt+Enter and the answers to the questions, over the picture; "
     "PgUp and PgDn turn its pages, any other key goes back",
     {{extended_key(scan_f1), show_help}}},
    {mode_key, "preview", "F2", "edit the preview text", "F2",
     "edit the preview line's text: the first character typed starts a new one, Backspace takes the last away, "
     "Enter keeps it (for the next runs too), ESC leaves it as it was",
     {{extended_key(scan_f2), edit_preview}}},
    {mode_key, "leave", "ESC", "leave (asks to save)", "ESC (or closing the window)",
     "leave; with unsaved changes it first asks \"Save changes? (y/n)\": y saves what changed and leaves, n leaves "
     "without saving, ESC goes back to editing",
     {{{key_escape}, ask_before_leaving}}},
    {question, "answer", "y n ESC", "answer: yes, no, go back", nullptr, nullptr},
    {question, "preview text", "Enter ESC", "in F2: keep it, as it was", nullptr, nullptr},
    {window, "full screen", "Alt+Enter", "window or full screen", nullptr, nullptr},
    {window, "close", "closing", "as ESC: leave, asks first", nullptr, nullptr},
    {mouse, "pixel click", "click grid", "flip a pixel once", nullptr, nullptr},
    {mouse, "stroke", "drag grid", "paint with the first value", nullptr, nullptr},
    {mouse, "paper", "right drag", "clear the cells it crosses", nullptr, nullptr},
    {mouse, "line", "Shift+drag", "straight line from press", nullptr, nullptr},
    {mouse, "rectangle", "Ctrl+drag", "rectangle; +Shift: filled", nullptr, nullptr},
    {mouse, "fill", "Alt+click", "fill the area clicked", nullptr, nullptr},
    {mouse, "pick", "click map", "pick a character, colour", nullptr, nullptr},
    {mouse, "range pick", "Shift+click", "a range in the map", nullptr, nullptr},
    {mouse, "slider", "drag slider", "set red, green, blue 0-63", nullptr, nullptr},
    {mouse, "buttons", "buttons", "as s, l, p and g", nullptr, nullptr},
};

// The keystroke a command is taken from: a letter typed under Caps Lock as its key gives it
// without the lock, so that Shift, never Caps Lock, chooses between a letter's two commands (s
// saves and Shift+S does nothing, i inserts and Shift+I inverts, the lock on or off). Only the
// commands are taken so; a text typed in the mode keeps its letters as they came.
keystroke command_stroke(keystroke stroke) {
  const bool letter = (stroke.code >= 'a' && stroke.code <= 'z') || (stroke.code >= 'A' && stroke.code <= 'Z');
  if (!letter || (bios_shift_state() & caps_lock_on) == 0) return stroke;
  return keystroke{static_cast<int16_t>(stroke.code ^ ('a' - 'A'))};  // the other case
}

// The binding of a keystroke in the table, or null.
const key_binding* binding_of(keystroke stroke) {
  for (const command_row& row : commands) {
    for (const key_binding& binding : row.bindings) {
      if (binding.key == stroke && binding.key != no_key) return &binding;
    }
  }
  return nullptr;
}

}  // namespace

bool extended_glyphs_in_store() { return sized; }

bool extended_mode_has_command(keystroke stroke) {
  const key_binding* binding = binding_of(command_stroke(stroke));
  return binding != nullptr && binding->run != nullptr;
}

namespace {

// One key: a command of the extended mode, else the classic command of the key. Each key that
// changed the glyphs or the palette is one step of the history.
void run_key() {
  const keystroke stroke = command_stroke(read_keystroke());
  end_status_message();
  key = is_extended(stroke) ? stroke.scan : stroke.code;  // as the classic editor reads it
  const key_binding* binding = binding_of(stroke);
  if (sized && run_store_key(stroke)) {
  } else if (binding != nullptr && binding->run != nullptr) {
    binding->run();
  } else if (is_extended(stroke)) {
    run_extended_key_command();
  } else {
    run_plain_key_command();
  }
  record_step();
}

bool leave_chosen() { return leaving; }

// ---- The mouse ----
// What a press does is chosen where it starts: on the grid a drawing tool (drawing_tools.h, by the
// shift keys held), on a button the button once, on a slider the slider while it is held,
// elsewhere the classic command on every pass (picks in the maps) except over the grid and the
// buttons. The left button draws ink (a plain stroke the first cell's new value),
// the right one paper; the right button does nothing off the grid. A release ends the press; what
// changed from press to release is one step.

enum class gesture { none, drawing, button, slider, follow, idle };
gesture held = gesture::none;
drawing_tool tool = drawing_tool::stroke;  // what the drawing draws
glyph_cell press_cell{};                   // the grid cell of the press
glyph_cell stroke_cell{};                  // the grid cell a stroke is on
glyph13::glyph glyph_at_press{};           // the glyph as the press found it: a shape is drawn on it
bool drawing_ink = false;                  // the drawing sets pixels, else it clears them
int held_slider = -1;                      // the slider a press on a slider holds

// The pointer is on one of the current glyph's cells in the grid, and which.
bool on_glyph_cell(uint16_t mx, uint16_t my) { return sized ? in_store_grid(mx, my) : in_grid(mx, my); }
int cell_column_at(uint16_t mx) { return sized ? store_column_at(mx) : grid_column_at(mx); }
int cell_row_at(uint16_t my) { return sized ? store_row_at(my) : grid_row_at(my); }
glyph_cell pointer_cell() { return {cell_column_at(mouse_x), cell_row_at(mouse_y)}; }
// The cell under the pointer, or the glyph's cell nearest it when it is past the glyph's edge.
glyph_cell pointer_cell_in_glyph() {
  const glyph_cell c = pointer_cell();
  return {std::min(c.column, glyph_width() - 1), std::min(c.row, glyph_height() - 1)};
}

// The tool's shape from the press to cell, on the glyph as the press found it.
void draw_shape(glyph_cell cell) {
  glyph13::glyph g = glyph_at_press;
  switch (tool) {
    case drawing_tool::line: draw_line(g, press_cell, cell, drawing_ink); break;
    case drawing_tool::outline_rectangle: draw_rectangle(g, press_cell, cell, false, drawing_ink); break;
    case drawing_tool::filled_rectangle: draw_rectangle(g, press_cell, cell, true, drawing_ink); break;
    case drawing_tool::fill: flood_fill(g, glyph_width(), glyph_height(), press_cell, drawing_ink); break;
    case drawing_tool::stroke: put_cell(g, press_cell, drawing_ink); break;
  }
  put_current_glyph(g);
}

void start_drawing() {
  tool = tool_for_shift_state(bios_shift_state());
  press_cell = stroke_cell = pointer_cell();
  glyph_at_press = current_glyph();
  drawing_ink = mouse_1 != 0 && (tool != drawing_tool::stroke || !cell_is_set(glyph_at_press, press_cell));
  draw_shape(press_cell);
  refresh_picture(current_font, current_color);
}

// A stroke paints every cell on the line from its cell to the one under the pointer, so a quick
// drag leaves no gaps; a pointer past the grid's edge paints the line up to that edge, where the
// stroke then stands.
void continue_stroke() {
  for (glyph_cell c : line_cells(stroke_cell, pointer_cell())) {
    if (c.column >= glyph_width() || c.row >= glyph_height()) break;  // past the glyph's last column or row
    set_pixel(c.column, c.row, drawing_ink);
    stroke_cell = c;
  }
}

// A line or a rectangle follows the pointer from the press; a fill is done at the press.
void continue_drawing() {
  if (tool == drawing_tool::stroke) {
    continue_stroke();
  } else if (tool != drawing_tool::fill) {
    draw_shape(pointer_cell_in_glyph());
  }
  refresh_picture(current_font, current_color);
}

void press_button() {
  switch (button_at(mouse_x, mouse_y)) {
    case button_save: save_font(); break;
    case button_load: load_font(); break;
    case button_put_palette: save_palette(); break;
    case button_get_palette: load_palette(); break;
    default: break;
  }
}

void follow_slider() { slide_to(held_slider, mouse_y); }

// The classic command on the pointer; in the map a pick, which with Shift held chooses the range
// from the glyph that was current (or the range's start) to the one picked, and without drops a
// range marked whole (one being marked by key ends wherever the pick takes the current glyph).
void follow_pointer() {
  const int was = current_index();
  run_mouse_command();
  if (!in_char_map(mouse_x, mouse_y)) return;
  if (bios_shift_state() & (shift_left_held | shift_right_held)) {
    extend_range(was, current_index());
  } else if (!range_being_marked()) {
    drop_range();
  }
}

// A press on the grid's square past the glyph's cells is held as a press on no button.
void start_gesture() {
  end_status_message();
  held_slider = slider_under(mouse_x, mouse_y);
  if (on_glyph_cell(mouse_x, mouse_y)) {
    held = gesture::drawing;
    run_mouse_action(start_drawing);
  } else if (mouse_1 == 0) {
    held = gesture::idle;
  } else if (in_grid(mouse_x, mouse_y) || button_at(mouse_x, mouse_y) >= 0) {
    held = gesture::button;
    run_mouse_action(press_button);
  } else if (held_slider >= 0) {
    held = gesture::slider;
    follow_slider();
  } else {
    held = gesture::follow;
    follow_pointer();
  }
}

void continue_gesture() {
  if (held == gesture::drawing) {
    run_mouse_action(continue_drawing);
  } else if (held == gesture::slider) {
    follow_slider();
  } else if (held == gesture::follow && !in_grid(mouse_x, mouse_y) && button_at(mouse_x, mouse_y) < 0) {
    follow_pointer();
  }
}

// x: and y: show the cell under the pointer while it is on the glyph's cells, else the cursor's.
void put_pointer_cell() {
  if (!on_glyph_cell(mouse_x, mouse_y)) {
    update_status();
    return;
  }
  const int16_t cursor_x = x, cursor_y = y;
  x = static_cast<int16_t>(cell_column_at(mouse_x));
  y = static_cast<int16_t>(cell_row_at(mouse_y));
  update_status();
  x = cursor_x;
  y = cursor_y;
}

// What the extended mode draws over the views on every turn and pass: the range in the map, the
// guides, the sliders' names and values, the pointer's cell, the preview and the status line.
void put_extended_marks() {
  put_range_marks();
  put_bottom_right();
  put_guides(glyph_width(), glyph_height(), 128 / std::max(glyph_width(), glyph_height()));
  put_slider_labels();
  put_pointer_cell();
}

void run_mouse_step() {
  if (mouse_1 != 0 || mouse_2 != 0) {
    if (held == gesture::none) {
      start_gesture();
    } else {
      continue_gesture();
    }
  } else if (held != gesture::none) {
    held = gesture::none;
    record_step();
  }
  put_extended_marks();
}

constexpr editor_mode extended_mode = {put_extended_marks, run_mouse_step, run_key, leave_chosen};

// ---- Memory ----

uint8_t allocate_extended_memory() {
  picture_copy = static_cast<uint8_t*>(allocate_zeroed(screen_size, 1));
  if (picture_copy == nullptr) {
    console_printf("error allocating the picture copy\n");
    return 0;
  }
  return allocate_history();
}

void free_extended_memory() {
  free_history();
  if (picture_copy != nullptr) release(picture_copy);
  picture_copy = nullptr;
}

}  // namespace

std::span<const command_row> extended_command_rows() { return commands; }

// ---- The help page ----

namespace {

constexpr int help_key_columns = 12;  // the keys' column, and the space after them
constexpr int help_line_columns = 39;
const char help_title[] = "Keys of the extended mode";

// The title, with the page's number at the right when there is more than one.
std::string help_title_line(int page, int pages) {
  std::string line = help_title;
  if (pages == 1) return line;
  const std::string number = "page " + std::to_string(page + 1) + "/" + std::to_string(pages);
  line.resize(help_line_columns - number.size(), ' ');
  return line + number;
}

std::string help_line(const command_row& row) {
  std::string line = row.keys;
  line.resize(help_key_columns, ' ');
  return line + row.help;
}

// The rows of one page: shared out evenly, the first pages one more where they do not divide.
std::span<const command_row> help_page_rows(std::span<const command_row> rows, int page) {
  const size_t pages = static_cast<size_t>(help_page_count(rows));
  const size_t share = (rows.size() + pages - 1) / pages;
  const size_t first = std::min(rows.size(), share * static_cast<size_t>(page));
  return rows.subspan(first, std::min(share, rows.size() - first));
}

}  // namespace

int help_page_count(std::span<const command_row> rows) {
  const size_t pages = (rows.size() + help_rows_a_page - 1) / help_rows_a_page;
  return static_cast<int>(std::max<size_t>(pages, 1));
}

std::vector<std::string> help_page_lines(std::span<const command_row> rows, int page) {
  const int pages = help_page_count(rows);
  std::vector<std::string> lines = {help_title_line(page, pages), ""};
  for (const command_row& row : help_page_rows(rows, page)) lines.push_back(help_line(row));
  lines.push_back("");
  lines.push_back(pages > 1 ? "PgUp, PgDn turn pages; other keys: back" : "Any key goes back to the picture.");
  return lines;
}

bool read_new_font_size(const char* text, new_font_size& size) {
  int width = 0, height = 0, used = 0;
  long count = glyph_count;
  const bool sized_only = std::sscanf(text, "%dx%d%n", &width, &height, &used) == 2 && text[used] == '\0';
  const bool counted = !sized_only && std::sscanf(text, "%dx%dx%ld%n", &width, &height, &count, &used) == 3 &&
                       text[used] == '\0';
  size = {width, height, count};
  return (sized_only || counted) && width >= 1 && width <= glyph13::max_glyph_width && height >= 1 &&
         height <= glyph13::max_glyph_height && count >= 1 && count <= glyph13::max_edit_glyphs;
}

bool take_size_option(std::vector<const char*>& arguments, std::optional<long>& size, std::string& message) {
  std::vector<const char*> others;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (std::strcmp(arguments[i], "--size") != 0) {
      others.push_back(arguments[i]);
      continue;
    }
    glyph13::report r;
    if (i + 1 == arguments.size()) return message = "--size: needs a value", false;
    if (!glyph13::size_option(arguments[++i], size, r)) return message = r.error, false;
  }
  arguments = std::move(others);
  if (size && !arguments.empty() && std::strcmp(arguments[0], "--new") == 0) {
    return message = "--size N reads a font file at a pixel size; --new makes one of WxH", false;
  }
  return true;
}

int extended_main(const char* font_name, const char* palette_name, const new_font_size* fresh,
                  std::optional<long> pixel_size) {
  current_font = 0;
  current_color = 7;
  x = y = key = 0;
  leaving = false;
  held = gesture::none;
  drop_range();
  range_shown_first = range_shown_last = -1;
  font_by_name = palette_by_name = sized = false;
  current_code = 0;
  start_status_line();
  read_preview_text();
  // A killed save's temporary file is ours: gone at the start, in the folder of every file opened.
  remove_stale_temporaries_beside(font_name != nullptr ? font_name : classic_file_name(font_file, "fnt").c_str());
  remove_stale_temporaries_beside(palette_name != nullptr ? palette_name : classic_file_name(palette_file, "pal").c_str());
  int status = 1;
  draw_blank_labels_from_built_in_font(true);
  if (allocate_memory() && allocate_extended_memory() && open_named_files(font_name, palette_name, fresh, pixel_size) &&
      (font_by_name || load(font_file)) && take_store_history_ring()) {
    remember_font_file();
    set_screen();
    start_glyph_views();
    bottom_right_drawn_over();
    if (palette_by_name || read_palette(palette_file)) {
      set_palette();
    } else {
      put_bottom_right();
      getch();  // lets the user read the message; the mode's default colours stay
    }
    remember_palette_file();  // without a file, what is in memory is no unsaved work
    init_mouse();
    start_history();
    start_store_history();
    run_editor_loop(extended_mode);
    gfxlib::_setvideomode(gfxlib::default_mode);
    status = 0;
  }
  stop_status_line();
  stop_store_screen();
  free_store_history();
  store() = glyph13::font_data{};
  sized = false;
  draw_blank_labels_from_built_in_font(false);
  close_documents();
  free_extended_memory();
  free_memory();
  return status;
}
