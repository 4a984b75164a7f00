// SPDX-License-Identifier: MIT
// A designer's task in the extended mode, counted in input events: redraw A, make its lower case
// and a bold variant of it, and save, with the drawing tools, the clipboard and paste over.
#include <array>
#include <sstream>

#include "test_support.h"

using test::file_bytes;

namespace {

using glyph_picture = std::array<std::string, 8>;  // rows top first, '#' a set pixel

glyph_picture picture_of_glyph(const std::vector<uint8_t>& font, int code) {
  glyph_picture picture;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) picture[r] += (font.at(8 * code + r) >> c & 1) != 0 ? '#' : '.';
  }
  return picture;
}

std::string at_cell(int column, int row) { return std::to_string(16 * column + 8) + " " + std::to_string(16 * row + 8); }
std::string at_map_glyph(int code) { return std::to_string(196 + 8 * (code % 16)) + " " + std::to_string(4 + 8 * (code / 16)); }

// A click, or a drag from one cell to another with the shift keys held (and let go after).
std::string click_map(int code) { return "mouse " + at_map_glyph(code) + " 1\npasses 1\nmouse " + at_map_glyph(code) + " 0\npasses 1\n"; }
std::string drag(int shift, int buttons, int c0, int r0, int c1, int r1) {
  return "shift " + std::to_string(shift) + "\nmouse " + at_cell(c0, r0) + " " + std::to_string(buttons) +
         "\npasses 1\nmouse " + at_cell(c1, r1) + " " + std::to_string(buttons) + "\npasses 1\nmouse " + at_cell(c1, r1) +
         " 0\npasses 1\nshift 0\n";
}

// The input events of a script: each key, each press of a button, each shift key held.
int input_events(const std::string& script) {
  std::istringstream lines(script);
  int events = 0, buttons_before = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string verb;
    words >> verb;
    if (verb == "key") ++events;
    if (verb == "shift") {
      int state = 0;
      words >> state;
      events += __builtin_popcount(static_cast<unsigned>(state));
    }
    if (verb == "mouse") {
      int px = 0, py = 0, buttons = 0;
      words >> px >> py >> buttons;
      if (buttons != 0 && buttons_before == 0) ++events;
      buttons_before = buttons;
    }
  }
  return events;
}

constexpr int shift = 2, ctrl = 4;
constexpr int left = 1, right = 2;

class designer_task : public test::fresh_machine {};

TEST_F(designer_task, a_letter_its_lower_case_and_a_bold_variant_take_under_30_input_events) {
  const std::string script =
      // A: picked, cleared, a rectangle's outline, the bar, the bottom's middle cleared.
      click_map('A') + "key 67\n" + drag(ctrl, left, 1, 1, 6, 7) + drag(shift, left, 1, 4, 6, 4) +
      drag(shift, right, 2, 7, 5, 7) +
      // a: picked, cleared, a rectangle's outline for the bowl, the top, the stem.
      click_map('a') + "key 67\n" + drag(ctrl, left, 1, 4, 6, 7) + drag(shift, left, 1, 2, 5, 2) +
      drag(shift, left, 6, 3, 6, 7) +
      // Bold A at 193: A copied, pasted there, shifted right, pasted over; then saved.
      click_map('A') + "key 3\n" + click_map(193) + "key 22\nkey 0 116\nkey 15\nkey 115\n";
  EXPECT_LE(input_events(script), 30);
  ASSERT_EQ(test::run_replay(script, "", "--extended").status, 0);
  const std::vector<uint8_t> font = file_bytes("fnt8x8.fnt");
  EXPECT_EQ(picture_of_glyph(font, 'A'),
            glyph_picture({"........", ".######.", ".#....#.", ".#....#.", ".######.", ".#....#.", ".#....#.", ".#....#."}));
  EXPECT_EQ(picture_of_glyph(font, 'a'),
            glyph_picture({"........", "........", ".#####..", "......#.", ".######.", ".#....#.", ".#....#.", ".######."}));
  EXPECT_EQ(picture_of_glyph(font, 193),
            glyph_picture({"........", ".#######", ".##...##", ".##...##", ".#######", ".##...##", ".##...##", ".##...##"}));
}

}  // namespace
