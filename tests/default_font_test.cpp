// SPDX-License-Identifier: MIT
// The default font as the build makes it: every character of code page 437 but the three blanks
// has a glyph of its own, and the box-drawing and block characters join their neighbours.
#include <array>
#include <map>
#include <set>
#include <tuple>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

using bitmap = std::array<uint8_t, 8>;

const std::vector<uint8_t>& font_bytes() {
  static const std::vector<uint8_t> bytes = test::file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt");
  return bytes;
}

bitmap glyph(int code) {
  bitmap rows;
  std::copy_n(font_bytes().begin() + 8 * code, 8, rows.begin());
  return rows;
}

bool lit(int code, int column, int row) { return font_bytes()[8 * code + row] >> column & 1; }

// What crosses one side of a cell: no line, a single line (column or row 3), a double line
// (columns or rows 2 and 4), the whole side, or its first or second half (pixels 0-3 or 4-7,
// counted left to right along the top and bottom, top to bottom along the left and right).
enum class arm { none, single, twin, whole, first_half, second_half };

bool arm_covers(arm a, int at) {
  switch (a) {
    case arm::none: return false;
    case arm::single: return at == 3;
    case arm::twin: return at == 2 || at == 4;
    case arm::whole: return true;
    case arm::first_half: return at < 4;
    case arm::second_half: return at >= 4;
  }
  return false;
}

struct joining_character {
  int code;
  arm up, down, left, right;
};

constexpr arm o = arm::none, s = arm::single, d = arm::twin;

// Every character of code page 437 that is meant to touch its neighbours, with what leaves it on
// each side.
const joining_character joining[] = {
    {179, s, s, o, o},  // │
    {180, s, s, s, o},  // ┤
    {181, s, s, d, o},  // ╡
    {182, d, d, s, o},  // ╢
    {183, o, d, s, o},  // ╖
    {184, o, s, d, o},  // ╕
    {185, d, d, d, o},  // ╣
    {186, d, d, o, o},  // ║
    {187, o, d, d, o},  // ╗
    {188, d, o, d, o},  // ╝
    {189, d, o, s, o},  // ╜
    {190, s, o, d, o},  // ╛
    {191, o, s, s, o},  // ┐
    {192, s, o, o, s},  // └
    {193, s, o, s, s},  // ┴
    {194, o, s, s, s},  // ┬
    {195, s, s, o, s},  // ├
    {196, o, o, s, s},  // ─
    {197, s, s, s, s},  // ┼
    {198, s, s, o, d},  // ╞
    {199, d, d, o, s},  // ╟
    {200, d, o, o, d},  // ╚
    {201, o, d, o, d},  // ╔
    {202, d, o, d, d},  // ╩
    {203, o, d, d, d},  // ╦
    {204, d, d, o, d},  // ╠
    {205, o, o, d, d},  // ═
    {206, d, d, d, d},  // ╬
    {207, s, o, d, d},  // ╧
    {208, d, o, s, s},  // ╨
    {209, o, s, d, d},  // ╤
    {210, o, d, s, s},  // ╥
    {211, d, o, o, s},  // ╙
    {212, s, o, o, d},  // ╘
    {213, o, s, o, d},  // ╒
    {214, o, d, o, s},  // ╓
    {215, d, d, s, s},  // ╫
    {216, s, s, d, d},  // ╪
    {217, s, o, s, o},  // ┘
    {218, o, s, o, s},  // ┌
    {219, arm::whole, arm::whole, arm::whole, arm::whole},  // █
    {220, o, arm::whole, arm::second_half, arm::second_half},  // ▄
    {221, arm::first_half, arm::first_half, arm::whole, o},  // ▌
    {222, arm::second_half, arm::second_half, o, arm::whole},  // ▐
    {223, arm::whole, o, arm::first_half, arm::first_half},  // ▀
    {244, o, s, o, o},  // ⌠, continued by ⌡ below it
    {245, s, o, o, o},  // ⌡
};

// Two cells side by side, or the first above the second: the pixel `at` along the seam and
// `from_seam` pixels away from it (1 and 2 in the first cell, -1 and -2 in the second).
bool seam_pixel(int first, int second, bool stacked, int at, int from_seam) {
  const int code = from_seam > 0 ? first : second;
  const int depth = from_seam > 0 ? 8 - from_seam : -from_seam - 1;
  return stacked ? lit(code, at, depth) : lit(code, depth, at);
}

// Every test reads glyphs of the whole file, so each first sees that it is whole.
class default_font : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(font_bytes().size(), 2048u); }
};

TEST_F(default_font, only_nul_space_and_no_break_space_are_blank) {
  for (int code = 0; code < 256; ++code) {
    const bitmap rows = glyph(code);
    const bool blank = std::all_of(rows.begin(), rows.end(), [](uint8_t row) { return row == 0; });
    EXPECT_EQ(blank, code == 0 || code == 32 || code == 255) << code;
  }
}

// Code page 437 draws one character twice over only as emptiness: NUL, space and no-break space.
TEST_F(default_font, no_two_codes_share_a_bitmap_but_those_code_page_437_draws_alike) {
  const std::set<std::vector<int>> drawn_alike = {{0, 32, 255}};
  std::map<bitmap, std::vector<int>> codes_of;
  for (int code = 0; code < 256; ++code) codes_of[glyph(code)].push_back(code);
  std::set<std::vector<int>> shared;
  for (const auto& [rows, codes] : codes_of) {
    if (codes.size() > 1) shared.insert(codes);
  }
  EXPECT_EQ(shared, drawn_alike);
}

TEST_F(default_font, each_joining_character_meets_every_edge_with_exactly_its_arms) {
  for (const joining_character& j : joining) {
    for (int at = 0; at < 8; ++at) {
      EXPECT_EQ(lit(j.code, at, 0), arm_covers(j.up, at)) << j.code << " top, column " << at;
      EXPECT_EQ(lit(j.code, at, 7), arm_covers(j.down, at)) << j.code << " bottom, column " << at;
      EXPECT_EQ(lit(j.code, 0, at), arm_covers(j.left, at)) << j.code << " left, row " << at;
      EXPECT_EQ(lit(j.code, 7, at), arm_covers(j.right, at)) << j.code << " right, row " << at;
    }
  }
}

// Every pair whose touching sides carry the same line or block is laid side by side and one above
// the other: the two pixels on each side of the seam show exactly that line, so it runs straight on
// with nothing missing and nothing extra.
TEST_F(default_font, neighbours_with_matching_arms_join_without_gap_or_overlap) {
  for (const joining_character& a : joining) {
    for (const joining_character& b : joining) {
      for (const auto& [stacked, meeting, other] : {std::tuple{false, a.right, b.left}, std::tuple{true, a.down, b.up}}) {
        if (meeting != other || meeting == arm::none) continue;
        for (int from_seam : {2, 1, -1, -2}) {
          for (int at = 0; at < 8; ++at) {
            EXPECT_EQ(seam_pixel(a.code, b.code, stacked, at, from_seam), arm_covers(meeting, at))
                << a.code << (stacked ? " above " : " left of ") << b.code << ", " << at << " along the seam, "
                << from_seam << " from it";
          }
        }
      }
    }
  }
}

// ░ ▒ ▓ repeat every 4 pixels both ways, so that a field of them shows no seam between cells,
// and they hold a quarter, half and three quarters ink.
TEST_F(default_font, shades_tile_without_a_seam_in_three_strengths) {
  const std::pair<int, int> shades[] = {{176, 16}, {177, 32}, {178, 48}};
  for (const auto& [code, ink] : shades) {
    int count = 0;
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        count += lit(code, column, row);
        EXPECT_EQ(lit(code, column, row), lit(code, (column + 4) % 8, row)) << code;
        EXPECT_EQ(lit(code, column, row), lit(code, column, (row + 4) % 8)) << code;
      }
    }
    EXPECT_EQ(count, ink) << code;
  }
}

}  // namespace
