// SPDX-License-Identifier: MIT
// Everything by mouse: each region and bound of the screen, run through glyph13-replay and
// checked on its dumps and files.
#include "test_support.h"

using test::file_bytes;
using test::write_file;
namespace fs = std::filesystem;

namespace {

constexpr int dac = 64000;  // where a dump's colour registers start

class mouse_commands : public test::fresh_machine {
 protected:
  // Holds button word buttons at (x, y) for the given passes, then parks the pointer in the text
  // area (where a press does nothing) for one pass, and dumps. setup runs first.
  std::vector<uint8_t> after_press(int px, int py, int buttons = 1, int passes = 1, const std::string& setup = "") {
    const std::string script = setup + "mouse " + std::to_string(px) + " " + std::to_string(py) + " " +
                               std::to_string(buttons) + "\npasses " + std::to_string(passes) +
                               "\nmouse 300 190\npasses 1\ndump end\n";
    EXPECT_EQ(test::run_replay(script).status, 0) << script;
    return file_bytes("out/end.raw");
  }
  std::vector<uint8_t> untouched() { return after_press(300, 190, 0); }
  static uint8_t at(const std::vector<uint8_t>& raw, int px, int py) { return raw.at(320 * py + px); }
  // The colour marker outlines swatch c, whose inside keeps colour c.
  static bool marks_color(const std::vector<uint8_t>& raw, int c) {
    const int sx = 4 * (c % 32), sy = 128 + 8 * (c / 32);
    return at(raw, sx, sy) == 7 && at(raw, sx + 3, sy + 7) == 7 && at(raw, sx + 1, sy + 1) == c;
  }
  // The grid cell of glyph column a, row b shows a set pixel (colour 7).
  static bool cell_set(const std::vector<uint8_t>& raw, int a, int b) { return at(raw, 16 * a + 7, 16 * b + 7) == 7; }
};

TEST_F(mouse_commands, the_colour_map_picks_the_swatch_under_the_pointer) {
  struct pick {
    int px, py, color;
  };
  for (pick p : {pick{127, 191, 255}, {0, 128, 0}, {4, 136, 33}, {3, 135, 0}, {64, 160, 144}}) {
    const std::vector<uint8_t> raw = after_press(p.px, p.py);
    EXPECT_TRUE(marks_color(raw, p.color)) << p.px << "," << p.py;
  }
}

TEST_F(mouse_commands, the_grid_toggles_the_pixel_under_the_pointer_and_shares_each_grid_line) {
  struct toggle {
    int px, py, a, b;
  };
  for (toggle t : {toggle{20, 20, 1, 1}, {15, 0, 0, 0}, {16, 0, 1, 0}, {127, 127, 7, 7}, {0, 112, 0, 7}}) {
    const std::vector<uint8_t> raw = after_press(t.px, t.py);
    for (int b = 0; b < 8; ++b) {
      for (int a = 0; a < 8; ++a) {
        ASSERT_EQ(cell_set(raw, a, b), a == t.a && b == t.b) << t.px << "," << t.py << ": cell " << a << "," << b;
      }
    }
  }
}

TEST_F(mouse_commands, holding_the_button_on_the_grid_toggles_once_per_pass) {
  EXPECT_FALSE(cell_set(after_press(20, 20, 1, 2), 1, 1));
  EXPECT_TRUE(cell_set(after_press(20, 20, 1, 3), 1, 1));
}

TEST_F(mouse_commands, the_character_map_picks_the_character_under_the_pointer) {
  // Character 255 of the default font is blank: its highlight is a full square of colour 7.
  const std::vector<uint8_t> raw = after_press(319, 127);
  for (int py = 120; py < 128; ++py) {
    for (int px = 312; px < 320; ++px) ASSERT_EQ(at(raw, px, py), 7);
  }
  EXPECT_EQ(at(raw, 195, 3), 0);  // character 0 is no longer highlighted
}

TEST_F(mouse_commands, sliders_set_195_minus_the_row_and_upload_at_once) {
  struct slide {
    int px, py, channel, value;  // value -1: unchanged (42)
  };
  for (slide s : {slide{138, 133, 0, 62}, {143, 195, 0, 0}, {140, 150, 0, 45}, {154, 160, 1, 35},
                  {159, 140, 1, 55}, {170, 190, 2, 5}, {175, 133, 2, 62}, {140, 132, 0, -1}, {144, 150, 0, -1},
                  {137, 150, 0, -1}, {140, 196, 0, -1}, {160, 150, 1, -1}, {176, 150, 2, -1}}) {
    const std::vector<uint8_t> raw = after_press(s.px, s.py);
    EXPECT_EQ(raw[dac + 3 * 7 + s.channel], s.value < 0 ? 42 : s.value) << s.px << "," << s.py;
  }
}

TEST_F(mouse_commands, places_without_a_command_change_nothing) {
  const std::vector<uint8_t> nothing = untouched();
  for (auto [px, py] : {std::pair{100, 195}, {0, 199}, {130, 50}, {130, 96}, {150, 120}, {185, 150},
                        {191, 63}, {146, 150}, {250, 150}, {319, 199}}) {
    EXPECT_TRUE(after_press(px, py) == nothing) << px << "," << py;
  }
  for (int buttons : {2, 4, 6}) {
    EXPECT_TRUE(after_press(20, 20, buttons) == nothing) << "buttons " << buttons;
  }
}

TEST_F(mouse_commands, the_buttons_save_load_put_and_get) {
  const std::vector<uint8_t> original_font = file_bytes("fnt8x8.fnt");
  after_press(130, 64, 1, 1, "key 32\n");  // toggle pixel (0, 0) of character 0, then [S]ave
  std::vector<uint8_t> toggled = original_font;
  toggled[0] ^= 1;
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), toggled);

  write_file("fnt8x8.fnt", original_font);
  EXPECT_FALSE(cell_set(after_press(130, 79, 1, 1, "key 32\n"), 0, 0));  // [L]oad undoes the toggle

  after_press(130, 80, 1, 1, "mouse 140 150 1\npasses 1\n");  // red of colour 7 to 45, then Put Pal
  EXPECT_EQ(file_bytes("mode13h.pal").at(21), 45);

  const std::vector<uint8_t> got = after_press(130, 95, 1, 1, "mouse 140 190 1\npasses 1\n");  // Get Pal
  EXPECT_EQ(got[dac + 21], 45);  // the file's value, not the slider's 5
}

TEST_F(mouse_commands, holding_save_tries_once_per_pass) {
  // A disk that is full after 1 KiB: every save fails, and says so, on every pass.
  const test::replay_result r = test::run_replay("mouse 130 64 1\npasses 3\n", "trap '' XFSZ; ulimit -f 1; ");
  EXPECT_EQ(r.output, "Unable to write fnt8x8.fnt.\nUnable to write fnt8x8.fnt.\nUnable to write fnt8x8.fnt.\n");
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt"));
}

TEST_F(mouse_commands, after_a_missing_palette_the_first_slider_change_uploads_the_whole_table) {
  fs::remove("mode13h.pal");
  const std::vector<uint8_t> raw = after_press(140, 150, 1, 1, "key 13\n");
  for (int i = 0; i < 768; ++i) ASSERT_EQ(raw[dac + i], i == 21 ? 45 : 0) << i;
}

// The arrow's rows 0-9, columns 0-9 (1 edge, 7 band, 0 transparent).
const char* const arrow_corner[10] = {"11", "171", "1771", "17771", "171771", "1711771", "17101771",
                                      "171001771", "1710001771", "1710011177"};

TEST_F(mouse_commands, the_cursor_is_cut_at_the_right_and_bottom_edges) {
  ASSERT_EQ(test::run_replay("mouse 310 190\npasses 1\ndump corner\nmouse 319 199\npasses 1\ndump tip\n").status, 0);
  const std::vector<uint8_t> corner = file_bytes("out/corner.raw");
  for (int r = 0; r < 10; ++r) {
    for (int c = 0; c < 10; ++c) {
      const std::string row = arrow_corner[r];
      const uint8_t arrow = c < static_cast<int>(row.size()) ? static_cast<uint8_t>(row[c] - '0') : 0;
      ASSERT_EQ(at(corner, 310 + c, 190 + r), arrow) << c << "," << r;  // the text area under it is black
    }
  }
  const std::vector<uint8_t> tip = file_bytes("out/tip.raw");
  for (int py = 176; py < 200; ++py) {
    for (int px = 192; px < 320; ++px) ASSERT_EQ(at(tip, px, py), px == 319 && py == 199 ? 1 : 0) << px << "," << py;
  }
}

}  // namespace
