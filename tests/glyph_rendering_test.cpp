// SPDX-License-Identifier: MIT
// Drawing glyphs, strings and decimal numbers into the screen in the three drawing modes.
#include <random>
#include <string>

#include "test_support.h"

using test::area_is;
using test::pixel;

namespace {

// Checks the glyph, string and number routines by writing bit rows into the shared font, drawing,
// and reading the shared screen back. The early tests set one or a few glyph rows and count or
// probe pixels, so they rely on the font and the screen starting as zeros. Later ones compare the
// routines with a slow per-pixel reference on random calls, then pin hand-counted cases at the
// edges. Memory has to be allocated before the font or the screen is touched.
class glyph_rendering : public test::fresh_machine {
 protected:
  // The base fixture is set up first and torn down last. A failed allocation ends the set-up here,
  // before the video mode is set.
  void SetUp() override {
    fresh_machine::SetUp();
    ASSERT_EQ(allocate_memory(), 1);
    gfxlib::_setvideomode(gfxlib::graphics_mode);
  }
  void TearDown() override {
    free_memory();
    fresh_machine::TearDown();
  }
  // Counts pixels that are not 0, so it equals the pixels painted only when the screen was cleared
  // to 0 first and the colour is not 0.
  int changed_pixels() const {
    int count = 0;
    for (int i = 0; i < screen_size; ++i) count += screen[i] != 0;
    return count;
  }
};

TEST_F(glyph_rendering, bit_0_of_row_0_is_the_top_left_pixel_and_bit_7_of_row_7_the_bottom_right) {
  font[65][0] = 1;
  put_font(40, 20, 65, 9, option_transparent);
  EXPECT_EQ(pixel(40, 20), 9);
  EXPECT_EQ(changed_pixels(), 1);
  // Without this clearing the first glyph's pixel would still be counted and the second count
  // would be 2.
  std::fill(screen, screen + screen_size, 0);
  font[66][7] = 128;
  put_font(40, 20, 66, 9, option_transparent);
  EXPECT_EQ(pixel(47, 27), 9);
  EXPECT_EQ(changed_pixels(), 1);
}

TEST_F(glyph_rendering, diagonal_rows_draw_from_top_left_to_bottom_right) {
  for (int r = 0; r < 8; ++r) font[1][r] = static_cast<uint8_t>(1 << r);
  put_font(0, 0, 1, 9, option_transparent);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(pixel(r, r), 9);
  EXPECT_EQ(changed_pixels(), 8);
}

TEST_F(glyph_rendering, each_option_treats_set_and_clear_pixels_as_its_mode_says) {
  struct mode_case {
    uint8_t option;
    uint8_t set_pixel, clear_pixel;  // what a set and a clear glyph pixel show over colour 5
  };
  // One set pixel is enough: the other seven of its row stand for the clear ones.
  font[2][0] = 1;  // only (0, 0) set
  for (mode_case m : {mode_case{option_inverse, 5, 9}, {option_transparent, 9, 5}, {option_opaque, 9, 0},
                      {2, 5, 5}, {4, 5, 5}, {255, 5, 5}}) {
    // Colour 5 tells a kept pixel (5) from a blacked one (0). Options 2, 4 and 255 are none of the
    // three modes and must leave the cell at 5.
    std::fill(screen, screen + screen_size, 5);
    put_font(100, 100, 2, 9, m.option);
    EXPECT_EQ(pixel(100, 100), m.set_pixel) << "option " << int(m.option);
    EXPECT_TRUE(area_is(101, 100, 107, 107, m.clear_pixel)) << "option " << int(m.option);
    EXPECT_EQ(pixel(99, 100), 5);
    EXPECT_EQ(pixel(108, 100), 5);
  }
}

// Transparent paints the set bits and inverse the clear ones, so together they cover all 64 pixels
// whatever the pattern.
TEST_F(glyph_rendering, transparent_then_inverse_in_one_colour_fills_the_cell) {
  font[3][2] = 0x5A;
  put_font(8, 8, 3, 12, option_transparent);
  put_font(8, 8, 3, 12, option_inverse);
  EXPECT_TRUE(area_is(8, 8, 15, 15, 12));
}

TEST_F(glyph_rendering, opaque_in_colour_0_or_of_a_blank_glyph_blacks_the_whole_cell) {
  std::fill(screen, screen + screen_size, 5);
  for (int r = 0; r < 8; ++r) font[4][r] = 0xFF;
  put_font(0, 0, 4, 0, option_opaque);
  EXPECT_TRUE(area_is(0, 0, 7, 7, 0));
  put_font(16, 0, 5, 9, option_opaque);  // glyph 5 is blank
  EXPECT_TRUE(area_is(16, 0, 23, 7, 0));
}

// 312 + 7 = 319 and 192 + 7 = 199, the last column and row. The count of 64 shows that nothing
// landed elsewhere.
TEST_F(glyph_rendering, the_bottom_right_cell_fills_the_screen_corner_exactly) {
  for (int r = 0; r < 8; ++r) font[6][r] = 0xFF;
  put_font(312, 192, 6, 9, option_transparent);
  EXPECT_TRUE(area_is(312, 192, 319, 199, 9));
  EXPECT_EQ(changed_pixels(), 64);
}

// B's mark is bit 7, at 18 + 7 = 25, right beside glyph 200's at 26, so a wrong cell width would
// show. Code 200 is negative where char is signed, and must still select glyph 200.
TEST_F(glyph_rendering, strings_put_cells_8_pixels_apart_and_high_codes_draw_their_glyphs) {
  font[static_cast<uint8_t>('A')][0] = 1;
  font[static_cast<uint8_t>('B')][0] = 128;
  font[200][0] = 1;
  put_string(10, 0, "AB\xC8", 9, option_transparent);
  EXPECT_EQ(pixel(10, 0), 9);   // A in columns 10-17
  EXPECT_EQ(pixel(25, 0), 9);   // B in columns 18-25
  EXPECT_EQ(pixel(26, 0), 9);   // glyph 200 in columns 26-33
  EXPECT_EQ(changed_pixels(), 3);
  put_string(10, 50, "", 9, option_opaque);
  EXPECT_EQ(changed_pixels(), 3);
}

TEST_F(glyph_rendering, numbers_draw_a_minus_and_digits_without_leading_zeros) {
  // The count of painted pixels is then the count of characters: -32768 gives 6, a minus and five
  // digits. Its positive value does not fit in an int16_t.
  for (int k = 0; k < glyph_count; ++k) font[k][0] = 1;  // every cell drawn marks its top-left pixel
  struct number_case {
    int16_t number;
    int cells;
  };
  for (number_case n : {number_case{-5, 2}, {0, 1}, {7, 1}, {255, 3}, {-32768, 6}, {32767, 5}}) {
    std::fill(screen, screen + screen_size, 0);
    put_number_i(0, 0, n.number, 9, option_transparent);
    EXPECT_EQ(changed_pixels(), n.cells) << n.number;
  }
  // Row 1 tells the characters apart: bit 1 of the minus lands at x = 1, bit 2 of the 5 at 8 + 2 =
  // 10.
  font[static_cast<uint8_t>('-')][1] = 2;
  font[static_cast<uint8_t>('5')][1] = 4;
  std::fill(screen, screen + screen_size, 0);
  put_number_i(0, 0, -5, 9, option_transparent);
  EXPECT_EQ(pixel(1, 1), 9);   // "-" first
  EXPECT_EQ(pixel(10, 1), 9);  // then "5"
}

// The glyph routines pixel by pixel as they are defined, with a test of every pixel against the
// screen's edges: the faster forms must change exactly the same pixels to the same values.
void reference_glyph(int x, int y, uint8_t code, uint8_t color, uint8_t option) {
  if (option != option_inverse && option != option_transparent && option != option_opaque) return;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      // The sums are ints, so x = 32767 gives 32768 for the next column instead of wrapping to a
      // negative one.
      const int sx = x + c, sy = y + r;
      if (sx < 0 || sx >= 320 || sy < 0 || sy >= 200) continue;
      const bool set = (font[code][r] >> c & 1) != 0;
      uint8_t& p = screen[320 * sy + sx];
      if (option == option_inverse && !set) p = color;
      if (option == option_transparent && set) p = color;
      if (option == option_opaque) p = set ? color : 0;
    }
  }
}

void reference_string(int x, int y, const std::string& text, uint8_t color, uint8_t option) {
  for (size_t i = 0; i < text.size(); ++i) reference_glyph(x + 8 * static_cast<int>(i), y, static_cast<uint8_t>(text[i]), color, option);
}

// The screen filled with a pattern of many colours, so that kept, painted and blacked pixels differ.
void fill_pattern(int seed) {
  // Values run from 1 to 251, never 0, so a pixel blacked by the opaque mode always differs from
  // the pattern.
  for (int i = 0; i < screen_size; ++i) screen[i] = static_cast<uint8_t>((31 * i + 17 * seed) % 251 + 1);
}

TEST_F(glyph_rendering, calls_at_the_screen_edges_and_beyond_change_only_the_pixels_on_the_screen) {
  // The fixed seed makes a failing trial repeatable.
  std::mt19937 random(5);
  for (int k = 0; k < glyph_count; ++k) {
    for (int r = 0; r < 8; ++r) font[k][r] = static_cast<uint8_t>(random());
  }
  const auto coordinate = [&] { return test::walk_coordinate(random); };
  for (int trial = 0; trial < 3000; ++trial) {
    // Every fifth trial puts x in 290 to 329, across the right edge; the trial after it puts y in
    // 188 to 207, across the bottom one.
    const int16_t x = trial % 5 == 0 ? static_cast<int16_t>(random() % 40 + 290) : coordinate();
    const int16_t y = trial % 5 == 1 ? static_cast<int16_t>(random() % 20 + 188) : coordinate();
    const uint8_t color = static_cast<uint8_t>(random()), option = static_cast<uint8_t>(random() % 5);
    // Up to 45 characters make 360 pixels, wider than the screen; the length may also be 0. Codes
    // start at 1 because a 0 would end the C string early, while the reference draws the whole
    // text.
    std::string text(random() % 46, ' ');
    for (char& c : text) c = static_cast<char>(random() % 255 + 1);
    const int16_t number = static_cast<int16_t>(random());
    for (int routine = 0; routine < 3; ++routine) {
      fill_pattern(trial);
      const std::vector<uint8_t> before(screen, screen + screen_size);
      if (routine == 0) reference_glyph(x, y, static_cast<uint8_t>(text.empty() ? 'A' : text[0]), color, option);
      if (routine == 1) reference_string(x, y, text, color, option);
      if (routine == 2) reference_string(x, y, std::to_string(number), color, option);
      const std::vector<uint8_t> expected(screen, screen + screen_size);
      // The routine under test has to start from the same pixels as the reference did.
      std::copy(before.begin(), before.end(), screen);
      if (routine == 0) put_font(x, y, static_cast<uint8_t>(text.empty() ? 'A' : text[0]), color, option);
      if (routine == 1) put_string(x, y, text.c_str(), color, option);
      if (routine == 2) put_number_i(x, y, number, color, option);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), screen))
          << "routine " << routine << " at " << x << "," << y << " option " << int(option) << " length " << text.size();
    }
  }
}

// The calls that once wrote outside the picture or wrapped into the next row.
TEST_F(glyph_rendering, cells_cut_by_an_edge_draw_their_visible_part_only) {
  // With every glyph solid, the pixels painted equal the visible area.
  for (int k = 0; k < glyph_count; ++k) std::fill(font[k], font[k] + 8, 0xFF);
  struct edge_case {
    int16_t x, y;
    const char* text;
    int pixels;  // how many pixels the call paints
  };
  // Kept in a variable because the table below holds only a pointer to its characters.
  const std::string forty_one(41, 'A');
  // At x = -12 "ABC" covers columns -12 to 11, of which 12 show. At x = 280 the six cells of
  // "-32768" need 48 columns and 40 are left. Of the 41 cells, 40 fill the row and the last starts
  // at 320, off the screen.
  for (edge_case e : {edge_case{0, 193, "A", 8 * 7}, {0, -1, "A", 8 * 7}, {-32768, -32768, "A", 0},
                      {316, 10, "A", 4 * 8}, {-3, 10, "A", 5 * 8}, {0, 192, forty_one.c_str(), 320 * 8},
                      {280, 192, "-32768", 40 * 8}, {32767, 32767, "AB", 0}, {-12, 0, "ABC", 12 * 8}}) {
    std::fill(screen, screen + screen_size, 0);
    if (std::strlen(e.text) == 1) {
      put_font(e.x, e.y, 'A', 9, option_transparent);
    } else {
      put_string(e.x, e.y, e.text, 9, option_transparent);
    }
    EXPECT_EQ(changed_pixels(), e.pixels) << e.x << "," << e.y << " " << e.text;
  }
  std::fill(screen, screen + screen_size, 0);
  // The same text as in the table, now through the number routine, must be cut at the same column.
  put_number_i(280, 192, -32768, 9, option_transparent);
  EXPECT_TRUE(area_is(280, 192, 319, 199, 9));
  EXPECT_EQ(changed_pixels(), 40 * 8);
}

}  // namespace
