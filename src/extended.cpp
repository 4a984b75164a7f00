// SPDX-License-Identifier: MIT
#include "extended.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "documents.h"
#include "editor.h"
#include "font.h"
#include "glyph13/console_font.h"
#include "history.h"
#include "mouse.h"
#include "palette.h"
#include "platform/platform.h"
#include "sized.h"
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

// A message of the documents, on standard output and the picture as the classic file routines
// print theirs.
void say(const std::string& message) {
  if (!message.empty()) console_printf("%s\n", message.c_str());
}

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

void put_file_names();  // with the file names, below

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
    put_file_names();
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

// The store differs from its file: compared again only after the store changed.
unsigned long store_compared_at = 0;
bool store_unsaved = false;
bool store_differs_from_file() {
  if (store_changes() != store_compared_at) {
    store_unsaved = store().glyphs != file_store().glyphs || store().unicode != file_store().unicode;
    store_compared_at = store_changes();
  }
  return store_unsaved;
}

bool glyphs_unsaved() { return sized ? store_differs_from_file() : !glyphs_match(file_glyphs); }

// The glyphs as they are now are the file's.
void keep_file_glyphs() {
  if (sized) {
    file_store().glyphs = store().glyphs;
    file_store().unicode = store().unicode;
    store_unsaved = false;
    store_compared_at = store_changes();
  } else {
    copy_glyphs(file_glyphs);
  }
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
  if (done) keep_file_glyphs();
  return done;
}

uint8_t load_palette_file() {
  const uint8_t done = palette_by_name ? read_palette_document() : read_palette(palette_file);
  if (done) remember_palette_file();
  return done;
}

uint8_t save_palette_file() {
  const uint8_t done = watched_save(palette_on_disk, palette_file_name(), write_palette_file);
  if (done) std::memcpy(file_palette, palette, palette_size);
  return done;
}

// Opens the files given by name (the font a new one with fresh), before the graphics mode; false
// after the converter's message.
bool open_named_files(const char* font_name, const char* palette_name, const new_font_size* fresh) {
  std::string message;
  if (font_name != nullptr) {
    glyph13::font_data read;
    if (fresh != nullptr ? !new_font_document(font_name, fresh->width, fresh->height, fresh->count, read, message)
                         : !open_font_document(font_name, read, message)) {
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

// ---- The file names and their unsaved marks ----
// Each name stands in the file information where the classic layout puts it, or further left
// when it is longer; a "*" after it while memory differs from the file.

constexpr int name_cells = 15;  // the most characters shown: the row from x 192, the mark's cell left
constexpr int16_t font_name_y = 152;
constexpr int16_t palette_name_y = 168;

char font_name_shown[name_cells + 1];
char palette_name_shown[name_cells + 1];

// The file's name without its folder; a long one as its first and last 7 characters round a "~".
void shorten_name(const char* file, char (&shown)[name_cells + 1]) {
  const char* slash = std::strrchr(file, '/');
  const char* name = slash != nullptr ? slash + 1 : file;
  const size_t length = std::strlen(name);
  if (length <= name_cells) {
    std::strcpy(shown, name);
    return;
  }
  std::memcpy(shown, name, 7);
  shown[7] = '~';
  std::memcpy(shown + 8, name + length - 7, 7);
  shown[name_cells] = '\0';
}

int16_t name_x(const char* shown) {
  const int length = static_cast<int>(std::strlen(shown));
  return static_cast<int16_t>(length <= 7 ? 256 : screen_width - 8 * (length + 1));
}

void put_file_name(const char* shown, int16_t name_y) {
  _setcolor(0);
  _rectangle(fill_interior, 192, name_y, screen_width - 1, name_y + 7);
  put_string(name_x(shown), name_y, shown, text_color, option_transparent);
}

// The names of the files as they are now (a save can give the font another one).
void put_file_names() {
  shorten_name(font_by_name ? font_document_name().c_str() : font_file, font_name_shown);
  shorten_name(palette_by_name ? palette_document_name().c_str() : palette_file, palette_name_shown);
  put_file_name(font_name_shown, font_name_y);
  put_file_name(palette_name_shown, palette_name_y);
}

void put_mark(const char* shown, int16_t name_y, bool unsaved) {
  const int16_t mark_x = static_cast<int16_t>(name_x(shown) + 8 * std::strlen(shown));
  put_string(mark_x, name_y, "*", unsaved ? text_color : 0, option_opaque);
}

void put_unsaved_marks() {
  put_mark(font_name_shown, font_name_y, glyphs_unsaved());
  put_mark(palette_name_shown, palette_name_y, palette_unsaved());
  report_unsaved_work(glyphs_unsaved() || palette_unsaved());
}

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

// ---- The current glyph, whatever its size ----

// The current glyph's size, and a row of it all set.
int glyph_width() { return sized ? store().width : glyph_rows; }
int glyph_height() { return sized ? store().height : glyph_rows; }
glyph13::glyph_row full_row() { return static_cast<glyph13::glyph_row>((1u << glyph_width()) - 1); }

// The current glyph, from the store or the classic table.
glyph13::glyph current_glyph() {
  if (sized) return store().glyphs[static_cast<size_t>(current_code)];
  glyph13::glyph g{};
  std::copy(font[current_font], font[current_font] + glyph_rows, g.begin());
  return g;
}

// g in place of the current glyph.
void put_current_glyph(const glyph13::glyph& g) {
  if (sized) {
    store().glyphs[static_cast<size_t>(current_code)] = g;
    note_store_change();
  } else {
    std::transform(g.begin(), g.begin() + glyph_rows, font[current_font], [](glyph13::glyph_row r) { return static_cast<uint8_t>(r); });
  }
}

// Each row of the current glyph through change.
template <class row_change>
void change_rows(row_change change) {
  glyph13::glyph g = current_glyph();
  std::transform(g.begin(), g.begin() + glyph_height(), g.begin(), change);
  put_current_glyph(g);
}

// Pixel (column, row) of g is set.
bool pixel_of(const glyph13::glyph& g, int column, int row) { return (g[row] >> column & 1) != 0; }

// ---- Commands ----

void mirror_glyph() {
  change_rows([](glyph13::glyph_row row) {
    glyph13::glyph_row mirrored = 0;
    for (int c = 0; c < glyph_width(); ++c) mirrored = static_cast<glyph13::glyph_row>(mirrored | (row >> c & 1) << (glyph_width() - 1 - c));
    return mirrored;
  });
}

void flip_glyph() {
  glyph13::glyph g = current_glyph();
  std::reverse(g.begin(), g.begin() + glyph_height());
  put_current_glyph(g);
}

// Pixel (c, r) of the turned glyph is pixel (r, N - 1 - c) of the old one. A glyph that is not
// square is left as it is, and the message says why: a quarter turn would not fit its cell.
void rotate_glyph() {
  if (glyph_width() != glyph_height()) {
    console_printf("R turns square glyphs; these are %s\n", glyph13::size_text(store()).c_str());
    return;
  }
  const glyph13::glyph old = current_glyph();
  const int n = glyph_width();
  glyph13::glyph g{};
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) g[r] = static_cast<glyph13::glyph_row>(g[r] | (pixel_of(old, r, n - 1 - c) ? 1u : 0u) << c);
  }
  put_current_glyph(g);
}

void invert_glyph() {
  change_rows([](glyph13::glyph_row row) { return static_cast<glyph13::glyph_row>(~row & full_row()); });
}

void clear_glyph() { put_current_glyph(glyph13::glyph{}); }

// The rows one up (the top row round to the bottom), or one down.
void shift_rows(bool up) {
  glyph13::glyph g = current_glyph();
  const auto last = g.begin() + glyph_height();
  std::rotate(g.begin(), up ? g.begin() + 1 : last - 1, last);
  put_current_glyph(g);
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

glyph13::glyph clipboard{};  // of the font's own size: copies go between glyphs of one font

void copy_glyph() { clipboard = current_glyph(); }
void paste_glyph() { put_current_glyph(clipboard); }

// Sets or clears pixel (column, row) of the current glyph.
void set_pixel(int column, int row, bool set) {
  glyph13::glyph g = current_glyph();
  const auto bit = static_cast<glyph13::glyph_row>(1u << column);
  g[row] = static_cast<glyph13::glyph_row>(set ? g[row] | bit : g[row] & ~bit);
  put_current_glyph(g);
}

// ---- The classic keys whose commands hold 256 glyphs of 8x8, for the store ----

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

// d: the glyphs above the current one move down a code, a blank glyph comes in at the end; in a
// font whose table moves with its glyphs (a PSF's) their values move with them, and the deleted
// glyph's go.
void delete_glyph() {
  say_how_glyphs_move();
  store().glyphs.erase(store().glyphs.begin() + current_code);
  store().glyphs.push_back(glyph13::glyph{});
  note_store_change();
  if (font_document_table_moves()) {
    store().unicode.erase(store().unicode.begin() + current_code);
    store().unicode.emplace_back();
  }
  refresh_font_views();
}

// i: a blank glyph at the current code, the glyphs from it up a code; the last glyph (and where the
// table moves, its values) goes, said so when it held anything.
void insert_glyph() {
  say_how_glyphs_move();
  if (store().glyphs.back() != glyph13::glyph{} || (font_document_table_moves() && !store().unicode.back().empty())) {
    console_printf("the last glyph, %d, and what it stood for are dropped\n", store_glyph_count() - 1);
  }
  store().glyphs.pop_back();
  store().glyphs.insert(store().glyphs.begin() + current_code, glyph13::glyph{});
  note_store_change();
  if (font_document_table_moves()) {
    store().unicode.pop_back();
    store().unicode.insert(store().unicode.begin() + current_code, std::vector<glyph13::unicode_text>{});
  }
  refresh_font_views();
}

// The classic keys of the store: the space, , . < > i d; true when stroke was one of them.
bool run_store_key(keystroke stroke) {
  switch (stroke.code) {
    case ' ': set_pixel(x, y, !pixel_of(current_glyph(), x, y)); return true;
    case ',':
    case '<': step_glyph(-1); return true;
    case '.':
    case '>': step_glyph(1); return true;
    case 'd': delete_glyph(); return true;
    case 'i': insert_glyph(); return true;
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

void undo() { show_restored(sized ? undo_store_change() : undo_change()); }
void redo() { show_restored(sized ? redo_store_change() : redo_change()); }
void record_step() {
  if (sized) {
    record_store_change();
  } else {
    record_change();
  }
}

void save_font() {
  save_font_file();
  if (font_by_name) put_file_names();  // a raw font can become NAME.fnt
}
void save_palette() { save_palette_file(); }

void load_font() {
  load_font_file();
  refresh_font_views();
}

void load_palette() {
  load_palette_file();
  set_palette();
}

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
    {classic_key, "insert, delete", "i d", "insert, delete a character", nullptr, nullptr, {{{'i'}}, {{'d'}}}},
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
    {mode_key, "clipboard", "Ctrl+C, V", "copy, paste the character", "Ctrl+C, Ctrl+V",
     "copy the character to the clipboard, paste the clipboard into the current character",
     {{{key_copy}, copy_glyph}, {{key_paste}, paste_glyph}}},
    {mode_key, "undo, redo", "Ctrl+Z, Y", "undo, redo", "Ctrl+Z, Ctrl+Y", "undo the last change, redo it",
     {{{key_undo}, undo}, {{key_redo}, redo}}},
    {mode_key, "help", "F1", "this help", "F1",
     "every key of the mode and what the mouse does, over the picture; PgUp and PgDn turn its pages, any other "
     "key goes back",
     {{extended_key(scan_f1), show_help}}},
    {mode_key, "leave", "ESC", "leave (asks to save)", "ESC (or closing the window)",
     "leave; with unsaved changes it first asks \"Save changes? (y/n)\": y saves what changed and leaves, n leaves "
     "without saving, ESC goes back to editing",
     {{{key_escape}, ask_before_leaving}}},
    {question, "answer", "y n ESC", "answer: yes, no, go back", nullptr, nullptr},
    {window, "full screen", "Alt+Enter", "window or full screen", nullptr, nullptr},
    {mouse, "pixel click", "click grid", "flip a pixel once", nullptr, nullptr},
    {mouse, "stroke", "drag grid", "paint with the first value", nullptr, nullptr},
    {mouse, "pick", "click map", "pick a character, colour", nullptr, nullptr},
    {mouse, "slider", "drag slider", "set red, green or blue", nullptr, nullptr},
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
// What a press does is chosen where it starts: on the grid a stroke, on a button the button once,
// elsewhere the classic command on every pass (picks in the maps, the sliders) except over the
// grid and the buttons. A release ends it; what changed from press to release is one step.

enum class gesture { none, stroke, button, follow };
gesture held = gesture::none;
int stroke_column = 0, stroke_row = 0;  // the grid cell the stroke is on
bool stroke_sets = false;               // the stroke sets pixels, else it clears them

// The pointer is on one of the current glyph's cells in the grid, and which.
bool on_glyph_cell(uint16_t mx, uint16_t my) { return sized ? in_store_grid(mx, my) : in_grid(mx, my); }
int cell_column_at(uint16_t mx) { return sized ? store_column_at(mx) : grid_column_at(mx); }
int cell_row_at(uint16_t my) { return sized ? store_row_at(my) : grid_row_at(my); }
int cell_columns() { return sized ? store().width : glyph_rows; }  // the glyph's columns on the grid
int cell_rows() { return sized ? store().height : glyph_rows; }     // and its rows

void set_grid_pixel(int column, int row) { set_pixel(column, row, stroke_sets); }

void start_stroke() {
  stroke_column = cell_column_at(mouse_x);
  stroke_row = cell_row_at(mouse_y);
  stroke_sets = !pixel_of(current_glyph(), stroke_column, stroke_row);
  set_grid_pixel(stroke_column, stroke_row);
  refresh_picture(current_font, current_color);
}

// Every cell on the line from the stroke's cell to the one under the pointer, so a quick drag
// leaves no gaps; a pointer past the grid's edge paints the line up to that edge, where the stroke
// then stands.
void continue_stroke() {
  const int column = cell_column_at(mouse_x), row = cell_row_at(mouse_y);
  const int from_column = stroke_column, from_row = stroke_row;
  const int dc = column - from_column, dr = row - from_row;
  const int steps = std::max(std::abs(dc), std::abs(dr));
  for (int i = 1; i <= steps; ++i) {
    const int c = from_column + (2 * dc * i + (dc < 0 ? -steps : steps)) / (2 * steps);
    const int r = from_row + (2 * dr * i + (dr < 0 ? -steps : steps)) / (2 * steps);
    if (c >= cell_columns() || r >= cell_rows()) break;  // past the glyph's last column or row
    set_grid_pixel(c, r);
    stroke_column = c;
    stroke_row = r;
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

// A press on the grid's square past the glyph's cells is held as a press on no button.
void start_gesture() {
  if (on_glyph_cell(mouse_x, mouse_y)) {
    held = gesture::stroke;
    run_mouse_action(start_stroke);
  } else if (in_grid(mouse_x, mouse_y) || button_at(mouse_x, mouse_y) >= 0) {
    held = gesture::button;
    run_mouse_action(press_button);
  } else {
    held = gesture::follow;
    run_mouse_command();
  }
}

void continue_gesture() {
  if (held == gesture::stroke) {
    run_mouse_action(continue_stroke);
  } else if (held == gesture::follow && !in_grid(mouse_x, mouse_y) && button_at(mouse_x, mouse_y) < 0) {
    run_mouse_command();
  }
}

void run_mouse_step() {
  if (mouse_1 != 0) {
    if (held == gesture::none) {
      start_gesture();
    } else {
      continue_gesture();
    }
  } else if (held != gesture::none) {
    held = gesture::none;
    record_step();
  }
  put_unsaved_marks();
}

constexpr editor_mode extended_mode = {put_unsaved_marks, run_mouse_step, run_key, leave_chosen};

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

int extended_main(const char* font_name, const char* palette_name, const new_font_size* fresh) {
  current_font = 0;
  current_color = 7;
  x = y = key = 0;
  leaving = false;
  held = gesture::none;
  font_by_name = palette_by_name = sized = false;
  clipboard = glyph13::glyph{};
  current_code = 0;
  // A killed save's temporary file is ours: gone at the start, in the folder of every file opened.
  remove_stale_temporaries_beside(font_name != nullptr ? font_name : classic_file_name(font_file, "fnt").c_str());
  remove_stale_temporaries_beside(palette_name != nullptr ? palette_name : classic_file_name(palette_file, "pal").c_str());
  int status = 1;
  draw_blank_labels_from_built_in_font(true);
  if (allocate_memory() && allocate_extended_memory() && open_named_files(font_name, palette_name, fresh) &&
      (font_by_name || load(font_file)) && take_store_history_ring()) {
    remember_font_file();
    set_screen();
    start_glyph_views();
    put_file_names();
    if (palette_by_name || read_palette(palette_file)) {
      set_palette();
    } else {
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
