// SPDX-License-Identifier: MIT
#include "font.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "glyph13/console_font.h"
#include "platform/platform.h"

uint8_t** font = nullptr;
const uint8_t xor_mask[8] = {1, 2, 4, 8, 16, 32, 64, 128};
const char path[] = "";

std::string classic_file_name(const char* base, const char* extension) {
  return std::string(path) + base + "." + extension;
}

namespace {

// Puts path, base and ".ext" into name; false when that would take more than 79 characters.
bool compose_file_name(char (&name)[file_name_size], const char* base, const char* extension) {
  const int length = std::snprintf(name, sizeof name, "%s%s.%s", path, base, extension);
  return length >= 0 && length < file_name_size;
}

}  // namespace

file_stream* open_named_file(const char* base, const char* extension) {
  char name[file_name_size];
  file_stream* file = compose_file_name(name, base, extension) ? file_open_read(name) : nullptr;
  if (file == nullptr) console_printf("Unable to open %s%s.%s for read.\n", path, base, extension);
  return file;
}

file_stream* replace_named_file(char (&name)[file_name_size], const char* base, const char* extension) {
  return compose_file_name(name, base, extension) ? file_open_replace(name) : nullptr;
}

uint8_t finish_named_file(file_stream* file, const char* name) {
  if (file_commit(file)) return 1;
  console_printf("Unable to write %s.\n", name);
  return 0;
}

namespace {

bool drawing_option(uint8_t option) {
  return option == option_inverse || option == option_transparent || option == option_opaque;
}

// How one drawing option treats the eight pixels of a glyph row.
struct row_painter {
  uint64_t paint;   // the colour in every byte
  uint64_t invert;  // all ones for option 0, which paints the clear pixels
  uint64_t keep;    // all ones but for option 3, which blacks the clear pixels
};

row_painter painter_for(uint8_t color, uint8_t option) {
  return {0x0101010101010101ull * color, option == option_inverse ? ~uint64_t{0} : 0,
          option == option_opaque ? 0 : ~uint64_t{0}};
}

// The eight pixels of a glyph row painted over the eight pixels at the same place.
inline uint64_t painted_row(uint64_t pixels, uint8_t row, row_painter painter) {
  const uint64_t painted = row_pixels[row] ^ painter.invert;
  return (pixels & ~painted & painter.keep) | (painter.paint & painted);
}

// One 8x8 cell: the glyph's eight row bytes are read at once, and each pixel row is changed as
// one 8-byte word.
void put_glyph(uint8_t* cell, const uint8_t* glyph, row_painter painter) {
  uint64_t rows;
  std::memcpy(&rows, glyph, 8);
#pragma GCC unroll 8
  for (int r = 0; r < glyph_rows; ++r, rows >>= 8) {
    uint8_t* at = cell + r * screen_width;
    uint64_t pixels;
    std::memcpy(&pixels, at, 8);
    pixels = painted_row(pixels, rows & 0xFF, painter);
    std::memcpy(at, &pixels, 8);
  }
}

// A cell partly or wholly off the screen: only its pixels on the screen are read and changed, so
// nothing wraps into the next row or falls outside the picture.
[[gnu::noinline]] void put_glyph_clipped(int x, int y, const uint8_t* glyph, row_painter painter) {
  const int first_column = std::max(0, -x), last_column = std::min(8, screen_width - x);
  const int first_row = std::max(0, -y), last_row = std::min(glyph_rows, screen_height - y);
  if (first_column >= last_column) return;
  const int shown = last_column - first_column;
  for (int r = first_row; r < last_row; ++r) {
    uint8_t* at = screen + (y + r) * screen_width + x + first_column;
    uint8_t bytes[8] = {};
    std::memcpy(bytes + first_column, at, shown);
    uint64_t pixels;
    std::memcpy(&pixels, bytes, 8);
    pixels = painted_row(pixels, glyph[r], painter);
    std::memcpy(bytes, &pixels, 8);
    std::memcpy(at, bytes + first_column, shown);
  }
}

// Two cells side by side, as put_glyph twice: each pixel row of both is one 16-byte vector.
using words2 = uint64_t __attribute__((vector_size(16)));

void put_glyph_pair(uint8_t* cells, const uint8_t* left, const uint8_t* right, row_painter painter) {
  uint64_t left_rows, right_rows;
  std::memcpy(&left_rows, left, 8);
  std::memcpy(&right_rows, right, 8);
  const words2 paint = {painter.paint, painter.paint}, invert = {painter.invert, painter.invert};
  const words2 keep = {painter.keep, painter.keep};
#pragma GCC unroll 8
  for (int r = 0; r < glyph_rows; ++r, left_rows >>= 8, right_rows >>= 8) {
    uint8_t* at = cells + r * screen_width;
    const words2 painted = words2{row_pixels[left_rows & 0xFF], row_pixels[right_rows & 0xFF]} ^ invert;
    words2 pixels;
    std::memcpy(&pixels, at, 16);
    pixels = (pixels & ~painted & keep) | (paint & painted);
    std::memcpy(at, &pixels, 16);
  }
}

// True when the 8x8 cell at (x, y) lies wholly on the screen (a negative position, taken as
// unsigned, is far beyond either edge).
bool cell_on_screen(int x, int y) {
  return static_cast<unsigned>(x) <= screen_width - 8u && static_cast<unsigned>(y) <= screen_height - 8u;
}

inline void put_cell(int x, int y, const uint8_t* glyph, row_painter painter) {
  if (cell_on_screen(x, y)) {
    put_glyph(screen + y * screen_width + x, glyph, painter);
  } else {
    put_glyph_clipped(x, y, glyph, painter);
  }
}

bool labels_from_built_in_font = false;  // draw_blank_labels_from_built_in_font

// The glyph a label draws for code: the table's, or the built-in font's where the table's is blank.
const uint8_t* label_glyph(char code) {
  const uint8_t* glyph = font[static_cast<uint8_t>(code)];
  if (!labels_from_built_in_font) return glyph;
  uint64_t rows;
  std::memcpy(&rows, glyph, 8);
  return rows == 0 ? glyph13::console_font[static_cast<uint8_t>(code)] : glyph;
}

}  // namespace

void draw_blank_labels_from_built_in_font(bool on) { labels_from_built_in_font = on; }

void put_font(int16_t x, int16_t y, uint8_t ascii, uint8_t color, uint8_t option) {
  if (drawing_option(option)) put_cell(x, y, font[ascii], painter_for(color, option));
}

// The glyphs go two by two while both cells lie on the screen; the rest cell by cell, clipped,
// up to the right edge.
void put_string(int16_t x, int16_t y, const char* string, uint8_t color, uint8_t option) {
  if (!drawing_option(option)) return;
  const row_painter painter = painter_for(color, option);
  int i = 0, cell_x = x;
  if (cell_on_screen(x, y)) {
    uint8_t* cell = screen + y * screen_width + x;
    for (; string[i] != '\0' && string[i + 1] != '\0' && cell_x <= screen_width - 16; i += 2, cell += 16, cell_x += 16) {
      put_glyph_pair(cell, label_glyph(string[i]), label_glyph(string[i + 1]), painter);
    }
  }
  for (; string[i] != '\0' && cell_x < screen_width; ++i, cell_x += 8) put_cell(cell_x, y, label_glyph(string[i]), painter);
}

void put_number_i(int16_t x, int16_t y, int16_t number, uint8_t color, uint8_t option) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%d", number);
  put_string(x, y, buf, color, option);
}

uint8_t read_font(const char* filename) {
  file_stream* file = open_named_file(filename, "fnt");
  if (file == nullptr) return 0;
  // A short file fills what it reaches; rows it does not reach keep their contents.
  for (int k = 0; k < glyph_count; ++k) file_read(font[k], 1, glyph_rows, file);
  file_close(file);
  return 1;
}

uint8_t write_font(const char* filename) {
  char name[file_name_size];
  file_stream* file = replace_named_file(name, filename, "fnt");
  if (file == nullptr) {
    console_printf("Unable to open %s%s.fnt for write.\n", path, filename);
    return 0;
  }
  for (int k = 0; k < glyph_count; ++k) file_write(font[k], 1, glyph_rows, file);
  return finish_named_file(file, name);
}
