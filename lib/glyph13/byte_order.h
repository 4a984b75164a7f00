// SPDX-License-Identifier: MIT
// Numbers of several bytes as files keep them, shared by the formats and the browser's codecs.
#pragma once

#include <cstdint>

namespace glyph13 {

// The 32-bit number at bytes, its most significant byte first (as PNG keeps them).
inline uint32_t big_endian_at(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The number of count bytes (up to 4) at bytes, its least significant byte first (as Windows keeps them).
inline uint32_t little_endian_at(const uint8_t* bytes, int count) {
  uint32_t v = 0;
  for (int i = count - 1; i >= 0; --i) v = v << 8 | bytes[i];
  return v;
}

}  // namespace glyph13
