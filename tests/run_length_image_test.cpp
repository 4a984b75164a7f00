// SPDX-License-Identifier: MIT
// Images stored as runs of one colour, 16 pixels to a row.
#include <random>

#include "graphics.h"
#include "test_support.h"

using test::area_is;
using test::pixel;

namespace {

// Draws images made of count and colour pairs with put_compressed and checks where each pixel
// lands. A count of 0 ends the image, and runs flow on through rows of 16 pixels. The screen
// starts as 200, a colour no image here uses, so changed counts exactly the pixels written. The
// last test compares the whole screen with a picture worked out pixel by pixel.
class run_length_image : public test::fresh_machine {
 protected:
  void SetUp() override {
    fresh_machine::SetUp();
    std::fill(screen, screen + screen_size, 200);
  }
  int changed() const { return static_cast<int>(std::count_if(screen, screen + screen_size, [](uint8_t p) { return p != 200; })); }
};

TEST_F(run_length_image, runs_fill_rows_of_16_and_carry_on_into_the_next_row) {
  // The run of 20 finishes the first row with 11 pixels and puts 9 on the next; 5 + 20 + 3 = 28 in
  // all.
  const uint8_t example[] = {5, 1, 20, 2, 3, 3, 0, 0};
  put_compressed(100, 50, example);
  EXPECT_TRUE(area_is(100, 50, 104, 50, 1));
  EXPECT_TRUE(area_is(105, 50, 115, 50, 2));
  EXPECT_TRUE(area_is(100, 51, 108, 51, 2));
  EXPECT_TRUE(area_is(109, 51, 111, 51, 3));
  EXPECT_TRUE(area_is(112, 51, 115, 51, 200));
  EXPECT_EQ(changed(), 28);
}

TEST_F(run_length_image, whole_rows_long_runs_and_colour_0) {
  // The count alone ends the image: the colour in the last pair is 9, not 0.
  const uint8_t two_rows[] = {16, 7, 16, 0, 0, 9};
  put_compressed(0, 0, two_rows);
  EXPECT_TRUE(area_is(0, 0, 15, 0, 7));
  EXPECT_TRUE(area_is(0, 1, 15, 1, 0));  // colour 0 is written, not transparent
  EXPECT_EQ(changed(), 32);
  std::fill(screen, screen + screen_size, 200);
  // 255 = 15 * 16 + 15: fifteen full rows, then one that lacks its last pixel.
  const uint8_t long_run[] = {255, 4, 0, 0};
  put_compressed(10, 10, long_run);
  EXPECT_TRUE(area_is(10, 10, 25, 24, 4));
  EXPECT_TRUE(area_is(10, 25, 24, 25, 4));
  EXPECT_EQ(pixel(25, 25), 200);
  std::fill(screen, screen + screen_size, 200);
  const uint8_t across[] = {10, 1, 10, 5, 0, 0};
  put_compressed(0, 0, across);
  EXPECT_TRUE(area_is(10, 0, 15, 0, 5));
  EXPECT_TRUE(area_is(0, 1, 3, 1, 5));
  EXPECT_EQ(pixel(4, 1), 200);
}

TEST_F(run_length_image, an_end_record_alone_draws_nothing) {
  const uint8_t empty[] = {0, 0};
  put_compressed(0, 0, empty);
  EXPECT_EQ(changed(), 0);
}

TEST_F(run_length_image, images_off_the_screen_are_cut_at_its_edges) {
  std::mt19937 random(7);
  uint8_t image[2 * 64 + 2];
  for (int trial = 0; trial < 2000; ++trial) {
    for (int i = 0; i < 64; ++i) {
      // Counts are 1 to 255, since a 0 would end the image early. Colours stay below the
      // background's 200.
      image[2 * i] = static_cast<uint8_t>(random() % 255 + 1);
      image[2 * i + 1] = static_cast<uint8_t>(random() % 200);
    }
    image[128] = image[129] = 0;
    // Odd trials take any 16-bit position; even ones stay near the screen, x from -30 to 329 and y
    // from -300 to 99, so that many images cross an edge.
    const int16_t x = static_cast<int16_t>(trial % 2 ? random() : random() % 360 - 30);
    const int16_t y = static_cast<int16_t>(trial % 2 ? random() : random() % 400 - 300);
    std::fill(screen, screen + screen_size, 200);
    put_compressed(x, y, image);
    long k = 0;  // each pixel of the image, where it lands
    std::vector<uint8_t> expected(screen_size, 200);
    for (int i = 0; i < 64; ++i) {
      for (int n = 0; n < image[2 * i]; ++n, ++k) {
        // k runs on across the runs: pixel 20 is column 4 of row 1. long keeps the sums from
        // wrapping as 16-bit ones would.
        const long sx = x + k % 16, sy = y + k / 16;
        if (sx >= 0 && sx < 320 && sy >= 0 && sy < 200) expected[320 * sy + sx] = image[2 * i + 1];
      }
    }
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), screen)) << x << "," << y;
  }
}

}  // namespace
