// SPDX-License-Identifier: MIT
// The font and the palette as the library holds them, whatever file they came from or go to, and
// the bit operations on glyph rows that every format and the editor share.
//
// A font is N glyphs of W x H pixels, all of one size, with what each code stands for in Unicode
// and the properties its file carried. The classic view of it is the editor's own: 256 glyphs of
// 8x8 pixels, 2048 bytes, glyph after glyph.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace glyph13 {

// ---- The classic view ----

inline constexpr int glyph_count = 256;  // glyphs in a classic font, by character code
inline constexpr int glyph_rows = 8;     // rows of a classic glyph, and pixels in a row
inline constexpr int font_file_size = glyph_rows * glyph_count;  // a .fnt file: 2048 bytes

// ---- The font ----

inline constexpr int max_glyph_width = 16;    // pixels in a row
inline constexpr int max_glyph_height = 32;   // rows of a glyph
inline constexpr int max_font_glyphs = 65536;  // glyphs a font may hold (a PSF2's most)
inline constexpr int max_edit_glyphs = 512;    // glyphs a font may hold to be edited

// The rows of a glyph, top row first; bit c of a row is pixel column c, bit 0 the leftmost: the
// editor's own order. Rows and columns beyond the font's size are 0.
using glyph_row = uint16_t;
using glyph = std::array<glyph_row, max_glyph_height>;

using unicode_text = std::u32string;  // one code point, or a sequence drawn as one glyph

struct font_property {  // a name and value as the font's file gave them
  std::string name, value;
  bool operator==(const font_property&) const = default;
};

struct font_data {
  int width = glyph_rows, height = glyph_rows;                       // pixels of every glyph
  std::vector<glyph> glyphs = std::vector<glyph>(glyph_count);        // by code
  bool has_unicode = false;  // unicode below is a table the input carried or the output gets
  std::vector<std::vector<unicode_text>> unicode = std::vector<std::vector<unicode_text>>(glyph_count);  // per code
  bool raw_codes = false;  // read from a format that carries a table, without one: the codes are all we know
  std::vector<font_property> properties;  // as the file had them (BDF's, yaff's), in its order
};

long glyph_total(const font_data& font);         // N, the glyphs the font holds
void resize_font(font_data& font, long glyphs);  // N glyphs: new ones blank and standing for nothing
std::string size_text(const font_data& font);    // "8x16"
glyph& glyph_at(font_data& font, long code);     // the glyph of a code, the font grown to hold it

// The classic view: glyphs 0-255, rows 0-7, columns 0-7, 8 bytes a glyph, font_file_size in all.
void classic_bytes(const font_data& font, uint8_t* bytes);
// The classic view's bytes put into the font's glyphs 0-255; all else it holds stays.
void put_classic_bytes(const uint8_t* bytes, font_data& font);
font_data classic_font(const uint8_t* bytes);  // an 8x8 font of 256 glyphs

inline constexpr int palette_size = 768;  // 256 entries of red, green, blue
using palette_data = std::array<uint8_t, palette_size>;  // 6-bit values as the VGA takes them

uint8_t reverse_bits(uint8_t byte);  // bit 0 to bit 7, bit 1 to bit 6, ...: a row read from the other side

}  // namespace glyph13
