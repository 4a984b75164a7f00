// SPDX-License-Identifier: MIT
#include "sized.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor.h"
#include "font.h"
#include "platform/platform.h"

using gfxlib::_rectangle;
using gfxlib::_setcolor;
using gfxlib::fill_interior;

// The store, made at its first use.
glyph13::font_data& store() {
  static glyph13::font_data edited;
  return edited;
}
int current_code = 0;

namespace {

constexpr uint8_t label_color = 7;
constexpr uint8_t frame_color = 4;  // the grid's frame, and the part of its square past the glyph
constexpr int area = 128;           // the grid's square, and the character map's width and height
constexpr int map_left = 320 - area;
constexpr int16_t size_line = area;       // under the map: the font's size and count
constexpr int16_t page_line = area + 8;   // the codes of the page shown
constexpr int16_t status_line = 192;      // the colour number, under the colour map

unsigned long changes_noted = 0;  // note_store_change
int map_page_first = -1;  // the first code of the page the map shows; -1 before it is drawn

// A grid cell with its share of the lines: as large as the glyph's longer side lets it be.
int grid_pitch() { return area / std::max(store().width, store().height); }

// Glyphs a map row holds: 16 for widths up to 8, 8 for wider ones.
int map_columns() { return store().width <= 8 ? 16 : 8; }

// A map cell's width and height: the glyph and a pixel between glyphs where that leaves as many
// to a row or a column.
int map_pitch_x() { return map_columns() * (store().width + 1) <= area ? store().width + 1 : area / map_columns(); }
int map_pitch_y() { return area / (store().height + 1) == area / store().height ? store().height + 1 : store().height; }
// The rows of glyphs a map page holds.
int map_rows() { return area / map_pitch_y(); }

// Pixel (column, row) of g is set.
bool pixel_set(const glyph13::glyph& g, int column, int row) { return (g[row] >> column & 1) != 0; }

// The inside of grid cell (column, row), the lines between cells left out.
screen_box store_grid_cell(int column, int row) {
  const int pitch = grid_pitch(), left = pitch * column + 1, top = pitch * row + 1;
  return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + pitch - 3),
          static_cast<int16_t>(top + pitch - 3)};
}

// Fills b in the current colour.
void fill(const screen_box& b) { _rectangle(fill_interior, b.left, b.top, b.right, b.bottom); }

// The top-left pixel of a code's cell on the page shown.
int map_x(int code) { return map_left + map_pitch_x() * ((code - map_page_first) % map_columns()); }
int map_y(int code) { return map_pitch_y() * ((code - map_page_first) / map_columns()); }

// The glyph of code at its real size in its map cell, eight pixels at a time: with fill_clear the
// clear pixels in clear_color, else only the set pixels in color. Pixels right of the glyph stay.
void put_map_glyph(int code, uint8_t color, bool fill_clear, uint8_t clear_color) {
  const glyph13::font_data& f = store();
  const glyph13::glyph& g = f.glyphs[static_cast<size_t>(code)];
  const uint64_t paint = 0x0101010101010101ull * color, clear = 0x0101010101010101ull * clear_color;
  uint8_t* at = screen + map_y(code) * screen_width + map_x(code);
  for (int r = 0; r < f.height; ++r, at += screen_width) {
    for (int c = 0; c < f.width; c += 8) {
      const int shown = std::min(8, f.width - c);
      const uint64_t inside = shown == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * shown)) - 1;
      const uint64_t set = row_pixels[g[r] >> c & 0xFF] & inside, unset = fill_clear ? inside & ~set : 0;
      uint64_t pixels;
      std::memcpy(&pixels, at + c, 8);
      pixels = (pixels & ~set & ~unset) | (paint & set) | (clear & unset);
      std::memcpy(at + c, &pixels, 8);
    }
  }
}

// A line of text under the map, at its right edge.
void put_map_text(int16_t line_y, const std::string& text) {
  _setcolor(0);
  _rectangle(fill_interior, map_left, line_y, screen_width - 1, line_y + 7);
  put_string(static_cast<int16_t>(screen_width - 8 * static_cast<int>(text.size())), line_y, text.c_str(), label_color,
             option_transparent);
}

// "8x16, 512 glyphs"; "16x32,512 glyphs" where the space would not fit.
std::string size_and_count() {
  const std::string count = std::to_string(store_glyph_count()) + " glyphs";
  const std::string text = glyph13::size_text(store()) + ", " + count;
  return text.size() <= area / 8 ? text : glyph13::size_text(store()) + "," + count;
}

// "0-127 of 512": the codes of the page shown.
std::string page_text() {
  const int last = std::min(map_page_first + map_page_size(), store_glyph_count()) - 1;
  return std::to_string(map_page_first) + "-" + std::to_string(last) + " of " + std::to_string(store_glyph_count());
}

// The page of the map that holds the current glyph, in color, and its codes under it.
void put_store_map(uint8_t color) {
  map_page_first = current_code / map_page_size() * map_page_size();
  _setcolor(0);
  _rectangle(fill_interior, map_left, 0, screen_width - 1, area - 1);
  const int end = std::min(map_page_first + map_page_size(), store_glyph_count());
  for (int code = map_page_first; code < end; ++code) put_map_glyph(code, color, false, 0);
  put_map_text(page_line, page_text());
}

// The insides of row r's cells in color or 0: the first pixel row cell by cell, the others copied
// from it across the row's cells (the lines between them are the grid's frame there too).
void put_grid_row(const glyph13::glyph& g, int r, uint8_t color) {
  const int pitch = grid_pitch(), inside = pitch - 2, width = store().width;
  uint8_t* first = screen + (pitch * r + 1) * screen_width + 1;
  for (int c = 0; c < width; ++c) fill_pixels(first + pitch * c, pixel_set(g, c, r) ? color : 0, inside);
  const size_t span = static_cast<size_t>(pitch * (width - 1) + inside);
  for (int k = 1; k < inside; ++k) std::memcpy(first + k * screen_width, first, span);
}

// The grid, and the current glyph's map cell; the map turns its page first when the glyph is not on it.
void put_store_picture(uint8_t color) {
  if (current_code / map_page_size() * map_page_size() != map_page_first) put_store_map(color);
  const glyph13::glyph& g = store().glyphs[static_cast<size_t>(current_code)];
  for (int r = 0, height = store().height; r < height; ++r) put_grid_row(g, r, color);
  put_map_glyph(current_code, color, true, 0);
}

// Two digits for a cursor column or row: the grid can be 32 cells high.
void put_two_digits(int16_t at_x, int16_t at_y, int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%-2d", value);
  put_string(at_x, at_y, text, label_color, option_opaque);
}

// The glyph's code, the cursor's column and row, the colour number.
void put_store_status() {
  put_string(169, 0, "   ", 0, option_opaque);
  put_number_i(169, 0, static_cast<int16_t>(current_code), label_color, option_opaque);
  put_string(128, 8, "x:  y:  ", label_color, option_opaque);
  put_two_digits(144, 8, x);
  put_two_digits(176, 8, y);
  put_string(80, status_line, "   ", 0, option_opaque);
  put_number_i(80, status_line, current_color, label_color, option_opaque);
}

// The grid cell the cursor box outlines.
screen_box store_cursor_cell() { return store_grid_cell(x, y); }

// The cursor round to the other side of the glyph's own W x H.
void keep_store_cursor() {
  if (y < 0) y = static_cast<int16_t>(store().height - 1);
  if (y >= store().height) y = 0;
  if (x < 0) x = static_cast<int16_t>(store().width - 1);
  if (x >= store().width) x = 0;
}

// The current glyph's map cell as the classic highlight draws it: clear pixels in 7, then set ones in 0.
void put_store_highlight(bool background) {
  if (background) {
    put_map_glyph(current_code, 0, true, 7);
  } else {
    put_map_glyph(current_code, 0, false, 0);
  }
}

// The glyph under a click on the map page, when there is one.
void pick_store_glyph(uint16_t mx, uint16_t my) {
  const int column = (mx - map_left) / map_pitch_x(), row = my / map_pitch_y();
  if (column >= map_columns() || row >= map_rows()) return;
  const int code = map_page_first + row * map_columns() + column;
  if (code < store_glyph_count()) current_code = code;
}

constexpr glyph_screen store_screen = {put_store_picture, put_store_map,       put_store_status, store_cursor_cell,
                                       keep_store_cursor, put_store_highlight, pick_store_glyph};

// The grid's square: the frame colour, and the glyph's cells empty in it.
void put_store_grid() {
  _setcolor(frame_color);
  _rectangle(fill_interior, 0, 0, area - 1, area - 1);
  _setcolor(0);
  for (int r = 0; r < store().height; ++r) {
    for (int c = 0; c < store().width; ++c) fill(store_grid_cell(c, r));
  }
}

}  // namespace

bool fits_classic_table(const glyph13::font_data& font) {
  return font.width == glyph13::glyph_rows && font.height == glyph13::glyph_rows &&
         glyph13::glyph_total(font) == glyph13::glyph_count;
}

int store_glyph_count() { return static_cast<int>(store().glyphs.size()); }

void note_store_change() { ++changes_noted; }
unsigned long store_changes() { return changes_noted; }

void start_store_screen() {
  use_glyph_screen(&store_screen);
  put_store_grid();
  put_map_text(size_line, size_and_count());
  map_page_first = -1;
  put_store_picture(current_color);
}

void stop_store_screen() { use_glyph_screen(nullptr); }

void put_size_in_place_of_file_space() {
  put_map_text(size_line, size_and_count());
  put_map_text(page_line, "");
}

bool in_store_grid(uint16_t mx, uint16_t my) {
  return mx < area && my < area && store_column_at(mx) < store().width && store_row_at(my) < store().height;
}

int store_column_at(uint16_t mx) { return mx / grid_pitch(); }
int store_row_at(uint16_t my) { return my / grid_pitch(); }

void put_marked_store_glyph(int code, uint8_t color, uint8_t mark_color) {
  if (code >= map_page_first && code < map_page_first + map_page_size()) put_map_glyph(code, color, true, mark_color);
}

void move_to_glyph(long code) { current_code = static_cast<int>(std::clamp<long>(code, 0, store_glyph_count() - 1)); }

int map_page_size() { return map_columns() * map_rows(); }
