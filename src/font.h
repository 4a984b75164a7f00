// SPDX-License-Identifier: MIT
// The font store and the glyph output: the glyph table, the font file, and drawing glyphs,
// strings and decimal numbers into the screen.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "glyph13/font_model.h"
#include "platform/platform.h"

// A glyph is 8 row bytes, top row first; bit c of a row is pixel column c, bit 0 the leftmost: the
// library's .fnt glyph, whose sizes the editor takes as they are.
using glyph13::font_file_size;  // 2048 bytes
using glyph13::glyph_count;     // 256 glyphs
using glyph13::glyph_rows;      // 8 rows

// Longest composed file name, the terminating zero included.
inline constexpr int file_name_size = 80;

extern uint8_t** font;        // the glyph table: 256 pointers to 8-byte glyphs, by character code
extern const uint8_t xor_mask[8];  // xor_mask[c] selects pixel column c of a glyph row ("xor" is a C++ keyword)
extern const char path[];     // folder prefix of every file name; empty: the current directory

std::string classic_file_name(const char* base, const char* extension);  // path + base + "." + extension

// The file routines of the font and the palette share these steps:
// Opens path + base + "." + extension for reading; prints "Unable to open NAME for read." if it cannot.
file_stream* open_named_file(const char* base, const char* extension);
// Starts replacing path + base + "." + extension, its name put in name; null when it cannot.
file_stream* replace_named_file(char (&name)[file_name_size], const char* base, const char* extension);
// Puts the written file in place of the old one; prints "Unable to write NAME." and returns 0 if it cannot.
uint8_t finish_named_file(file_stream* file, const char* name);

// A glyph row drawn as eight pixels at once: row_pixels[b] has byte c all ones where bit c of the
// row byte b is set. The byte at the lowest address is the leftmost pixel, as on every
// little-endian machine.
static_assert(std::endian::native == std::endian::little);
inline constexpr std::array<uint64_t, 256> row_pixels = [] {
  std::array<uint64_t, 256> rows{};
  for (int b = 0; b < 256; ++b) {
    for (int c = 0; c < 8; ++c) {
      if (b >> c & 1) rows[b] |= uint64_t{0xFF} << (8 * c);
    }
  }
  return rows;
}();

// Drawing options of put_font, put_string and put_number_i.
inline constexpr uint8_t option_inverse = 0;      // clear pixels in color, set pixels unchanged
inline constexpr uint8_t option_transparent = 1;  // set pixels in color, clear pixels unchanged
inline constexpr uint8_t option_opaque = 3;       // set pixels in color, clear pixels in colour 0

// Labels drawn from the built-in font where the glyph table leaves them blank: put_string and
// put_number_i then take each character whose glyph is blank from glyph13::console_font, so labels
// stay legible over any font; put_font always draws the table's glyph. Off until turned on.
void draw_blank_labels_from_built_in_font(bool on);

// The three glyph routines leave out the pixels that lie off the screen; nothing wraps into the next row.
void put_font(int16_t x, int16_t y, uint8_t ascii, uint8_t color, uint8_t option);  // one 8x8 cell
void put_string(int16_t x, int16_t y, const char* string, uint8_t color, uint8_t option);  // cells 8 apart
void put_number_i(int16_t x, int16_t y, int16_t number, uint8_t color, uint8_t option);  // decimal

uint8_t read_font(const char* filename);   // filename.fnt into the glyph table; 0 when it cannot be opened
uint8_t write_font(const char* filename);  // the glyph table to filename.fnt; 0 when it could not be written
