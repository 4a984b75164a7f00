// The font and the palette as the library holds them, whatever file they came from or go to, and
// the bit operations on glyph rows that every format and the editor share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace glyph13 {

inline constexpr int glyph_count = 256;  // glyphs in a font, by character code
inline constexpr int glyph_rows = 8;     // rows of a glyph, and pixels in a row
inline constexpr int font_file_size = glyph_rows * glyph_count;  // a .fnt file: 2048 bytes

// Eight row bytes, top row first; bit c of a row is pixel column c, bit 0 the leftmost: the
// editor's own order, so that a .fnt file is the glyphs one after the other.
using glyph = std::array<uint8_t, glyph_rows>;

using unicode_text = std::u32string;  // one code point, or a sequence drawn as one glyph

struct font_data {
  std::array<glyph, glyph_count> glyphs{};
  bool has_unicode = false;  // unicode below is a table the input carried or the output gets
  std::array<std::vector<unicode_text>, glyph_count> unicode{};  // what each code stands for
  bool raw_codes = false;  // read from a format that carries a table, without one: the codes are all we know
};

inline constexpr int palette_size = 768;  // 256 entries of red, green, blue
using palette_data = std::array<uint8_t, palette_size>;  // 6-bit values as the VGA takes them

uint8_t reverse_bits(uint8_t byte);  // bit 0 to bit 7, bit 1 to bit 6, ...: a row read from the other side

}  // namespace glyph13
