// SPDX-License-Identifier: MIT
// Filled and outlined boxes written straight into the screen.
#include <random>

#include "graphics.h"
#include "test_support.h"

using test::area_is;
using test::pixel;

namespace {

// Checks box against a screen filled with 200, a value no test draws with, so that changed()
// counts the pixels written. Fixed cases pin the edges: a filled box leaves out column x2, an
// outline includes it. Seeded random trials then compare outlines with the graphics library's
// rectangle, and boxes beyond the edges with a rule worked out for each pixel.
class boxes : public test::fresh_machine {
 protected:
  void SetUp() override {
    fresh_machine::SetUp();
    std::fill(screen, screen + screen_size, 200);
  }
  int changed() const { return static_cast<int>(std::count_if(screen, screen + screen_size, [](uint8_t p) { return p != 200; })); }
};

TEST_F(boxes, a_filled_box_covers_rows_y1_to_y2_and_columns_x1_to_x2_minus_1) {
  box(box_filled, 10, 20, 14, 22, 5);
  EXPECT_TRUE(area_is(10, 20, 13, 22, 5));
  EXPECT_EQ(changed(), 12);
  // x2 is 320, one past the last column, so the fill reaches column 319.
  box(box_filled, 0, 150, 320, 199, 1);
  EXPECT_TRUE(area_is(0, 150, 319, 199, 1));
  EXPECT_EQ(changed(), 12 + 320 * 50);
}

TEST_F(boxes, filled_boxes_of_no_width_or_reversed_rows_draw_nothing_and_one_row_draws_one) {
  box(box_filled, 10, 20, 10, 30, 5);
  box(box_filled, 10, 30, 20, 20, 5);
  EXPECT_EQ(changed(), 0);
  box(box_filled, 10, 20, 20, 20, 5);
  EXPECT_EQ(changed(), 10);
}

TEST_F(boxes, an_outline_frames_columns_x1_to_x2_and_rows_y1_to_y2) {
  box(box_outline, 10, 20, 14, 25, 5);
  EXPECT_TRUE(area_is(10, 20, 14, 20, 5));
  EXPECT_TRUE(area_is(10, 25, 14, 25, 5));
  EXPECT_TRUE(area_is(10, 21, 10, 24, 5));
  EXPECT_TRUE(area_is(14, 21, 14, 24, 5));
  // The corners count with the two rows of 5, which leaves rows 21 to 24 for each side.
  EXPECT_EQ(changed(), 5 + 5 + 4 + 4);
  std::fill(screen, screen + screen_size, 200);
  box(box_outline, 10, 20, 14, 21, 5);  // no side pixels between the two rows
  EXPECT_EQ(changed(), 10);
}

TEST_F(boxes, the_outline_is_the_graphics_library_border_rectangle) {
  std::mt19937 random(3);
  for (int trial = 0; trial < 200; ++trial) {
    int16_t x1 = static_cast<int16_t>(random() % 320), x2 = static_cast<int16_t>(random() % 320);
    int16_t y1 = static_cast<int16_t>(random() % 200), y2 = static_cast<int16_t>(random() % 200);
    // Put in order because an outline with x1 beyond x2 draws nothing.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    std::fill(screen, screen + screen_size, 200);
    gfxlib::_setcolor(9);
    gfxlib::_rectangle(gfxlib::border_only, x1, y1, x2, y2);
    // Copied before the refill, since both drawings go to the same screen.
    const std::vector<uint8_t> expected(screen, screen + screen_size);
    std::fill(screen, screen + screen_size, 200);
    box(box_outline, x1, y1, x2, y2, 9);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), screen)) << x1 << "," << y1 << "-" << x2 << "," << y2;
  }
}

TEST_F(boxes, other_options_and_x1_beyond_x2_draw_nothing) {
  for (uint8_t option : {0, 1, 4, 255}) box(option, 10, 20, 14, 25, 5);
  box(box_filled, 20, 20, 10, 25, 5);
  box(box_outline, 20, 20, 10, 25, 5);
  EXPECT_EQ(changed(), 0);
}

TEST_F(boxes, boxes_off_the_screen_are_cut_at_its_edges) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 3000; ++trial) {
    // Odd trials take the whole int16_t range; even ones stay from -40 to 359, where the unsigned
    // subtraction wraps and the cast brings back the negative value.
    const auto coordinate = [&]() { return static_cast<int16_t>(trial % 2 ? random() : random() % 400 - 40); };
    const int16_t x1 = coordinate(), y1 = coordinate(), x2 = coordinate(), y2 = coordinate();
    const uint8_t option = trial % 3 ? box_filled : box_outline;
    std::fill(screen, screen + screen_size, 200);
    box(option, x1, y1, x2, y2, 9);
    for (int sy = 0; sy < 200; ++sy) {
      for (int sx = 0; sx < 320; ++sx) {
        bool in = false;
        if (x1 <= x2 && option == box_filled) in = sx >= x1 && sx < x2 && sy >= y1 && sy <= y2;
        // With y1 below y2 on the screen, both rows are still expected but no sides, as no sy lies
        // between them; a filled box then expects nothing.
        if (x1 <= x2 && option == box_outline) {
          in = ((sy == y1 || sy == y2) && sx >= x1 && sx <= x2) || ((sx == x1 || sx == x2) && sy > y1 && sy < y2);
        }
        ASSERT_EQ(pixel(sx, sy), in ? 9 : 200) << x1 << "," << y1 << "-" << x2 << "," << y2 << " at " << sx << "," << sy;
      }
    }
  }
}

}  // namespace
