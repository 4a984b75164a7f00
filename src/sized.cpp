// SPDX-License-Identifier: MIT
#include "sized.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "editor.h"
#include "font.h"
#include "platform/platform.h"

using gfxlib::_rectangle;
using gfxlib::_setcolor;
using gfxlib::fill_interior;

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

int map_page_first = -1;  // the first code of the page the map shows; -1 before it is drawn

int grid_pitch() { return area / std::max(store().width, store().height); }

// Glyphs a map row holds: 16 for widths up to 8, 8 for wider ones.
int map_columns() { return store().width <= 8 ? 16 : 8; }

// A map cell's width and height: the glyph and a pixel between glyphs where that leaves as many
// to a row or a column.
int map_pitch_x() { return map_columns() * (store().width + 1) <= area ? store().width + 1 : area / map_columns(); }
int map_pitch_y() { return area / (store().height + 1) == area / store().height ? store().height + 1 : store().height; }
int map_rows() { return area / map_pitch_y(); }

bool pixel_set(const glyph13::glyph& g, int column, int row) { return (g[row] >> column & 1) != 0; }

screen_box store_grid_cell(int column, int row) {
  const int pitch = grid_pitch(), left = pitch * column + 1, top = pitch * row + 1;
  return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + pitch - 3),
          static_cast<int16_t>(top + pitch - 3)};
}

void fill(const screen_box& b) { _rectangle(fill_interior, b.left, b.top, b.right, b.bottom); }

// The top-left pixel of a code's cell on the page shown.
int map_x(int code) { return map_left + map_pitch_x() * ((code - map_page_first) % map_columns()); }
int map_y(int code) { return map_pitch_y() * ((code - map_page_first) / map_columns()); }

// The glyph of code at its real size in its map cell: with fill_clear the clear pixels in
// clear_color, else only the set pixels in color.
void put_map_glyph(int code, uint8_t color, bool fill_clear, uint8_t clear_color) {
  const glyph13::glyph& g = store().glyphs[static_cast<size_t>(code)];
  uint8_t* at = screen + map_y(code) * screen_width + map_x(code);
  for (int r = 0; r < store().height; ++r, at += screen_width) {
    for (int c = 0; c < store().width; ++c) {
      if (pixel_set(g, c, r)) {
        at[c] = color;
      } else if (fill_clear) {
        at[c] = clear_color;
      }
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

void put_store_map(uint8_t color) {
  map_page_first = current_code / map_page_size() * map_page_size();
  _setcolor(0);
  _rectangle(fill_interior, map_left, 0, screen_width - 1, area - 1);
  const int end = std::min(map_page_first + map_page_size(), store_glyph_count());
  for (int code = map_page_first; code < end; ++code) put_map_glyph(code, color, false, 0);
  put_map_text(page_line, page_text());
}

// The grid, and the current glyph's map cell; the map turns its page first when the glyph is not on it.
void put_store_picture(uint8_t color) {
  if (current_code / map_page_size() * map_page_size() != map_page_first) put_store_map(color);
  const glyph13::glyph& g = store().glyphs[static_cast<size_t>(current_code)];
  for (int r = 0; r < store().height; ++r) {
    for (int c = 0; c < store().width; ++c) {
      _setcolor(pixel_set(g, c, r) ? color : 0);
      fill(store_grid_cell(c, r));
    }
  }
  put_map_glyph(current_code, color, true, 0);
}

// Two digits for a cursor column or row: the grid can be 32 cells high.
void put_two_digits(int16_t at_x, int16_t at_y, int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%-2d", value);
  put_string(at_x, at_y, text, label_color, option_opaque);
}

void put_store_status() {
  put_string(169, 0, "   ", 0, option_opaque);
  put_number_i(169, 0, static_cast<int16_t>(current_code), label_color, option_opaque);
  put_string(128, 8, "x:  y:  ", label_color, option_opaque);
  put_two_digits(144, 8, x);
  put_two_digits(176, 8, y);
  put_string(80, status_line, "   ", 0, option_opaque);
  put_number_i(80, status_line, current_color, label_color, option_opaque);
}

screen_box store_cursor_cell() { return store_grid_cell(x, y); }

void keep_store_cursor() {
  if (y < 0) y = static_cast<int16_t>(store().height - 1);
  if (y >= store().height) y = 0;
  if (x < 0) x = static_cast<int16_t>(store().width - 1);
  if (x >= store().width) x = 0;
}

void put_store_highlight(bool background) {
  if (background) {
    put_map_glyph(current_code, 0, true, 7);
  } else {
    put_map_glyph(current_code, 0, false, 0);
  }
}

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

void start_store_screen() {
  use_glyph_screen(&store_screen);
  put_store_grid();
  put_map_text(size_line, size_and_count());
  map_page_first = -1;
  put_store_picture(current_color);
}

void stop_store_screen() { use_glyph_screen(nullptr); }

bool in_store_grid(uint16_t mx, uint16_t my) {
  return mx < area && my < area && store_column_at(mx) < store().width && store_row_at(my) < store().height;
}

int store_column_at(uint16_t mx) { return mx / grid_pitch(); }
int store_row_at(uint16_t my) { return my / grid_pitch(); }

void move_to_glyph(long code) { current_code = static_cast<int>(std::clamp<long>(code, 0, store_glyph_count() - 1)); }

int map_page_size() { return map_columns() * map_rows(); }
