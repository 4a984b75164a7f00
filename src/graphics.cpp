// SPDX-License-Identifier: MIT
#include "graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/platform.h"

namespace {

// The part of a width x height image at (x, y) that lies on the screen.
struct on_screen_part {
  int image_offset;   // the first image byte shown
  int screen_offset;  // the screen byte it goes to
  int rows, columns;  // how many rows and columns show; 0 when none
};

inline on_screen_part part_on_screen(int16_t x, int16_t y, uint16_t width, uint16_t height) {
  const int first_column = std::max(0, -x), last_column = std::min<int>(width, screen_width - x);
  const int first_row = std::max(0, -y), last_row = std::min<int>(height, screen_height - y);
  if (first_column >= last_column || first_row >= last_row) return {0, 0, 0, 0};
  return {first_row * width + first_column, (y + first_row) * screen_width + x + first_column, last_row - first_row,
          last_column - first_column};
}

// Fills count pixels of screen row sy from column sx on, leaving out what lies off the screen.
void fill_on_screen(int sx, int sy, int count, uint8_t color) {
  if (sy < 0 || sy >= screen_height) return;
  const int first = std::max(sx, 0), last = std::min(sx + count, screen_width);
  if (first < last) fill_pixels(screen + screen_width * sy + first, color, last - first);
}

// Copies count bytes; a whole row of the 16-pixel cursor in one fixed-size copy.
inline void copy_pixels(uint8_t* target, const uint8_t* source, int count) {
  if (count == 16) {
    std::memcpy(target, source, 16);
  } else {
    std::memcpy(target, source, count);
  }
}

// Copies count bytes but those equal to 0: sixteen at a time as one vector, then eight at a time
// (a byte's top bit after the sum below is set exactly when the byte is not 0, and no sum carries
// into the next byte), then one by one.
using pixels16 = uint8_t __attribute__((vector_size(16)));

// Sixteen pixels of each colour, for the runs of run-length images.
constexpr std::array<std::array<uint8_t, 16>, 256> make_color_rows() {
  std::array<std::array<uint8_t, 16>, 256> rows{};
  for (int c = 0; c < 256; ++c) rows[c].fill(static_cast<uint8_t>(c));
  return rows;
}
constexpr std::array<std::array<uint8_t, 16>, 256> color_rows = make_color_rows();

inline void copy_nonzero_16(uint8_t* target, const uint8_t* source) {
  pixels16 in, out;
  std::memcpy(&in, source, 16);
  std::memcpy(&out, target, 16);
  const pixels16 keep = reinterpret_cast<pixels16>(in == 0);
  out = (out & keep) | (in & ~keep);
  std::memcpy(target, &out, 16);
}

void copy_nonzero_pixels(uint8_t* target, const uint8_t* source, int count) {
  constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full, top = 0x8080808080808080ull;
  if (count == 16) {  // a whole row of the cursor
    copy_nonzero_16(target, source);
    return;
  }
  int c = 0;
  for (; c + 16 <= count; c += 16) copy_nonzero_16(target + c, source + c);
  for (; c + 8 <= count; c += 8) {
    uint64_t in, out;
    std::memcpy(&in, source + c, 8);
    std::memcpy(&out, target + c, 8);
    const uint64_t nonzero = ((((in & low7) + low7) | in) & top) >> 7;
    const uint64_t take = nonzero * 0xFF;
    out = (out & ~take) | (in & take);
    std::memcpy(target + c, &out, 8);
  }
  for (; c < count; ++c) {
    if (source[c] != 0) target[c] = source[c];
  }
}

// Sample positions of a rotated sprite, one 16-bit lane per square column: u (sprite column) and
// v (sprite row) with 8 fraction bits, wrapping as 16-bit values do.
using lanes16 = uint16_t __attribute__((vector_size(32)));

// One row of a rotated sprite: square columns first..last-1, whose column c is screen pixel
// row[c - first], sampling at u and v. The sprite index and the in-sprite test of all sixteen
// columns are worked out at once; then each pixel is one fetch.
void put_rotated_span(uint8_t* row, const uint8_t* image, const lanes16& u, const lanes16& v, int first, int last) {
  const lanes16 index = ((v >> 4) & 0xF0) | ((u >> 8) & 0x0F);
  const lanes16 outside = (u | v) & 0xF000;  // not 0 where u or v is 4096 or more
  uint16_t sample[16], off_sprite[16];
  std::memcpy(sample, &index, sizeof sample);
  std::memcpy(off_sprite, &outside, sizeof off_sprite);
  for (int c = first; c < last; ++c) {
    if (off_sprite[c] != 0) continue;
    const uint8_t p = image[sample[c]];
    if (p != 2) row[c - first] = p;
  }
}

// column_mask_bytes[n]: all ones in bytes 0..n-1, zeros in the rest.
constexpr std::array<std::array<uint8_t, 16>, 17> make_column_masks() {
  std::array<std::array<uint8_t, 16>, 17> masks{};
  for (int n = 0; n <= 16; ++n) {
    for (int c = 0; c < n; ++c) masks[n][c] = 0xFF;
  }
  return masks;
}
constexpr std::array<std::array<uint8_t, 16>, 17> column_mask_bytes = make_column_masks();

pixels16 columns_below(int n) {
  pixels16 mask;
  std::memcpy(&mask, &column_mask_bytes[n], sizeof mask);
  return mask;
}

// The same for a row whose sixteen square columns all lie on the screen at row, drawing columns
// first..last-1, without a branch per pixel: the sixteen samples are fetched, then the columns to
// leave (off the sprite, transparent, or outside first..last-1) are one mask for a single blend of
// the sixteen screen bytes.
inline void put_rotated_row(uint8_t* row, const uint8_t* image, const lanes16& u, const lanes16& v, int first, int last) {
  const lanes16 index = ((v >> 4) & 0xF0) | ((u >> 8) & 0x0F);
  uint16_t sample_at[16];
  std::memcpy(sample_at, &index, sizeof sample_at);
  // The samples are gathered in two registers: bytes stored one by one and read back as one
  // vector would wait for every store.
  uint64_t low = 0, high = 0;
#pragma GCC unroll 8
  for (int c = 0; c < 8; ++c) {
    low |= uint64_t{image[sample_at[c]]} << (8 * c);
    high |= uint64_t{image[sample_at[c + 8]]} << (8 * c);
  }
  using words2 = uint64_t __attribute__((vector_size(16)));
  const pixels16 samples = reinterpret_cast<pixels16>(words2{low, high});
  const pixels16 off_sprite = __builtin_convertvector((u | v) >> 12, pixels16);  // not 0 at 4096 or more
  const pixels16 drawn = columns_below(last) & ~columns_below(first);
  const pixels16 leave = reinterpret_cast<pixels16>(off_sprite != 0) | reinterpret_cast<pixels16>(samples == 2) | ~drawn;
  pixels16 pixels;
  std::memcpy(&pixels, row, 16);
  pixels = (pixels & leave) | (samples & ~leave);
  std::memcpy(row, &pixels, 16);
}

}  // namespace

uint16_t cos_table[256];
uint16_t sin_table[256];
uint16_t cos_table2[256];
uint16_t sin_table2[256];

void make_rotation_tables() {
  for (int i = 0; i < 256; ++i) {
    const double turn = 2 * std::numbers::pi * i / 256;
    const auto step = [](double value) { return static_cast<uint16_t>(static_cast<int16_t>(std::lround(256 * value))); };
    cos_table[i] = step(std::cos(turn));
    sin_table[i] = step(std::sin(turn));
    cos_table2[i] = sin_table[i];                                  // 256 cos(turn - 90 degrees)
    sin_table2[i] = static_cast<uint16_t>(-int16_t(cos_table[i]));  // 256 sin(turn - 90 degrees)
  }
}

void put_rotated(int16_t scrn_x, int16_t scrn_y, const uint8_t* image, uint8_t option, uint8_t angle,
                 int16_t x_left, int16_t y_top, int16_t x_right, int16_t y_bottom) {
  const uint16_t right_x = cos_table[angle], right_y = sin_table[angle];
  const uint16_t down_x = cos_table2[angle], down_y = sin_table2[angle];
  // The middle of the square samples the middle of the sprite.
  const uint16_t start_u = static_cast<uint16_t>(2048 - 8 * right_x - 8 * down_x);
  const uint16_t start_v = static_cast<uint16_t>(2048 + 8 * right_y + 8 * down_y);
  if (option > rotate_anywhere) return;
  constexpr lanes16 column = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const lanes16 top_u = start_u + column * right_x, top_v = start_v - column * right_y;  // the top row's samples
  // Square columns on the screen, and the window's edges as square columns.
  const int on_first = std::max(0, -scrn_x), on_last = std::min(16, screen_width - scrn_x);
  const int left = x_left - scrn_x, right = x_right - scrn_x;
  for (int r = 0; r < 16; ++r) {
    const int sy = scrn_y + r;
    if (sy < 0 || sy >= screen_height) continue;
    const lanes16 row_u = top_u + static_cast<uint16_t>(r * down_x), row_v = top_v - static_cast<uint16_t>(r * down_y);
    const auto span = [&](int first, int last) __attribute__((always_inline)) {
      first = std::max(first, on_first);
      last = std::min(last, on_last);
      if (first >= last) return;
      if (on_first == 0 && on_last == 16) {
        put_rotated_row(screen + (screen_width * sy + scrn_x), image, row_u, row_v, first, last);
      } else {
        put_rotated_span(screen + (screen_width * sy + scrn_x + first), image, row_u, row_v, first, last);
      }
    };
    const bool between_rows = y_top < sy && sy < y_bottom;
    if (option == rotate_anywhere || (option == rotate_outside && !(y_top <= sy && sy <= y_bottom))) {
      span(0, 16);
    } else if (option == rotate_inside && between_rows) {
      span(left + 1, right);
    } else if (option == rotate_outside) {
      span(0, left);
      span(right + 1, 16);
    }
  }
}

namespace {

// Puts rows whole rows of a 16-pixel-wide block at (x, y), then the first count pixels of the
// row after them. A block wholly on the screen is copied a row at a time, 16 bytes each; one
// partly off it goes through the image blit's clipping.
inline void put_block(int x, int y, const uint8_t* block, int rows, int count) {
  const int last_row = y + rows + (count > 0 ? 1 : 0);  // the row after the block's last
  if (x >= 0 && x <= screen_width - 16 && y >= 0 && last_row <= screen_height) [[likely]] {
    uint8_t* target = screen + screen_width * y + x;
    for (int r = 0; r < rows; ++r) std::memcpy(target + screen_width * r, block + 16 * r, 16);
    if (count > 0) std::memcpy(target + screen_width * rows, block + 16 * rows, count);
    return;
  }
  put_image(static_cast<int16_t>(x), static_cast<int16_t>(y), block, 16, static_cast<uint16_t>(rows), image_opaque);
  put_image(static_cast<int16_t>(x), static_cast<int16_t>(y + rows), block + 16 * rows, static_cast<uint16_t>(count), 1,
            image_opaque);
}

}  // namespace

void put_compressed(int16_t x, int16_t y, const uint8_t* image) {
  // The image is laid out 64 rows at a time in a block, each run as 16-byte stores of its colour
  // from where it starts, which the next run overwrites from where this one ends; a full block
  // goes to the screen as one 16-pixel-wide image.
  constexpr int block_rows = 64, block_size = 16 * block_rows;
  uint8_t block[2 * block_size + 16];  // a block and the longest run past its end
  uint8_t* const full = block + block_size;
  uint8_t* at = block;                 // where the next run is laid out
  int top = y;                         // the screen row of the block's first row
  for (const uint8_t* run = image; run[0] != 0; run += 2) {
    const int count = run[0];
    const auto& color = color_rows[run[1]];
    std::memcpy(at, &color, 16);
    if (count > 16) [[unlikely]] {
      for (int i = 16; i < count; i += 16) std::memcpy(at + i, &color, 16);
    }
    at += count;
    if (at < full) [[likely]] continue;
    put_block(x, top, block, block_rows, 0);
    top += block_rows;
    if (top >= screen_height) return;  // rows only grow: the rest lies below the screen
    const auto past = at - full;
    std::memcpy(block, full, past);
    at = block + past;
  }
  const auto filled = static_cast<int>(at - block);
  put_block(x, top, block, filled / 16, filled % 16);  // the last rows, the last of them perhaps partial
}

void box(uint8_t option, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color) {
  if (x1 > x2) return;
  if (option == box_filled) {
    for (int y = std::max<int>(y1, 0); y <= std::min<int>(y2, screen_height - 1); ++y) fill_on_screen(x1, y, x2 - x1, color);
  } else if (option == box_outline) {
    fill_on_screen(x1, y1, x2 - x1 + 1, color);
    const bool left_shows = x1 >= 0 && x1 < screen_width, right_shows = x2 >= 0 && x2 < screen_width;
    for (int y = std::max(y1 + 1, 0); y < std::min<int>(y2, screen_height); ++y) {
      uint8_t* row = screen + screen_width * y;
      if (left_shows) row[x1] = color;
      if (right_shows) row[x2] = color;
    }
    fill_on_screen(x1, y2, x2 - x1 + 1, color);
  }
}

void put_image(int16_t x, int16_t y, const uint8_t* image, uint16_t width, uint16_t height, uint16_t option) {
  if (option != image_opaque && option != image_transparent) return;
  const on_screen_part part = part_on_screen(x, y, width, height);
  const uint8_t* source = image + part.image_offset;
  uint8_t* target = screen + part.screen_offset;
  if (option == image_opaque) {
    for (int r = 0; r < part.rows; ++r, source += width, target += screen_width) copy_pixels(target, source, part.columns);
  } else {
    for (int r = 0; r < part.rows; ++r, source += width, target += screen_width) copy_nonzero_pixels(target, source, part.columns);
  }
}

void get_image(int16_t x, int16_t y, uint8_t* image, uint16_t width, uint16_t height) {
  const on_screen_part part = part_on_screen(x, y, width, height);
  uint8_t* target = image + part.image_offset;
  const uint8_t* source = screen + part.screen_offset;
  for (int r = 0; r < part.rows; ++r, source += screen_width, target += width) copy_pixels(target, source, part.columns);
}
