// SPDX-License-Identifier: MIT
// Rectangular images drawn into the screen and read back, clipped at the four edges.
#include "graphics.h"
#include "test_support.h"

using test::area_is;
using test::pixel;

namespace {

// The tests hold put_image and get_image to one rule: byte 16r + c of an image belongs to screen
// pixel (x + c, y + r), and whatever falls outside 320x200 is neither drawn nor read.
class image_blit : public test::fresh_machine {
 protected:
  // A 16x16 image whose byte at (c, r) is 16r + c + 1, never 0.
  static std::vector<uint8_t> numbered_image() {
    std::vector<uint8_t> image(256);
    // The remainder by 255 keeps 0 out, which a transparent copy would skip: byte 254 is 255, and
    // byte 255 starts again at 1.
    for (int i = 0; i < 256; ++i) image[i] = static_cast<uint8_t>(i % 255 + 1);
    return image;
  }
};

TEST_F(image_blit, opaque_copy_writes_every_byte_including_0) {
  std::vector<uint8_t> image = numbered_image();
  // One byte of 0 shows the difference from a transparent copy: pixel (105, 50) must turn from 9
  // to 0.
  image[5] = 0;
  std::fill(screen, screen + screen_size, 9);
  put_image(100, 50, image.data(), 16, 16, image_opaque);
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) ASSERT_EQ(pixel(100 + c, 50 + r), image[16 * r + c]);
  }
  // The neighbours just left of, right of and below the 16x16 square keep the background.
  EXPECT_EQ(pixel(99, 50), 9);
  EXPECT_EQ(pixel(116, 65), 9);
  EXPECT_EQ(pixel(100, 66), 9);
}

TEST_F(image_blit, transparent_copy_leaves_the_screen_under_bytes_of_0) {
  std::vector<uint8_t> image = numbered_image();
  for (int i = 0; i < 256; i += 3) image[i] = 0;
  std::fill(screen, screen + screen_size, 9);
  put_image(10, 10, image.data(), 16, 16, image_transparent);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(pixel(10 + i % 16, 10 + i / 16), image[i] ? image[i] : 9);
}

TEST_F(image_blit, other_options_draw_nothing) {
  const std::vector<uint8_t> image = numbered_image();
  // The image has no byte of 0, so any pixel drawn would show against the expected 0.
  for (uint16_t option : {0, 3, 255, 65535}) put_image(0, 0, image.data(), 16, 16, option);
  EXPECT_TRUE(area_is(0, 0, 319, 199, 0));
}

TEST_F(image_blit, clipping_keeps_each_image_pixel_with_its_screen_pixel) {
  const std::vector<uint8_t> image = numbered_image();
  struct placement {
    int16_t x, y;
  };
  // Right, left, bottom, top edges, the last row and column, and wholly off the screen.
  for (placement p : {placement{310, 50}, {-3, 50}, {100, 190}, {100, 199}, {100, -3}, {319, 199},
                      {-3, -3}, {320, 0}, {-16, 0}, {0, 200}, {0, -16}, {-32768, -32768}, {32767, 32767}}) {
    std::fill(screen, screen + screen_size, 0);
    put_image(p.x, p.y, image.data(), 16, 16, image_opaque);
    int drawn = 0;
    for (int sy = 0; sy < 200; ++sy) {
      for (int sx = 0; sx < 320; ++sx) {
        // Computed in int, so positions near the 16-bit limits do not wrap. At x = -3, screen
        // column 0 must show image column 3.
        const int c = sx - p.x, r = sy - p.y;
        const bool inside = c >= 0 && c < 16 && r >= 0 && r < 16;
        ASSERT_EQ(pixel(sx, sy), inside ? image[16 * r + c] : 0) << p.x << "," << p.y << " at " << sx << "," << sy;
        drawn += inside;
      }
    }
    // Checks the expectation itself: from x = 310 only columns 310 to 319 remain, 10 of 16.
    if (p.x == 310 && p.y == 50) {
      EXPECT_EQ(drawn, 10 * 16);
    }
    if (p.x == 100 && p.y == 199) {
      EXPECT_EQ(drawn, 16);
    }
  }
}

TEST_F(image_blit, get_then_put_restores_the_screen_and_off_screen_bytes_keep_their_values) {
  // The value rises by 7 per column and by 320 * 7 modulo 256 = 192 per row, so a shift by one
  // pixel either way shows.
  for (int i = 0; i < screen_size; ++i) screen[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> before(screen, screen + screen_size);
  for (int16_t x : {-5, 100, 310}) {
    for (int16_t y : {-5, 100, 190}) {
      // 0xEE marks the bytes get_image must leave alone because their pixels lie off the screen.
      std::vector<uint8_t> saved(256, 0xEE);
      get_image(x, y, saved.data(), 16, 16);
      for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
          const bool on_screen = x + c >= 0 && x + c < 320 && y + r >= 0 && y + r < 200;
          ASSERT_EQ(saved[16 * r + c], on_screen ? pixel(x + c, y + r) : 0xEE);
        }
      }
      // The whole screen is compared, so a marker byte that slipped past the clipping to another
      // place would be noticed.
      put_image(x, y, saved.data(), 16, 16, image_opaque);
      ASSERT_TRUE(std::equal(before.begin(), before.end(), screen)) << x << "," << y;
    }
  }
}

}  // namespace
