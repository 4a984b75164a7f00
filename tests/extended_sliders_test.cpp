// SPDX-License-Identifier: MIT
// The extended mode's sliders and status fields: each slider named and its value written over it,
// the whole range 0-63 by mouse (a press on the bar's top row, a drag past either end), and x: and y:
// showing the cell under the pointer while it is on the grid, run through glyph13-replay --extended.
#include "test_support.h"

using test::file_bytes;

namespace {

constexpr int dac = 64000;  // where a dump's colour registers start

class extended_sliders : public test::fresh_machine {
 protected:
  static std::vector<uint8_t> dump_after(const std::string& moves) {
    EXPECT_EQ(test::run_replay(moves + "passes 1\ndump end\n", "", "--extended").status, 0) << moves;
    return file_bytes("out/end.raw");
  }
  // The text at (px, py) as the editor writes its labels: the default font's glyphs in colour 7 on 0.
  static bool shows(const std::vector<uint8_t>& raw, int px, int py, const std::string& text) {
    const std::vector<uint8_t> font = file_bytes("fnt8x8.fnt");
    for (size_t k = 0; k < text.size(); ++k) {
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          const bool ink = (font[8 * static_cast<uint8_t>(text[k]) + r] >> c & 1) != 0;
          if (raw.at(320 * (py + r) + px + 8 * static_cast<int>(k) + c) != (ink ? 7 : 0)) return false;
        }
      }
    }
    return true;
  }
};

TEST_F(extended_sliders, the_mouse_sets_every_value_from_0_to_63) {
  struct slide {
    std::string moves;
    int channel, value;
  };
  const slide slides[] = {
      {"mouse 138 132 1\n", 0, 63},                              // the bar's top row
      {"mouse 144 150 1\n", 0, 45},                              // its right column
      {"mouse 154 195 1\n", 1, 0},                               // its bottom row
      {"mouse 170 150 1\npasses 1\nmouse 120 20 1\n", 2, 63},    // dragged up past the bar
      {"mouse 170 150 1\npasses 1\nmouse 175 199 1\n", 2, 0},    // and down past it
      {"mouse 158 140 1\npasses 1\nmouse 158 139 1\n", 1, 56},   // every row a value
  };
  for (const slide& s : slides) {
    const std::vector<uint8_t> raw = dump_after(s.moves + "passes 1\nmouse 300 190 0\n");
    EXPECT_EQ(raw[dac + 3 * 7 + s.channel], s.value) << s.moves;
  }
}

TEST_F(extended_sliders, each_slider_is_named_and_shows_its_value) {
  const std::vector<uint8_t> raw = dump_after("mouse 138 132 1\npasses 1\nmouse 300 190 0\n");
  EXPECT_TRUE(shows(raw, 134, 112, "R"));
  EXPECT_TRUE(shows(raw, 157, 112, "G"));
  EXPECT_TRUE(shows(raw, 180, 112, "B"));
  EXPECT_TRUE(shows(raw, 130, 120, "63")) << "red, set to 63";
  EXPECT_TRUE(shows(raw, 153, 120, "42")) << "green of colour 7, a gap from red's value";
  EXPECT_TRUE(shows(raw, 176, 120, "42"));
}

TEST_F(extended_sliders, x_and_y_show_the_pointers_cell_over_the_grid_and_the_cursor_elsewhere) {
  const std::string cursor_at_3_1 = "key 0 77\nkey 0 77\nkey 0 77\nkey 0 80\n";
  const std::vector<uint8_t> over_grid = dump_after(cursor_at_3_1 + "mouse 40 90 0\n");
  EXPECT_TRUE(shows(over_grid, 145, 8, "2") && shows(over_grid, 185, 8, "5")) << "the pointer's cell";
  const std::vector<uint8_t> elsewhere = dump_after(cursor_at_3_1 + "mouse 300 190 0\n");
  EXPECT_TRUE(shows(elsewhere, 145, 8, "3") && shows(elsewhere, 185, 8, "1")) << "the cursor's cell";
}

}  // namespace
