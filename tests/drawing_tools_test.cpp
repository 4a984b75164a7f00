// SPDX-License-Identifier: MIT
// The extended mode's drawing tools: the cells of a line, a rectangle and a fill on a glyph, the
// tool the shift keys choose, and each tool drawn by mouse through glyph13-replay --extended as one
// undo step, the right button drawing paper.
#include <array>

#include "drawing_tools.h"
#include "platform/platform.h"
#include "test_support.h"

using test::file_bytes;
using test::write_file;

namespace {

using glyph_picture = std::array<std::string, 8>;  // rows top first, '#' a set pixel

// Starts from a glyph with no cell set and sets one for each '#'. The picture is indexed row
// first, while a cell is given as {column, row}.
glyph13::glyph glyph_of(const glyph_picture& picture) {
  glyph13::glyph g{};
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      if (picture[r][c] == '#') put_cell(g, {c, r}, true);
    }
  }
  return g;
}

// The inverse of glyph_of, so a failed comparison prints rows of '#' and '.' instead of bytes.
glyph_picture picture_of(const glyph13::glyph& g) {
  glyph_picture picture;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) picture[r] += cell_is_set(g, {c, r}) ? '#' : '.';
  }
  return picture;
}

const glyph_picture blank = {"........", "........", "........", "........", "........", "........", "........", "........"};
const glyph_picture full = {"########", "########", "########", "########", "########", "########", "########", "########"};
// The outline spans columns 1 to 5 and rows 1 to 4, leaving a hole of 3 by 2 cells. The direct
// tests and the mouse tests share these pictures.
const glyph_picture box = {"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........", "........", "........"};
const glyph_picture filled_box = {"........", ".#####..", ".#####..", ".#####..", ".#####..", "........", "........", "........"};

TEST(drawing_tools, the_shift_keys_choose_the_tool) {
  // The combined states fix the precedence: Alt wins over Ctrl and Shift, and Ctrl with Shift
  // gives the filled rectangle, not a line.
  const std::pair<uint8_t, drawing_tool> cases[] = {
      {0, drawing_tool::stroke},
      {shift_left_held, drawing_tool::line},
      {shift_right_held, drawing_tool::line},
      {ctrl_held, drawing_tool::outline_rectangle},
      {ctrl_held | shift_left_held, drawing_tool::filled_rectangle},
      {alt_held, drawing_tool::fill},
      {alt_held | ctrl_held | shift_left_held, drawing_tool::fill},
      {0x40, drawing_tool::stroke},  // Caps Lock is no tool
  };
  // The state is widened to int because a uint8_t would print as a character.
  for (auto [state, tool] : cases) EXPECT_EQ(tool_for_shift_state(state), tool) << int{state};
}

TEST(drawing_tools, a_line_goes_from_cell_to_cell_with_no_staircase) {
  struct line_case {
    glyph_cell a, b;
    glyph_picture drawn;
  };
  const line_case cases[] = {
      {{0, 0}, {7, 7}, {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
      {{0, 0}, {7, 3}, {"##......", "..##....", "....##..", "......##", "........", "........", "........", "........"}},
      {{6, 1}, {1, 1}, {"........", ".######.", "........", "........", "........", "........", "........", "........"}},
      {{2, 2}, {2, 2}, {"........", "........", "..#.....", "........", "........", "........", "........", "........"}},
  };
  for (const line_case& l : cases) {
    glyph13::glyph g{};
    draw_line(g, l.a, l.b, true);
    EXPECT_EQ(picture_of(g), l.drawn) << l.a.column << "," << l.a.row << " to " << l.b.column << "," << l.b.row;
    // One cell for each step along the longer axis, plus the start: (0, 0) to (7, 3) has max(7, 3)
    // + 1 = 8 cells, and a line from a cell to itself has 1. A cell listed twice or an extra
    // corner cell would break the count.
    EXPECT_EQ(line_cells(l.a, l.b).size(), static_cast<size_t>(std::max(std::abs(l.b.column - l.a.column), std::abs(l.b.row - l.a.row)) + 1));
  }
}

TEST(drawing_tools, a_fill_takes_the_cells_joined_by_edges_within_the_glyph) {
  glyph13::glyph g = glyph_of(box);
  // The start (3, 2) is in the hole, so the fill must stop at the outline from within.
  flood_fill(g, 8, 8, {3, 2}, true);
  EXPECT_EQ(picture_of(g), filled_box);
  g = glyph_of(box);
  flood_fill(g, 8, 8, {1, 1}, false);  // the outline's cells are one region
  EXPECT_EQ(picture_of(g), blank);
  g = glyph_of({"#.......", ".#......", "..#.....", "........", "........", "........", "........", "........"});
  // From (2, 0) the fill reaches (1, 0) and (2, 1). The unset cells below the diagonal touch these
  // only at corners and stay clear, and column 3 stays clear because the limit is 3.
  flood_fill(g, 3, 3, {2, 0}, true);  // corners do not join; the glyph's 3x3 is all it may fill
  EXPECT_EQ(picture_of(g), glyph_picture({"###.....", ".##.....", "..#.....", "........", "........", "........", "........", "........"}));
}

// ---- By mouse ----

class drawing_by_mouse : public test::fresh_machine {
 protected:
  // Replaces the first eight bytes of the font file and keeps the other glyphs. It must run before
  // the replay, which reads the font from that file.
  static void put_glyph_0(const glyph_picture& picture) {
    std::vector<uint8_t> bytes = file_bytes("fnt8x8.fnt");
    const glyph13::glyph g = glyph_of(picture);
    for (int r = 0; r < 8; ++r) bytes[r] = static_cast<uint8_t>(g[r]);
    write_file("fnt8x8.fnt", bytes);
  }
  // Glyph 0 as the grid shows it: a cell is set when its inside is in colour 7.
  static glyph_picture grid_of(const std::vector<uint8_t>& raw) {
    glyph_picture picture;
    for (int r = 0; r < 8; ++r) {
      // Samples one pixel inside each 16x16 cell of a picture 320 bytes wide: column 1, row 2 is
      // read at (23, 39), byte 320 * 39 + 23 = 12503.
      for (int c = 0; c < 8; ++c) picture[r] += raw.at(320 * (16 * r + 7) + 16 * c + 7) == 7 ? '#' : '.';
    }
    return picture;
  }
  // Aims at the middle of a cell, so {1, 2} becomes pixel (24, 40).
  static std::string mouse_on(glyph_cell c, int buttons) {
    return "mouse " + std::to_string(16 * c.column + 8) + " " + std::to_string(16 * c.row + 8) + " " + std::to_string(buttons) + "\n";
  }
};

TEST_F(drawing_by_mouse, each_tool_draws_from_press_to_release_as_one_undo_step) {
  struct drawing {
    const char* what;
    // The shift value is a sum of key bits: 1 and 2 are the two Shift keys, 4 is Ctrl and 8 is
    // Alt, so 6 is Ctrl with Shift. Button 1 draws ink and button 2 paper.
    int shift, buttons;
    std::vector<glyph_cell> path;  // the pointer's cells, a pass each, the press on the first
    glyph_picture before, after;
  };
  // Several paths pass through cells that must not count. The line by way of (3, 7) must equal the
  // direct one from (0, 0) to (7, 3), and the fill pressed at (3, 2) must not spread outside the
  // box when dragged to (7, 7). The stroke, by contrast, must join its points: from (4, 2) to (6,
  // 5) it also clears (5, 3) and (5, 4).
  const drawing drawings[] = {
      {"a right-button stroke clears the cells it crosses", 0, 2, {{1, 2}, {4, 2}, {6, 5}}, full,
       {"########", "########", "#....###", "#####.##", "#####.##", "######.#", "########", "########"}},
      {"Shift: a line from the press, none left where the pointer passed", 2, 1, {{0, 0}, {3, 7}, {7, 3}}, blank,
       {"##......", "..##....", "....##..", "......##", "........", "........", "........", "........"}},
      {"Shift with the right button: a line of paper", 1, 2, {{0, 0}, {7, 7}}, full,
       {".#######", "#.######", "##.#####", "###.####", "####.###", "#####.##", "######.#", "#######."}},
      {"Ctrl: a rectangle's outline", 4, 1, {{1, 1}, {7, 7}, {5, 4}}, blank, box},
      {"Ctrl+Shift: a filled rectangle, corners either way", 6, 1, {{5, 4}, {0, 0}, {1, 1}}, blank, filled_box},
      {"Alt: a fill of the area clicked", 8, 1, {{3, 2}, {7, 7}}, box, filled_box},
      {"Alt with the right button: a fill of paper", 8, 2, {{1, 1}}, box, blank},
  };
  for (const drawing& d : drawings) {
    // Each drawing starts from its own picture, whatever the one before it left.
    put_glyph_0(d.before);
    std::string script = "shift " + std::to_string(d.shift) + "\n";
    for (glyph_cell c : d.path) script += mouse_on(c, d.buttons) + "passes 1\n";
    // The button is released off the grid, so the shape has to end at the last cell of the path.
    // The keys are let go only after the pass that sees the release, so the tool stays chosen for
    // the whole drag.
    script += "mouse 300 190 0\npasses 1\nshift 0\nkey 0 77\ndump drawn\nkey 26\ndump undone\nkey 25\ndump redone\n";
    // Stops the test on a failed run, since every drawing uses the same dump names and the checks
    // could otherwise read the previous drawing's pictures.
    ASSERT_EQ(test::run_replay(script, "", "--extended").status, 0) << d.what;
    EXPECT_EQ(grid_of(file_bytes("out/drawn.raw")), d.after) << d.what;
    EXPECT_EQ(grid_of(file_bytes("out/undone.raw")), d.before) << d.what << ": one Ctrl+Z undoes it";
    EXPECT_EQ(grid_of(file_bytes("out/redone.raw")), d.after) << d.what << ": one Ctrl+Y redoes it";
  }
}

TEST_F(drawing_by_mouse, a_shape_dragged_past_the_grid_ends_on_its_edge) {
  put_glyph_0(blank);
  // The grid covers 8 * 16 = 128 pixels each way, so pixel (200, 180) would be column 12, row 11.
  // Both are held to 7, which gives an outline from (5, 5) to (7, 7) with only (6, 6) left clear.
  const std::string script = "shift 4\n" + mouse_on({5, 5}, 1) + "passes 1\nmouse 200 180 1\npasses 1\nmouse 300 190 0\npasses 1\nkey 0 77\ndump drawn\n";
  ASSERT_EQ(test::run_replay(script, "", "--extended").status, 0);
  EXPECT_EQ(grid_of(file_bytes("out/drawn.raw")),
            glyph_picture({"........", "........", "........", "........", "........", ".....###", ".....#.#", ".....###"}));
}

}  // namespace
