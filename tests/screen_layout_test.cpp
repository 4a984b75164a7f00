// SPDX-License-Identifier: MIT
// The editor's fixed screen: grid, colour map, slider panel, character map and labels.
#include "test_support.h"

using test::area_is;
using test::pixel;

namespace {

class screen_layout : public test::fresh_machine {
 protected:
  void SetUp() override {
    fresh_machine::SetUp();
    ASSERT_EQ(allocate_memory(), 1);
    ASSERT_EQ(read_font(font_file), 1);
  }
  void TearDown() override {
    free_memory();
    fresh_machine::TearDown();
  }
};

TEST_F(screen_layout, grid_cells_have_black_interiors_between_lines_of_colour_4) {
  set_screen();
  EXPECT_EQ(pixel(0, 0), 4);
  EXPECT_EQ(pixel(15, 15), 4);
  EXPECT_EQ(pixel(1, 1), 0);
  for (int k = 0; k < 8; ++k) {
    EXPECT_TRUE(area_is(16 * k, 0, 16 * k, 127, 4));
    EXPECT_TRUE(area_is(16 * k + 15, 0, 16 * k + 15, 127, 4));
    EXPECT_TRUE(area_is(0, 16 * k + 15, 127, 16 * k + 15, 4));
    for (int j = 0; j < 8; ++j) EXPECT_TRUE(area_is(16 * j + 1, 16 * k + 1, 16 * j + 14, 16 * k + 14, 0));
  }
}

TEST_F(screen_layout, colour_map_holds_every_colour_in_its_4_by_8_swatch) {
  set_screen();
  EXPECT_TRUE(area_is(124, 184, 127, 191, 255));
  EXPECT_TRUE(area_is(4, 136, 7, 143, 33));
  for (int c = 0; c < 256; ++c) {
    const int sx = 4 * (c % 32), sy = 128 + 8 * (c / 32);
    ASSERT_TRUE(area_is(sx, sy, sx + 3, sy + 7, static_cast<uint8_t>(c))) << "colour " << c;
  }
}

TEST_F(screen_layout, sliders_sit_in_frames_on_a_panel_of_colour_4) {
  set_screen();
  for (int s = 0; s < 3; ++s) {
    const int left = 137 + 16 * s, right = 145 + 16 * s;
    EXPECT_TRUE(area_is(left, 131, right, 131, 7)) << s;    // frame top
    EXPECT_TRUE(area_is(left, 196, right, 196, 7)) << s;    // frame bottom
    EXPECT_TRUE(area_is(left, 131, left, 196, 7)) << s;     // frame left
    EXPECT_TRUE(area_is(right, 131, right, 196, 7)) << s;   // frame right, on the trough's last column
    EXPECT_TRUE(area_is(left + 1, 132, left + 1, 195, 4)) << s;  // the column before the trough
    EXPECT_TRUE(area_is(left + 2, 132, right - 1, 195, 0)) << s;  // the trough
  }
  EXPECT_TRUE(area_is(128, 128, 136, 199, 4));
  EXPECT_TRUE(area_is(178, 128, 184, 199, 4));
}

TEST_F(screen_layout, the_gaps_around_the_panels_stay_black) {
  set_screen();
  EXPECT_TRUE(area_is(185, 128, 191, 199, 0));
  EXPECT_TRUE(area_is(0, 192, 7, 199, 0));
  EXPECT_TRUE(area_is(192, 176, 319, 199, 0));
}

TEST_F(screen_layout, character_map_and_labels_are_drawn_with_the_font_being_edited) {
  for (int k = 0; k < glyph_count; ++k) std::fill(font[k], font[k] + glyph_rows, 0);
  font[0][0] = 1;
  font[255][0] = 1;
  font[static_cast<uint8_t>('a')][0] = 0xFF;  // "[L]oad" has an 'a' in its fifth cell
  set_screen();
  EXPECT_EQ(pixel(192, 0), 7);    // character 0
  EXPECT_EQ(pixel(312, 120), 7);  // character 255
  EXPECT_TRUE(area_is(129 + 4 * 8, 72, 129 + 4 * 8 + 7, 72, 7));
  EXPECT_TRUE(area_is(129 + 3 * 8, 64, 129 + 3 * 8 + 7, 64, 7));  // and "[S]ave" in its fourth
}

TEST_F(screen_layout, a_blank_glyph_leaves_a_gap_in_every_label_that_uses_it) {
  set_screen();
  EXPECT_FALSE(area_is(137, 64, 144, 71, 0));  // the S of "[S]ave" in the default font
  std::fill(font[static_cast<uint8_t>('S')], font[static_cast<uint8_t>('S')] + glyph_rows, 0);
  set_screen();
  EXPECT_TRUE(area_is(137, 64, 144, 71, 0));
  EXPECT_FALSE(area_is(145, 64, 152, 71, 0));  // the ']' after it
}

}  // namespace
