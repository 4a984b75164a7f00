// SPDX-License-Identifier: MIT
// 16x16 sprites turned by the step tables, inside, outside or without a clip window.
#include <random>

#include "graphics.h"
#include "test_support.h"

using test::pixel;

namespace {

// Checks put_rotated against hand-made step tables, against the tables of make_rotation_tables,
// and against a slow reference walk on random input. The steps are 8.8 fixed point, so 256 is one
// sprite pixel, and they live in four global tables that the tests overwrite. SetUp fills the
// screen with 200, a value the test sprites do not contain, so a pixel that is still 200 was not
// drawn. A test that draws again and counts afresh must refill the screen first.
constexpr uint8_t index = 7;  // the table entry the tests fill by hand

class rotated_sprite : public test::fresh_machine {
 protected:
  void SetUp() override {
    fresh_machine::SetUp();
    // Byte 2 is the one put_rotated skips, so it is replaced by 3: i = 199 gives 199 % 197 = 2 and
    // becomes 3. Values end at 196, below the background's 200.
    for (int i = 0; i < 256; ++i) sprite[i] = static_cast<uint8_t>(i % 197 == 2 ? 3 : i % 197);  // no 2, none 200
    std::fill(screen, screen + screen_size, 200);
  }
  // Sets how far the sprite position moves for one screen pixel to the right and one down.
  // Negative steps are stored modulo 65536, -256 as 65280. The y steps are subtracted during the
  // walk, so a down_y of -256 moves down the sprite.
  static void steps(int right_x, int right_y, int down_x, int down_y) {
    cos_table[index] = static_cast<uint16_t>(right_x);
    sin_table[index] = static_cast<uint16_t>(right_y);
    cos_table2[index] = static_cast<uint16_t>(down_x);
    sin_table2[index] = static_cast<uint16_t>(down_y);
  }
  // Counts by difference from the background, so it is right only for a sprite without 200 and a
  // square that lies on the screen.
  int drawn_in_square(int sx, int sy) const {
    int drawn = 0;
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) drawn += pixel(sx + c, sy + r) != 200;
    }
    return drawn;
  }
  uint8_t sprite[256];
};

TEST_F(rotated_sprite, the_unturned_steps_copy_the_sprite_except_bytes_of_2) {
  steps(256, 0, 0, -256);
  sprite[17] = 2;
  // Colour 0 has to be drawn; only 2 is transparent.
  sprite[18] = 0;
  put_rotated(100, 50, sprite, rotate_anywhere, index, 0, 0, 0, 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(pixel(100 + i % 16, 50 + i / 16), i == 17 ? 200 : sprite[i]) << i;
  EXPECT_EQ(pixel(99, 50), 200);
  EXPECT_EQ(pixel(116, 50), 200);
}

TEST_F(rotated_sprite, a_quarter_turn_shows_sprite_column_r_row_16_minus_c_and_leaves_column_0) {
  // The walk starts at u = 2048 - 8 * 256 = 0 and v = 2048 + 8 * 256 = 4096, one past the last
  // sprite row, so screen column 0 stays empty. Each column then takes 256 from v: column 1 shows
  // row 15.
  steps(0, 256, 256, 0);
  put_rotated(100, 50, sprite, rotate_anywhere, index, 0, 0, 0, 0);
  for (int r = 0; r < 16; ++r) {
    ASSERT_EQ(pixel(100, 50 + r), 200);
    for (int c = 1; c < 16; ++c) ASSERT_EQ(pixel(100 + c, 50 + r), sprite[16 * (16 - c) + r]) << c << "," << r;
  }
}

TEST_F(rotated_sprite, the_square_middle_always_shows_sprite_pixel_8_8) {
  std::mt19937 random(13);
  for (int trial = 0; trial < 200; ++trial) {
    steps(random() & 0xFFFF, random() & 0xFFFF, random() & 0xFFFF, random() & 0xFFFF);
    put_rotated(60, 60, sprite, rotate_anywhere, index, 0, 0, 0, 0);
    // The start is set back by 8 steps right and 8 down from 2048,2048, so after those 16 steps
    // the position is 8,8 again whatever the steps are, also when they wrap.
    ASSERT_EQ(pixel(68, 68), sprite[16 * 8 + 8]);
  }
}

TEST_F(rotated_sprite, the_window_edges_belong_to_neither_side) {
  steps(256, 0, 0, -256);
  put_rotated(100, 50, sprite, rotate_inside, index, 100, 50, 115, 65);
  // Inside is strict on both sides: columns 101 to 114 and the matching rows, 14 each.
  EXPECT_EQ(drawn_in_square(100, 50), 14 * 14);
  EXPECT_EQ(pixel(100, 51), 200);
  EXPECT_EQ(pixel(101, 51), sprite[17]);
  std::fill(screen, screen + screen_size, 200);
  put_rotated(100, 50, sprite, rotate_inside, index, 99, 49, 116, 66);
  EXPECT_EQ(drawn_in_square(100, 50), 256);
  std::fill(screen, screen + screen_size, 200);
  put_rotated(100, 50, sprite, rotate_outside, index, 100, 50, 115, 65);
  EXPECT_EQ(drawn_in_square(100, 50), 0);
  put_rotated(100, 50, sprite, rotate_outside, index, 100, 50, 110, 60);
  // The window covers columns 100 to 110 and rows 50 to 60 with its edges, so 11 * 11 = 121 pixels
  // are held back.
  EXPECT_EQ(drawn_in_square(100, 50), 256 - 121);
  EXPECT_EQ(pixel(110, 60), 200);
  EXPECT_EQ(pixel(111, 60), sprite[16 * 10 + 11]);
}

TEST_F(rotated_sprite, no_window_ignores_the_edges_and_other_options_draw_nothing) {
  steps(256, 0, 0, -256);
  put_rotated(100, 50, sprite, 3, index, 0, 0, 319, 199);
  put_rotated(100, 50, sprite, 255, index, 0, 0, 319, 199);
  EXPECT_EQ(drawn_in_square(100, 50), 0);
  // The same window with rotate_inside would leave 14 * 14 pixels.
  put_rotated(100, 50, sprite, rotate_anywhere, index, 100, 50, 115, 65);
  EXPECT_EQ(drawn_in_square(100, 50), 256);
}

TEST_F(rotated_sprite, the_made_tables_turn_clockwise_in_256_steps) {
  make_rotation_tables();
  struct entry {
    int angle, right_x, right_y, down_x, down_y;
  };
  // Angle 64 is a quarter turn. Angle 32 is 45 degrees, where 256 * 0.7071 = 181.02 is stored as
  // 181.
  for (entry e : {entry{0, 256, 0, 0, -256}, {64, 0, 256, 256, 0}, {128, -256, 0, 0, 256}, {192, 0, -256, -256, 0},
                  {32, 181, 181, 181, -181}}) {
    // The cast to int16_t brings the sign back: 65280 reads as -256.
    EXPECT_EQ((std::vector<int>{int16_t(cos_table[e.angle]), int16_t(sin_table[e.angle]), int16_t(cos_table2[e.angle]),
                                int16_t(sin_table2[e.angle])}),
              (std::vector<int>{e.right_x, e.right_y, e.down_x, e.down_y}))
        << "angle " << e.angle;
  }
}

// The sprite walk pixel by pixel as the routine is defined, plus a screen-edge test: the routine's
// faster form must change exactly the same pixels to the same values.
void reference_rotated(int16_t scrn_x, int16_t scrn_y, const uint8_t* image, uint8_t option, uint8_t angle,
                       int16_t x_left, int16_t y_top, int16_t x_right, int16_t y_bottom) {
  const uint16_t right_x = cos_table[angle], right_y = sin_table[angle], down_x = cos_table2[angle],
                 down_y = sin_table2[angle];
  // The start that puts sprite position 8,8 at screen offset 8,8. All sums are modulo 65536, as
  // the casts keep them.
  uint16_t oy_u = static_cast<uint16_t>(2048 - 8 * right_x - 8 * down_x);
  uint16_t oy_v = static_cast<uint16_t>(2048 + 8 * right_y + 8 * down_y);
  if (option > 2) return;
  for (int r = 0; r < 16; ++r) {
    uint16_t u = oy_u, v = oy_v;
    for (int c = 0; c < 16; ++c) {
      // int sums keep a sprite near 32767 from wrapping round to the other side of the screen.
      const int sx = scrn_x + c, sy = scrn_y + r;
      const bool inside = x_left < sx && sx < x_right && y_top < sy && sy < y_bottom;
      // Not the opposite of inside: a pixel on an edge is neither.
      const bool outside = sx < x_left || sx > x_right || sy < y_top || sy > y_bottom;
      const bool allowed = option == 2 || (option == 0 && inside) || (option == 1 && outside);
      // 4096 is 16 sprite pixels. A position left of or above the sprite has wrapped to a large
      // number, so one comparison covers both ends.
      if (u < 4096 && v < 4096 && allowed && sx >= 0 && sx < 320 && sy >= 0 && sy < 200) {
        const uint8_t p = image[16 * (v >> 8) + (u >> 8)];
        if (p != 2) screen[320 * sy + sx] = p;
      }
      // The position moves on for undrawn pixels too; otherwise clipping would shift the rest of
      // the row.
      u = static_cast<uint16_t>(u + right_x);
      v = static_cast<uint16_t>(v - right_y);
    }
    oy_u = static_cast<uint16_t>(oy_u + down_x);
    oy_v = static_cast<uint16_t>(oy_v - down_y);
  }
}

TEST_F(rotated_sprite, any_arguments_change_the_pixels_the_walk_defines_and_nothing_off_the_screen) {
  std::mt19937 random(42);
  const auto coordinate = [&] { return test::walk_coordinate(random); };
  for (int trial = 0; trial < 3000; ++trial) {
    // Values 0 to 3 make about a quarter of the sprite transparent.
    for (uint8_t& b : sprite) b = static_cast<uint8_t>(random() % 4);
    const int16_t sx = coordinate(), sy = coordinate(), l = coordinate(), t = coordinate(), rr = coordinate(),
                  b = coordinate();
    const uint8_t option = static_cast<uint8_t>(random() % 4), angle = static_cast<uint8_t>(random());
    // Needed in each trial, because use_steps leaves two entries changed.
    make_rotation_tables();
    // Fills entry 7, then swaps it into the entry of the trial's angle. When the angle is 7
    // itself, the swaps change nothing.
    const auto use_steps = [&](int right_x, int right_y, int down_x, int down_y) {
      steps(right_x, right_y, down_x, down_y);
      std::swap(cos_table[angle], cos_table[index]);
      std::swap(sin_table[angle], sin_table[index]);
      std::swap(cos_table2[angle], cos_table2[index]);
      std::swap(sin_table2[angle], sin_table2[index]);
    };
    if (trial % 4 == 0) {  // any steps at all, also ones that jump over the sprite
      use_steps(random() & 0xFFFF, random() & 0xFFFF, random() & 0xFFFF, random() & 0xFFFF);
    } else if (trial % 4 == 1) {  // steps around the longest that cannot jump over it
      // a is 4094, 4095 or 4096, close to the sprite's whole width of 4096. The trials left over
      // use the made tables.
      const int a = 4095 + static_cast<int>(random() % 3) - 1;
      use_steps(a, -a, a / 2, -a / 3);
    }
    std::fill(screen, screen + screen_size, 200);
    reference_rotated(sx, sy, sprite, option, angle, l, t, rr, b);
    // The reference draws on the real screen too, so its picture is copied before the screen is
    // refilled for put_rotated.
    const std::vector<uint8_t> expected(screen, screen + screen_size);
    std::fill(screen, screen + screen_size, 200);
    put_rotated(sx, sy, sprite, option, angle, l, t, rr, b);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), screen))
        << sx << "," << sy << " option " << int(option) << " angle " << int(angle) << " window " << l << "," << t
        << "-" << rr << "," << b;
  }
}

}  // namespace
