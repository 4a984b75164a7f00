// SPDX-License-Identifier: MIT
// The guides of the extended mode's grid: the baseline, cap height and x-height read from a BDF's
// and a yaff's properties and drawn between the grid's rows, set by F3, F4 and F5 at the cursor's
// row, and saved with the font, the file changing only in those properties' lines.
#include <fstream>

#include "test_support.h"

using test::file_bytes;
using test::write_file;

namespace {

// Colour numbers expected in the dumped picture: one for each guide, and frame_color for a grid
// line that carries no guide.
constexpr int baseline_color = 14, cap_color = 11, x_height_color = 10, frame_color = 4;

const std::string bdf_head =
    "STARTFONT 2.1\n"
    "FONT -tester-guides-Medium-R-Normal--8-80-75-75-C-80-ISO10646-1\n"
    "SIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 -1\n";
const std::string bdf_glyphs =
    "CHARS 1\n"
    "STARTCHAR H\n"
    "ENCODING 72\n"
    "BBX 6 6 1 0\n"
    "BITMAP\n"
    "84\n84\nFC\n84\n84\n84\n"
    "ENDCHAR\n"
    "ENDFONT\n";
const std::string bdf_with_guides = bdf_head +
                                    "STARTPROPERTIES 5\n"
                                    "COPYRIGHT \"kept as it is\"\n"
                                    "FONT_ASCENT 7\n"
                                    "FONT_DESCENT 1\n"
                                    "CAP_HEIGHT 6\n"
                                    "X_HEIGHT 4\n"
                                    "ENDPROPERTIES\n" +
                                    bdf_glyphs;

// Each test runs the replay program on a font file and a script of keys, then checks the picture
// it dumped, the font file it left or the text it printed.
class guides : public test::fresh_machine {
 protected:
  // glyph13-replay --extended on the script and the font file given by name.
  static test::replay_result run(const std::string& script, const std::string& font) {
    // The stream is a temporary, closed at the end of this statement, so the script is written out
    // before the command reads it.
    std::ofstream("script.txt") << script;
    return test::run_command(std::string("exec ") + GLYPH13_REPLAY + " --extended script.txt " + font + " --out out");
  }
  static void put_text(const char* name, const std::string& text) { write_file(name, std::vector<uint8_t>(text.begin(), text.end())); }
  static std::string text_of(const char* name) {
    const std::vector<uint8_t> bytes = file_bytes(name);
    return std::string(bytes.begin(), bytes.end());
  }
  // The colour of the line between the grid's rows line - 1 and line (of 16 pixels each).
  static int line_color(const std::vector<uint8_t>& raw, int line) { return raw.at(320 * (16 * line) + 40); }
  // The moves are relative: row is reached only from row 0, and a second call in the same script
  // goes on from where the first ended.
  static std::string cursor_to_row(int row) {
    std::string keys;
    for (int r = 0; r < row; ++r) keys += "key 0 80\n";
    return keys;
  }
};

TEST_F(guides, a_bdfs_guides_are_drawn_between_the_grids_rows) {
  put_text("font.bdf", bdf_with_guides);
  ASSERT_EQ(run("passes 1\ndump end\n", "font.bdf").status, 0);
  const std::vector<uint8_t> raw = file_bytes("out/end.raw");
  EXPECT_EQ(line_color(raw, 7), baseline_color) << "FONT_ASCENT 7: under row 6";
  EXPECT_EQ(line_color(raw, 1), cap_color) << "CAP_HEIGHT 6 over it";
  EXPECT_EQ(line_color(raw, 3), x_height_color) << "X_HEIGHT 4";
  for (int line : {2, 4, 5, 6}) EXPECT_EQ(line_color(raw, line), frame_color) << line;
}

TEST_F(guides, f4_and_f5_set_a_bdfs_heights_and_the_save_changes_only_their_lines) {
  put_text("font.bdf", bdf_with_guides);
  // The second cursor_to_row(2) goes from row 2 to row 4, so F4 sets 7 - 2 = 5 and F5 sets 7 - 4 =
  // 3. Code 115 is s, the save.
  ASSERT_EQ(run(cursor_to_row(2) + "key 0 62\n" + cursor_to_row(2) + "key 0 63\npasses 1\ndump end\nkey 115\n", "font.bdf").status, 0);
  std::string expected = bdf_with_guides;
  // Only the digits differ, so every other byte of the file must come through the save as it was.
  expected.replace(expected.find("CAP_HEIGHT 6"), 12, "CAP_HEIGHT 5");
  expected.replace(expected.find("X_HEIGHT 4"), 10, "X_HEIGHT 3");
  EXPECT_EQ(text_of("font.bdf"), expected);
  const std::vector<uint8_t> raw = file_bytes("out/end.raw");
  EXPECT_EQ(line_color(raw, 2), cap_color);
  EXPECT_EQ(line_color(raw, 4), x_height_color);
}

TEST_F(guides, heights_a_bdf_lacks_are_added_to_its_properties) {
  const std::string plain = bdf_head + "STARTPROPERTIES 2\nFONT_ASCENT 7\nFONT_DESCENT 1\nENDPROPERTIES\n" + bdf_glyphs;
  put_text("font.bdf", plain);
  // F4 at row 1 gives 7 - 1 = 6; two rows further down, at row 3, F5 gives 7 - 3 = 4.
  ASSERT_EQ(run(cursor_to_row(1) + "key 0 62\n" + cursor_to_row(2) + "key 0 63\nkey 115\n", "font.bdf").status, 0);
  // The new lines follow the existing properties, and the count after STARTPROPERTIES must grow
  // with them, from 2 to 4.
  EXPECT_EQ(text_of("font.bdf"),
            bdf_head + "STARTPROPERTIES 4\nFONT_ASCENT 7\nFONT_DESCENT 1\nCAP_HEIGHT 6\nX_HEIGHT 4\nENDPROPERTIES\n" + bdf_glyphs);
}

TEST_F(guides, a_bdfs_baseline_stays_and_a_height_must_lie_above_the_baseline) {
  put_text("font.bdf", bdf_with_guides);
  // F4 at row 7 would give a height of 7 - 7 = 0. Both keys are refused with a message, and the
  // save after them must leave the file unchanged.
  const test::replay_result r = run("key 0 61\n" + cursor_to_row(7) + "key 0 62\nkey 115\n", "font.bdf");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("FONT_ASCENT stays"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("the cap height lies above the baseline"), std::string::npos) << r.output;
  EXPECT_EQ(text_of("font.bdf"), bdf_with_guides);
}

TEST_F(guides, a_yaff_takes_all_three_and_shows_them_when_read_again) {
  ASSERT_EQ(test::run_command(std::string(GLYPH13_CONVERT) + " fnt8x8.fnt font.yaff").status, 0);
  // The baseline under row 5, the cap height over row 2, the x-height over row 4.
  ASSERT_EQ(run(cursor_to_row(5) + "key 0 61\nkey 0 72\nkey 0 72\nkey 0 72\nkey 0 62\nkey 0 80\nkey 0 80\nkey 0 63\nkey 115\n",
                "font.yaff")
                .status,
            0);
  const std::string saved = text_of("font.yaff");
  EXPECT_NE(saved.find("shift-up: -2\ncap-height: 4\nx-height: 2\n"), std::string::npos) << saved.substr(0, 300);
  // This run presses no key, so its guides can come only from the saved file.
  ASSERT_EQ(run("passes 1\ndump end\n", "font.yaff").status, 0);
  const std::vector<uint8_t> raw = file_bytes("out/end.raw");
  EXPECT_EQ(line_color(raw, 6), baseline_color);
  EXPECT_EQ(line_color(raw, 2), cap_color);
  EXPECT_EQ(line_color(raw, 4), x_height_color);
}

TEST_F(guides, a_font_without_them_has_none_until_a_key_sets_one) {
  ASSERT_EQ(run(cursor_to_row(3) + "key 0 61\npasses 1\ndump end\n", "fnt8x8.fnt").status, 0);
  const std::vector<uint8_t> raw = file_bytes("out/end.raw");
  for (int line = 0; line < 8; ++line) EXPECT_EQ(line_color(raw, line), line == 4 ? baseline_color : frame_color) << line;
}

}  // namespace
