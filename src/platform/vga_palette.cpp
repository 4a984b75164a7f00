// SPDX-License-Identifier: MIT
#include "vga_palette.h"

#include <cstring>

namespace {

// Entries 0-15: the sixteen colours of the text modes.
constexpr uint8_t text_colors[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

// Entries 16-31: a grey ramp from black to white.
constexpr uint8_t grey_levels[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Entries 32-247: nine rings of 24 hues, for three intensities (high, medium, low) and, within
// each, three saturations. A ring is built from five levels, lowest to highest.
constexpr uint8_t ring_levels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

// The hue ring as level numbers of red, green and blue: blue, through magenta, red, yellow and
// green to cyan, and back towards blue.
constexpr uint8_t hue_ring[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};

}  // namespace

void make_vga_default_palette(uint8_t rgb[768]) {
  std::memset(rgb, 0, 768);  // entries 248-255 stay black
  std::memcpy(rgb, text_colors, sizeof text_colors);
  for (int i = 0; i < 16; ++i) {
    uint8_t* entry = rgb + 3 * (16 + i);
    entry[0] = entry[1] = entry[2] = grey_levels[i];
  }
  for (int ring = 0; ring < 9; ++ring) {
    for (int hue = 0; hue < 24; ++hue) {
      uint8_t* entry = rgb + 3 * (32 + 24 * ring + hue);
      for (int k = 0; k < 3; ++k) entry[k] = ring_levels[ring][hue_ring[hue][k]];
    }
  }
}
