// SPDX-License-Identifier: MIT
// The display services the editor draws with: the graphics mode, rectangles, the colour registers,
// the retrace bit, and console text shown on the picture.
#include "platform/vga_palette.h"
#include "test_support.h"
#include "text.h"

using namespace gfxlib;
using test::area_is;
using test::pixel;

namespace {

// Adds nothing to test::fresh_machine; the name groups the tests. Each test that draws enters the
// graphics mode itself.
class display : public test::fresh_machine {};

TEST_F(display, entering_the_mode_clears_the_picture_and_loads_the_default_colours) {
  // A pixel is dirtied first, so the all-zero picture below proves that the mode call cleared it.
  screen[1234] = 9;
  _setvideomode(graphics_mode);
  EXPECT_TRUE(area_is(0, 0, 319, 199, 0));
  EXPECT_TRUE(headless_graphics_mode());
  struct entry {
    int index, r, g, b;
  };
  // Text colours, the grey ramp, the first hue ring, and the black tail.
  for (entry e : {entry{0, 0, 0, 0}, {1, 0, 0, 42}, {4, 42, 0, 0}, {6, 42, 21, 0}, {7, 42, 42, 42},
                  {15, 63, 63, 63}, {16, 0, 0, 0}, {23, 24, 24, 24}, {31, 63, 63, 63}, {32, 0, 0, 63},
                  {36, 63, 0, 63}, {40, 63, 0, 0}, {44, 63, 63, 0}, {48, 0, 63, 0}, {52, 0, 63, 63},
                  {104, 0, 0, 28}, {176, 0, 0, 16}, {247, 11, 12, 16}, {248, 0, 0, 0}, {255, 0, 0, 0}}) {
    // The colour registers lie as three bytes each, red, green, blue: entry 36 starts at byte 108.
    const uint8_t* dac = headless_dac() + 3 * e.index;
    EXPECT_EQ((std::vector<int>{dac[0], dac[1], dac[2]}), (std::vector<int>{e.r, e.g, e.b})) << "entry " << e.index;
  }
  _setvideomode(default_mode);
  EXPECT_FALSE(headless_graphics_mode());
}

TEST_F(display, filled_rectangle_covers_both_corners_in_either_order) {
  _setvideomode(graphics_mode);
  _setcolor(5);
  // The first corner is the bottom right one, so the call has to order x (20, 10) and y (30, 25)
  // itself. The four pixels checked after it lie one step beyond each side.
  _rectangle(fill_interior, 20, 30, 10, 25);
  EXPECT_TRUE(area_is(10, 25, 20, 30, 5));
  EXPECT_EQ(pixel(9, 25), 0);
  EXPECT_EQ(pixel(21, 30), 0);
  EXPECT_EQ(pixel(10, 24), 0);
  EXPECT_EQ(pixel(10, 31), 0);
  _setcolor(6);
  _rectangle(fill_interior, 50, 195, 52, 195);  // one row
  EXPECT_TRUE(area_is(50, 195, 52, 195, 6));
  EXPECT_EQ(pixel(50, 194), 0);
  EXPECT_EQ(pixel(50, 196), 0);
}

TEST_F(display, border_rectangle_draws_only_the_outline) {
  _setvideomode(graphics_mode);
  _setcolor(7);
  _rectangle(border_only, 1, 1, 14, 14);
  EXPECT_TRUE(area_is(1, 1, 14, 1, 7));
  EXPECT_TRUE(area_is(1, 14, 14, 14, 7));
  EXPECT_TRUE(area_is(1, 1, 1, 14, 7));
  EXPECT_TRUE(area_is(14, 1, 14, 14, 7));
  EXPECT_TRUE(area_is(2, 2, 13, 13, 0));
}

TEST_F(display, rectangles_clip_at_the_screen_edges_and_unknown_controls_draw_nothing) {
  _setvideomode(graphics_mode);
  _setcolor(9);
  // Both corners lie outside, so the fill has to stop at x 0 to 319 and y 0 to 199.
  _rectangle(fill_interior, -5, -5, 400, 300);
  EXPECT_TRUE(area_is(0, 0, 319, 199, 9));
  _setcolor(3);
  // Clipping must drop these sides, not move them: corners clamped to the screen would leave a
  // frame in colour 3 over the 9s.
  _rectangle(border_only, -10, -10, 330, 210);  // outline wholly off the screen
  _rectangle(1, 0, 0, 319, 199);
  _rectangle(4, 0, 0, 319, 199);
  EXPECT_TRUE(area_is(0, 0, 319, 199, 9));
}

TEST_F(display, colour_registers_keep_the_low_six_bits) {
  // 64 has only bit 6 set and becomes 0; 200 is 128 + 64 + 8 and becomes 8.
  const uint8_t rgb[6] = {63, 64, 200, 1, 2, 3};
  video_bios_set_dac_block(10, 2, rgb);
  const uint8_t* dac = headless_dac();
  // Register 10 starts at byte 30, and two registers end before byte 36. The block counts as one
  // upload, not one for each register.
  EXPECT_EQ((std::vector<int>(dac + 30, dac + 36)), (std::vector<int>{63, 0, 8, 1, 2, 3}));
  EXPECT_EQ(headless_dac_uploads(), 1);
}

TEST_F(display, retrace_bit_flips_on_every_read_and_other_ports_float) {
  // The starting state is not assumed: only the change between reads matters, so an extra read of
  // this port in between would upset the comparisons.
  const uint8_t first = inp(input_status_port) & vertical_retrace_bit;
  EXPECT_NE(inp(input_status_port) & vertical_retrace_bit, first);
  EXPECT_EQ(inp(input_status_port) & vertical_retrace_bit, first);
  EXPECT_EQ(inp(0x60), 0xFF);
}

TEST_F(display, console_text_goes_to_standard_output_and_onto_the_picture) {
  console_printf("before the mode\n");
  EXPECT_TRUE(area_is(0, 0, 319, 199, 0));
  _setvideomode(graphics_mode);
  console_printf("|\n|");  // a line end moves to the next text row
  EXPECT_EQ(headless_printed(), "before the mode\n|\n|");
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      // Bit 0 of a font row is the leftmost pixel, and console text is drawn in colour 15.
      const uint8_t expected = (console_font[static_cast<uint8_t>('|')][r] >> c & 1) ? 15 : 0;
      EXPECT_EQ(pixel(c, r), expected);
      // The second bar stands at x 0 again, so the line end also returns to the first column.
      EXPECT_EQ(pixel(c, 8 + r), expected);
    }
  }
  EXPECT_TRUE(area_is(8, 0, 319, 15, 0));
}

TEST_F(display, text_position_moves_console_text_and_the_last_row_scrolls) {
  _setvideomode(graphics_mode);
  screen[0] = 77;
  // Row comes first, then column, both counted from 1: row 25, column 40 is the cell at x 312, y
  // 192.
  _settextposition(25, 40);
  console_printf("|");  // the last cell; the console moves on to a new row and scrolls
  const int cell_x = 39 * 8, cell_y = 24 * 8;
  // The bar was drawn at y 192 to 199, and the scroll leaves it at 184 to 191.
  EXPECT_FALSE(area_is(cell_x, cell_y - 8, cell_x + 7, cell_y - 1, 0));  // moved up one text row
  EXPECT_TRUE(area_is(0, 192, 319, 199, 0));
  EXPECT_EQ(pixel(0, 0), 0);  // the top row scrolled away
}

TEST_F(display, print_writes_at_a_text_column_and_row_without_a_line_end) {
  _setvideomode(graphics_mode);
  // Here the column comes before the row, the opposite of _settextposition.
  print("||", 3, 2);  // column 3, row 2: the cells at x 16 and 24, y 8
  print("|", 1, 1);
  EXPECT_EQ(headless_printed(), "|||");
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const uint8_t expected = (console_font[static_cast<uint8_t>('|')][r] >> c & 1) ? 15 : 0;
      ASSERT_EQ(pixel(16 + c, 8 + r), expected);
      ASSERT_EQ(pixel(24 + c, 8 + r), expected);
      ASSERT_EQ(pixel(c, r), expected);
    }
  }
  EXPECT_TRUE(area_is(8, 0, 319, 7, 0));
  EXPECT_TRUE(area_is(32, 8, 319, 15, 0));
}

}  // namespace
