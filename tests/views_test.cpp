// SPDX-License-Identifier: MIT
// The views that follow the editor state: grid, map cells, sliders, status fields, cursor box,
// colour marker and character highlight.
#include "test_support.h"

using test::area_is;
using test::pixel;

namespace {

// Each test here starts with the editor's memory allocated, the default font loaded, the screen
// drawn and the state at character 0, colour 7, cell (0, 0).
class views : public test::fresh_machine {
 protected:
  void SetUp() override {
    // The base goes first: it clears the font pointer and enters the folder holding the copied
    // font, which read_font then needs. A failed ASSERT skips the test body.
    fresh_machine::SetUp();
    ASSERT_EQ(allocate_memory(), 1);
    ASSERT_EQ(read_font(font_file), 1);
    set_screen();
    current_font = 0;
    current_color = 7;
    x = y = 0;
  }
  void TearDown() override {
    // Undone in reverse: the editor's memory goes before the base leaves and deletes the folder.
    free_memory();
    fresh_machine::TearDown();
  }
};

TEST_F(views, refresh_picture_shows_the_glyph_in_the_grid_and_in_its_map_cell) {
  const uint8_t glyph[8] = {0x01, 0x80, 0, 0, 0, 0, 0, 0xFF};
  std::copy(glyph, glyph + 8, font[65]);
  // 65 is 4 * 16 + 1, so the cell's corner is x 192 + 8, y 8 * 4.
  screen[320 * 8 * 4 + 192 + 8] = 99;  // a stray pixel in character 65's cell
  refresh_picture(65, 12);
  for (int b = 0; b < 8; ++b) {
    for (int a = 0; a < 8; ++a) {
      // Bit 0 is the leftmost pixel: 0x01 lights column 0 and 0x80 column 7. Clear bits must come
      // out as 0, not be left alone.
      const uint8_t expected = (glyph[b] >> a & 1) ? 12 : 0;
      // Grid cells lie 16 apart, and only the inner 14x14 takes the colour.
      ASSERT_TRUE(area_is(16 * a + 1, 16 * b + 1, 16 * a + 14, 16 * b + 14, expected)) << a << "," << b;
      const uint8_t in_map = pixel(192 + 8 * 1 + a, 8 * 4 + b);
      ASSERT_EQ(in_map, expected) << a << "," << b;
    }
  }
  EXPECT_EQ(pixel(0, 0), 4);  // grid lines are never drawn
  EXPECT_EQ(pixel(16, 16), 4);
}

TEST_F(views, with_colour_0_the_grid_and_map_show_nothing) {
  std::fill(font[3], font[3] + 8, 0xFF);
  refresh_picture(3, 0);
  EXPECT_TRUE(area_is(1, 1, 14, 14, 0));
  refresh_char_map(0);
  EXPECT_TRUE(area_is(192, 0, 319, 127, 0));
}

TEST_F(views, refresh_char_map_repaints_every_character_opaque_in_the_colour) {
  // Pixel (319, 120) is the top right corner of character 255's cell, the last of the map.
  screen[320 * 120 + 319] = 99;
  refresh_char_map(9);
  for (int n = 0; n < 256; ++n) {
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        const uint8_t expected = (font[n][r] >> c & 1) ? 9 : 0;
        ASSERT_EQ(pixel(192 + 8 * (n % 16) + c, 8 * (n / 16) + r), expected) << n;
      }
    }
  }
}

TEST_F(views, sliders_show_bars_from_row_195_up_and_black_above) {
  struct slider_case {
    uint8_t value;
    int top;  // first row of the bar
  };
  // The top is 195 - value, but no higher than row 132: 62 gives 133, 63 gives 132, and 64 and 255
  // stay there. Value 0 still shows one row.
  for (slider_case s : {slider_case{0, 195}, {1, 194}, {62, 133}, {63, 132}, {64, 132}, {255, 132}}) {
    palette[3 * 40] = palette[3 * 40 + 1] = palette[3 * 40 + 2] = s.value;
    update_color_info(40);
    for (int k = 0; k < 3; ++k) {
      const int left = 138 + 16 * k, right = 144 + 16 * k;
      const uint8_t bar = static_cast<uint8_t>(15 + 8 * k);
      EXPECT_TRUE(area_is(left, s.top, right, 195, bar)) << int(s.value);
      // A bar at full height leaves no black rows to check.
      if (s.top > 132) {
        EXPECT_TRUE(area_is(left, 132, right, s.top - 1, 0)) << int(s.value);
      }
      EXPECT_TRUE(area_is(left - 1, 131, right + 1, 131, 7)) << int(s.value);  // the frame's top stays
      EXPECT_TRUE(area_is(left, 196, right, 196, 7));
    }
  }
}

TEST_F(views, status_fields_black_their_cells_before_the_numbers) {
  // With every pixel of every glyph set, each printed digit is a solid 8x8 square, so the painted
  // width tells the number of digits.
  for (int k = 0; k < glyph_count; ++k) std::fill(font[k], font[k] + glyph_rows, 0xFF);
  current_font = 255;
  current_color = 128;
  x = 3;
  y = 6;
  update_status();
  EXPECT_TRUE(area_is(169, 0, 192, 7, 7));  // "255" reaches x = 192, the map's first column
  // Going from three digits to one must leave the two freed squares black: x 177-192 here, and
  // 88-103 for the colour.
  current_font = 5;
  current_color = 2;
  update_status();
  EXPECT_TRUE(area_is(169, 0, 176, 7, 7));
  EXPECT_TRUE(area_is(177, 0, 192, 7, 0));
  EXPECT_TRUE(area_is(145, 8, 152, 15, 7));
  EXPECT_TRUE(area_is(185, 8, 192, 15, 7));
  EXPECT_TRUE(area_is(80, 192, 87, 199, 7));
  EXPECT_TRUE(area_is(88, 192, 103, 199, 0));
}

TEST_F(views, cursor_box_rings_the_cell_and_the_marker_outlines_the_swatch) {
  x = 7;
  y = 7;
  current_color = 40;  // swatch at x 32-35, y 136-143
  put_cursor_box_and_marker();
  // Cell 7 begins at 16 * 7 = 112, so the ring runs from 113 to 126, just inside the grid lines.
  EXPECT_TRUE(area_is(113, 113, 126, 113, 7));
  EXPECT_TRUE(area_is(113, 113, 113, 126, 7));
  EXPECT_TRUE(area_is(114, 114, 125, 125, 0));
  EXPECT_TRUE(area_is(32, 136, 35, 136, 7));
  EXPECT_TRUE(area_is(32, 143, 35, 143, 7));
  EXPECT_TRUE(area_is(32, 136, 32, 143, 7));
  EXPECT_TRUE(area_is(33, 137, 34, 142, 40));  // the inside keeps the colour
  erase_color_marker();
  EXPECT_TRUE(area_is(32, 136, 35, 143, 40));
}

TEST_F(views, highlight_shows_the_character_black_on_colour_7) {
  current_font = 17;
  // 17 is 16 + 1, so its map cell starts at x 200, y 8; character 18 is the next one, at x 208.
  std::fill(font[17], font[17] + 8, 0);
  put_highlight_background();
  put_highlight_glyph();
  EXPECT_TRUE(area_is(200, 8, 207, 15, 7));  // an empty glyph: a full square
  current_font = 18;
  std::fill(font[18], font[18] + 8, 0xFF);
  put_highlight_background();
  put_highlight_glyph();
  EXPECT_TRUE(area_is(208, 8, 215, 15, 0));  // all 64 pixels set: a black square
  // In colour 7 the full glyph is a solid square of 7, where the highlight had left it black.
  refresh_picture(18, 7);
  EXPECT_TRUE(area_is(208, 8, 215, 15, 7));  // refresh_picture removes the highlight
}

}  // namespace
