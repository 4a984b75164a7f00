// SPDX-License-Identifier: MIT
// The drawn 8x8 font as data, made by make_defaults from the default font at build time: the
// platform layer shows console text in it, and the probe compares candidate glyphs with it.
#pragma once

#include <cstdint>

namespace glyph13 {

extern const uint8_t console_font[256][8];  // 256 glyphs of 8 row bytes, bit 0 the leftmost pixel

}  // namespace glyph13
