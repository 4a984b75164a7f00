// SPDX-License-Identifier: MIT
#include "preview.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "glyph13/convert.h"
#include "platform/platform.h"
#include "status_line.h"

namespace {

constexpr int16_t area_left = 192;  // under the character map, to the screen's right edge
constexpr int area_width = 128;
constexpr size_t longest_file = 4096;  // more than any text of most_preview_characters takes

std::u32string text;           // the text shown
unsigned long text_changes = 0;  // counts every change of text

// ---- The text's file ----

// The folder of the program's settings: $XDG_CONFIG_HOME (an absolute path), else $HOME/.config.
std::string config_folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] != '\0' ? std::string(home) + "/.config" : "";
}

// The folder and every folder above it that is not there yet; false when one cannot be made.
bool make_folders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// UTF-8 of the text.
std::string utf8_of(const std::u32string& characters) {
  std::string bytes;
  for (const char32_t u : characters) glyph13::put_utf8(bytes, u);
  return bytes;
}

// The characters of the first line of UTF-8 bytes, at most the most characters; false when the
// bytes are not UTF-8.
bool characters_of(const std::vector<uint8_t>& bytes, std::u32string& characters) {
  characters.clear();
  for (size_t at = 0; at < bytes.size() && characters.size() < most_preview_characters;) {
    char32_t u = 0;
    if (!glyph13::take_utf8(bytes.data(), bytes.size(), at, u)) return false;
    if (u == '\n' || u == '\r') break;
    characters += u;
  }
  return true;
}

// Where the text is kept; empty when there is no such folder.
std::string preview_file_name() {
  const std::string folder = config_folder();
  return folder.empty() ? "" : folder + "/glyph13/preview.txt";
}

// The kept text's bytes, at most longest_file of them; false when there is no file to read.
bool read_kept_bytes(std::vector<uint8_t>& bytes) {
  const std::string name = preview_file_name();
  file_stream* file = name.empty() ? nullptr : file_open_read(name.c_str());
  if (file == nullptr) return false;
  bytes.resize(longest_file);
  bytes.resize(file_read(bytes.data(), 1, bytes.size(), file));
  file_close(file);
  return true;
}

// The text shown from now on.
void set_text(const std::u32string& characters) {
  text = characters;
  ++text_changes;
}

// The default text's characters.
std::u32string default_text() {
  std::u32string characters;
  for (const char* c = default_preview_text; *c != '\0'; ++c) characters += static_cast<char32_t>(*c);
  return characters;
}

// The text as it is now kept; false, with a message, when it could not be written.
bool keep_preview_text(std::string& message) {
  const std::string name = preview_file_name();
  const std::string bytes = utf8_of(text) + "\n";
  file_stream* file = nullptr;
  if (!name.empty() && make_folders(name.substr(0, name.rfind('/')))) file = file_open_replace(name.c_str());
  bool kept = false;
  if (file != nullptr) {
    file_write(bytes.data(), 1, bytes.size(), file);
    kept = file_commit(file);  // which refuses after a failed write, the old file kept
  }
  if (!kept) message = name.empty() ? "no folder to keep the preview text in" : name + ": the preview text was not kept";
  return kept;
}

// u at the end, up to the most characters.
void add_preview_character(char32_t u) {
  if (text.size() < most_preview_characters) set_text(text + u);
}

// Backspace.
void erase_last_preview_character() {
  if (!text.empty()) set_text(text.substr(0, text.size() - 1));
}

// ---- The picture ----

// How the lines share the rows from the top of the preview to the status line.
struct preview_layout {
  int lines_1x = 0;      // lines at 1x
  bool line_2x = false;  // and one at 2x under them
  int per_line_1x = 0, per_line_2x = 0;  // glyphs a line holds
};

// The lines of a font's glyphs that fit from row top to the status line.
preview_layout layout_of(const glyph13::font_data& font, int16_t top) {
  const int rows = status_line_top - top;
  preview_layout l;
  l.line_2x = 3 * font.height <= rows;
  l.lines_1x = (rows - (l.line_2x ? 2 * font.height : 0)) / font.height;
  l.per_line_1x = area_width / font.width;
  l.per_line_2x = l.line_2x ? area_width / (2 * font.width) : 0;
  return l;
}

// The code of the glyph the font draws a character with, or -1 for none.
int code_of(const glyph13::font_data& font, char32_t u) {
  if (font.has_unicode) {
    const std::optional<long> code = glyph13::code_standing_for(font, glyph13::glyph_total(font), u);
    return code ? static_cast<int>(*code) : -1;
  }
  const std::optional<int> code = glyph13::cp437_code(u);
  return code && *code < glyph13::glyph_total(font) ? *code : -1;
}

// The codes of the text's characters, "?" for one the font has no glyph for: found again only
// when the text or the font's table changed.
const std::vector<int>& shown_codes(const preview_font& shown) {
  static std::vector<int> codes;
  static const glyph13::font_data* coded_font = nullptr;
  static unsigned long coded_text = ~0ul, coded_table = ~0ul;
  if (coded_font != shown.font || coded_text != text_changes || coded_table != shown.table_changes) {
    const int unknown = code_of(*shown.font, U'?');
    codes.clear();
    for (const char32_t u : text) {
      const int code = code_of(*shown.font, u);
      codes.push_back(code >= 0 ? code : unknown);
    }
    coded_font = shown.font;
    coded_text = text_changes;
    coded_table = shown.table_changes;
  }
  return codes;
}

// What was drawn last: the glyph at each place, the colour, the top and the glyphs' size.
struct drawn_preview {
  std::vector<glyph13::glyph> glyphs;
  uint8_t color = 0;
  int16_t top = 0;
  int width = 0, height = 0;
  bool valid = false;
};
drawn_preview drawn;

// g at (left, top), each pixel a square of scale, set ones in color, clear ones in 0.
void put_scaled_glyph(const glyph13::glyph& g, int left, int top, int width, int height, int scale, uint8_t color) {
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const uint8_t pixel = (g[r] >> c & 1) != 0 ? color : 0;
      uint8_t* at = screen + (top + r * scale) * screen_width + left + c * scale;
      for (int k = 0; k < scale; ++k) fill_pixels(at + k * screen_width, pixel, scale);
    }
  }
}

// The glyph at each place of the preview's lines, the 1x lines first; blank past the text's end.
std::vector<glyph13::glyph> glyphs_shown(const preview_font& shown, const preview_layout& l) {
  const std::vector<int>& codes = shown_codes(shown);
  std::vector<glyph13::glyph> glyphs;
  const size_t places_1x = static_cast<size_t>(l.lines_1x * l.per_line_1x);
  glyphs.reserve(places_1x + static_cast<size_t>(l.per_line_2x));
  auto glyph_of = [&](size_t i) { return i < codes.size() && codes[i] >= 0 ? shown.glyph_at(codes[i]) : glyph13::glyph{}; };
  for (size_t i = 0; i < places_1x; ++i) glyphs.push_back(glyph_of(i));
  for (size_t i = 0; i < static_cast<size_t>(l.per_line_2x); ++i) glyphs.push_back(glyph_of(i));
  return glyphs;
}

// Place i of the lines: where its glyph stands and at what scale.
void put_place(size_t i, const glyph13::glyph& g, const preview_layout& l, const glyph13::font_data& font, int16_t top,
               uint8_t color) {
  const size_t places_1x = static_cast<size_t>(l.lines_1x * l.per_line_1x);
  const bool big = i >= places_1x;
  const int place = static_cast<int>(big ? i - places_1x : i);
  const int scale = big ? 2 : 1;
  const int per_line = big ? l.per_line_2x : l.per_line_1x;
  const int line_top = top + (big ? l.lines_1x * font.height : font.height * (place / per_line));
  const int left = area_left + scale * font.width * (place % per_line);
  put_scaled_glyph(g, left, line_top, font.width, font.height, scale, color);
}

}  // namespace
void read_preview_text() {
  std::vector<uint8_t> bytes;
  std::u32string characters;
  if (!read_kept_bytes(bytes) || !characters_of(bytes, characters) || characters.empty()) characters = default_text();
  set_text(characters);
}

void edit_preview_text(void (*show)()) {
  constexpr int16_t enter = 13, backspace = 8;
  const std::u32string before = text;
  bool fresh = true;  // as a selected field: the first character typed starts a new text
  for (;;) {
    end_status_message();
    const size_t tail = std::min<size_t>(text.size(), status_columns - 1);
    show_status(utf8_of(text.substr(text.size() - tail)) + "_\nEnter: keep it\nESC: as it was");
    show();
    const keystroke stroke = read_keystroke();
    if (stroke.code == enter || stroke.code == key_escape) {
      end_status_message();
      std::string message;
      if (stroke.code == key_escape) {
        set_text(before);
      } else if (!keep_preview_text(message)) {
        say(message);
      }
      return;
    }
    if (stroke.code == backspace) erase_last_preview_character();
    if (stroke.code >= ' ' && stroke.code != 127) {
      if (fresh) set_text({});
      add_preview_character(glyph13::cp437_unicode(stroke.code));
    }
    fresh = fresh && is_extended(stroke);
  }
}

void put_preview(const preview_font& shown, int16_t top, uint8_t color) {
  const glyph13::font_data& font = *shown.font;
  const preview_layout l = layout_of(font, top);
  const std::vector<glyph13::glyph> glyphs = glyphs_shown(shown, l);
  const bool whole = !drawn.valid || drawn.color != color || drawn.top != top || drawn.width != font.width ||
                     drawn.height != font.height || drawn.glyphs.size() != glyphs.size();
  if (whole) {
    gfxlib::_setcolor(0);
    gfxlib::_rectangle(gfxlib::fill_interior, area_left, top, screen_width - 1, status_line_top - 1);
  }
  for (size_t i = 0; i < glyphs.size(); ++i) {
    if (whole || drawn.glyphs[i] != glyphs[i]) put_place(i, glyphs[i], l, font, top, color);
  }
  drawn = {glyphs, color, top, font.width, font.height, true};
}

void preview_drawn_over() { drawn.valid = false; }
