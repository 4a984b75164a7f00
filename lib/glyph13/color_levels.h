// SPDX-License-Identifier: MIT
// Colour levels: the VGA's colour registers hold 6 bits a channel, a modern display takes 8. The
// window, the replay dumps and the converter's palettes all expand them the same way.
#pragma once

#include <cstdint>

namespace glyph13 {

// A colour register's 6-bit level (0-63) as the 8-bit level (0-255) a modern display shows:
// v*255/63 rounded, so 0 stays black and 63 becomes full intensity.
inline constexpr uint8_t expand_color_level(uint8_t level) {
  return static_cast<uint8_t>((level * 255u + 31u) / 63u);
}

}  // namespace glyph13
