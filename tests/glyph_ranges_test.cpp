// SPDX-License-Identifier: MIT
// Ranges of glyphs in the extended mode: chosen by Shift+click in the map or by the mark key m,
// shown in the map, and acted on whole by the glyph commands, each one undo step; and undo and
// redo that act in another glyph moving the view there. Run through glyph13-replay --extended and
// checked on the saved font and on dumps.
#include "documents.h"
#include "extended.h"
#include "replay_script.h"
#include "test_support.h"

using test::file_bytes;
using test::write_file;
namespace fs = std::filesystem;

namespace {

class glyph_ranges : public test::fresh_machine {
 protected:
  static test::replay_result run(const std::string& script) { return test::run_replay(script, "", "--extended"); }

  // The extended mode in this process on a new font big.psf of the size given (written at a save).
  static int run_on_new_font(const std::string& script, new_font_size size) {
    std::string error;
    EXPECT_TRUE(read_replay_script(script, error)) << error;
    fs::create_directory("out");
    fs::remove("big.psf");
    return run_replay_script("out", nullptr, replay_extended, "big.psf", nullptr, &size);
  }

  static std::vector<uint8_t> default_font() { return file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt"); }

  // Glyph code's 8 rows in a font file's bytes.
  static std::vector<uint8_t> rows_of(const std::vector<uint8_t>& font, int code) {
    return {font.begin() + 8 * code, font.begin() + 8 * code + 8};
  }

  // A press and release on glyph code's cell in the classic map, with the shift state given; then
  // the pointer rests below the map, where it covers no glyph.
  static std::string click_glyph(int code, int shift = 0) {
    const std::string at = std::to_string(192 + 8 * (code % 16) + 3) + " " + std::to_string(8 * (code / 16) + 3);
    return "shift " + std::to_string(shift) + "\nmouse " + at + " 1\npasses 1\nmouse " + at +
           " 0\npasses 1\nshift 0\nmouse 300 190 0\npasses 1\n";
  }

  static std::string keys(int code, int times) {
    std::string script;
    for (int i = 0; i < times; ++i) script += "key " + std::to_string(code) + "\n";
    return script;
  }

  // The ways of choosing glyphs 65 to 74: a click on 65 and a Shift+click on 74 (either Shift
  // key), or m on 65, nine steps on (or a pick of 74) and m again.
  struct choice {
    const char* name;
    std::string script;
  };
  static std::vector<choice> ways_to_choose_65_to_74() {
    return {{"Shift+click", click_glyph(65) + click_glyph(74, 2)},
            {"right Shift+click, from the end back to the start", click_glyph(74) + click_glyph(65, 1)},
            {"m, then m nine glyphs on", click_glyph(65) + "key 109\n" + keys('.', 9) + "key 109\n"},
            {"m, a pick of 74 in the map, m (as by touch)", click_glyph(65) + "key 109\n" + click_glyph(74) + "key 109\n"}};
  }

  // The saved font: glyphs 65 to 74 each as change makes them from the default's, the rest as they were.
  template <class glyph_change>
  static std::vector<uint8_t> with_65_to_74(glyph_change change) {
    std::vector<uint8_t> font = default_font();
    for (int code = 65; code <= 74; ++code) {
      for (int r = 0; r < 8; ++r) font[8 * code + r] = change(font[8 * code + r]);
    }
    return font;
  }
};

TEST_F(glyph_ranges, a_range_of_10_glyphs_inverted_is_undone_and_redone_in_one_step_each) {
  const std::vector<uint8_t> inverted = with_65_to_74([](uint8_t row) { return static_cast<uint8_t>(~row); });
  for (const choice& c : ways_to_choose_65_to_74()) {
    SCOPED_TRACE(c.name);
    write_file("fnt8x8.fnt", default_font());
    ASSERT_EQ(run(c.script + "key 73\nkey 115\n").status, 0);
    EXPECT_EQ(file_bytes("fnt8x8.fnt"), inverted) << "I inverts the whole range";
    write_file("fnt8x8.fnt", default_font());
    ASSERT_EQ(run(c.script + "key 73\nkey 26\nkey 115\n").status, 0);
    EXPECT_EQ(file_bytes("fnt8x8.fnt"), default_font()) << "one Ctrl+Z undoes it";
    ASSERT_EQ(run(c.script + "key 73\nkey 26\nkey 25\nkey 115\n").status, 0);
    EXPECT_EQ(file_bytes("fnt8x8.fnt"), inverted) << "one Ctrl+Y redoes it";
  }
}

TEST_F(glyph_ranges, the_range_is_drawn_in_the_map_until_it_is_dropped) {
  // Row 7 of the default font's letters is clear: it shows the range's colour 8, or the map's 0.
  auto row_7 = [](const std::vector<uint8_t>& raw, int code) { return raw.at(320 * (8 * (code / 16) + 7) + 192 + 8 * (code % 16)); };
  ASSERT_EQ(run(click_glyph(65) + click_glyph(74, 2) + "dump chosen\n" + click_glyph(90) + "dump dropped\nkey 109\n" +
                keys('.', 3) + "dump marking\nkey 109\nkey 109\ndump unmarked\n")
                .status,
            0);
  const std::vector<uint8_t> chosen = file_bytes("out/chosen.raw");
  for (int code : {65, 66, 70, 73}) EXPECT_EQ(row_7(chosen, code), 8) << "glyph " << code << " is in the range";
  for (int code : {64, 75, 90}) EXPECT_EQ(row_7(chosen, code), 0) << "glyph " << code << " is not";
  EXPECT_EQ(row_7(file_bytes("out/dropped.raw"), 66), 0) << "a plain click in the map drops the range";
  const std::vector<uint8_t> marking = file_bytes("out/marking.raw");
  for (int code : {90, 91, 92}) EXPECT_EQ(row_7(marking, code), 8) << "the range being marked reaches " << code;
  EXPECT_EQ(row_7(file_bytes("out/unmarked.raw"), 91), 0) << "a third m drops the range";
}

TEST_F(glyph_ranges, every_glyph_command_acts_on_the_whole_range_as_one_undo_step) {
  struct command_case {
    const char* name;
    const char* keys;
    uint8_t (*row)(uint8_t);  // what it does to each row of each glyph of the range
  };
  const command_case commands[] = {
      {"H", "key 72\n", [](uint8_t r) { return glyph13::reverse_bits(r); }},
      {"C", "key 67\n", [](uint8_t) { return uint8_t{0}; }},
      {"Ctrl+right", "key 0 116\n", [](uint8_t r) { return static_cast<uint8_t>(r << 1 | r >> 7); }},
  };
  for (const command_case& c : commands) {
    SCOPED_TRACE(c.name);
    write_file("fnt8x8.fnt", default_font());
    const std::string chosen = click_glyph(65) + click_glyph(74, 2) + c.keys;
    ASSERT_EQ(run(chosen + "key 115\n").status, 0);
    EXPECT_EQ(file_bytes("fnt8x8.fnt"), with_65_to_74(c.row));
    write_file("fnt8x8.fnt", default_font());
    ASSERT_EQ(run(chosen + "key 26\nkey 115\n").status, 0);
    EXPECT_EQ(file_bytes("fnt8x8.fnt"), default_font()) << "one undo";
  }
}

TEST_F(glyph_ranges, delete_and_insert_take_out_and_put_in_as_many_glyphs_as_the_range_holds) {
  const std::vector<uint8_t> font = default_font();
  ASSERT_EQ(run(click_glyph(65) + click_glyph(67, 2) + "key 100\nkey 115\n").status, 0);
  const std::vector<uint8_t> deleted = file_bytes("fnt8x8.fnt");
  EXPECT_EQ(rows_of(deleted, 65), rows_of(font, 68)) << "D moves down to A's code";
  EXPECT_EQ(rows_of(deleted, 252), rows_of(font, 255));
  for (int code = 253; code < 256; ++code) EXPECT_EQ(rows_of(deleted, code), std::vector<uint8_t>(8)) << code;
  write_file("fnt8x8.fnt", font);
  ASSERT_EQ(run(click_glyph(65) + click_glyph(67, 2) + "key 105\nkey 115\n").status, 0);
  const std::vector<uint8_t> inserted = file_bytes("fnt8x8.fnt");
  for (int code = 65; code < 68; ++code) EXPECT_EQ(rows_of(inserted, code), std::vector<uint8_t>(8)) << code;
  EXPECT_EQ(rows_of(inserted, 68), rows_of(font, 65)) << "A moves up three codes";
  EXPECT_EQ(rows_of(inserted, 255), rows_of(font, 252));
}

TEST_F(glyph_ranges, a_copied_range_pastes_onto_the_glyph_and_those_after_it_and_one_glyph_fills_a_range) {
  const std::vector<uint8_t> font = default_font();
  ASSERT_EQ(run(click_glyph(65) + click_glyph(67, 2) + "key 3\n" + click_glyph(97) + "key 22\nkey 115\n").status, 0);
  const std::vector<uint8_t> pasted = file_bytes("fnt8x8.fnt");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(rows_of(pasted, 97 + k), rows_of(font, 65 + k)) << "glyph " << 97 + k;
  EXPECT_EQ(rows_of(pasted, 100), rows_of(font, 100)) << "and no further";
  write_file("fnt8x8.fnt", font);
  ASSERT_EQ(run(click_glyph(65) + "key 3\n" + click_glyph(97) + click_glyph(101, 2) + "key 22\nkey 26\nkey 25\nkey 115\n").status, 0);
  const std::vector<uint8_t> filled = file_bytes("fnt8x8.fnt");
  for (int code = 97; code <= 101; ++code) EXPECT_EQ(rows_of(filled, code), rows_of(font, 65)) << "glyph " << code;
}

// In a font of 512 glyphs of 8x16 the map shows 128 a page: a range marked across three pages is
// drawn on each page it covers, inverted whole and undone in one step.
TEST_F(glyph_ranges, a_range_across_the_pages_of_a_larger_font_is_drawn_and_acted_on_whole) {
  auto run_new = [](const std::string& script) {
    EXPECT_EQ(run_on_new_font(script, {8, 16, 512}), 0);
    glyph13::font_data saved;
    std::string message;
    EXPECT_TRUE(open_font_document("big.psf", saved, message)) << message;
    close_documents();
    return saved;
  };
  // m, PgDn, PgDn, m: glyphs 0 to 256; then PgUp shows the second page.
  const std::string marked = "key 109\nkey 0 81\nkey 0 81\nkey 109\nkey 0 73\ndump page_2\n";
  const glyph13::font_data inverted = run_new(marked + "key 73\nkey 115\n");
  EXPECT_EQ(file_bytes("out/page_2.raw").at(208), 8) << "glyph 130, on the second page, is in the range";
  glyph13::glyph ink{};
  std::fill_n(ink.begin(), 16, glyph13::glyph_row{0xFF});
  for (int code : {0, 127, 128, 255, 256}) EXPECT_EQ(inverted.glyphs[code], ink) << "glyph " << code;
  EXPECT_EQ(inverted.glyphs[257], glyph13::glyph{});
  const glyph13::font_data undone = run_new(marked + "key 73\nkey 26\nkey 115\n");
  for (int code : {0, 128, 256}) EXPECT_EQ(undone.glyphs[code], glyph13::glyph{}) << "undone: glyph " << code;
}

// An undo or redo in a glyph other than the current one shows that glyph, the map's page with it:
// the picture is the one of going there.
TEST_F(glyph_ranges, an_undo_in_glyph_66_while_on_65_shows_66) {
  ASSERT_EQ(run(keys('.', 66) + "key 32\nkey 44\nkey 26\ndump undone\nkey 44\nkey 25\ndump redone\n").status, 0);
  ASSERT_EQ(run(keys('.', 66) + "dump at_66\nkey 32\ndump changed\n").status, 0);
  EXPECT_EQ(file_bytes("out/undone.raw"), file_bytes("out/at_66.raw")) << "the undo shows glyph 66";
  EXPECT_EQ(file_bytes("out/redone.raw"), file_bytes("out/changed.raw")) << "and the redo too";
}

TEST_F(glyph_ranges, an_undo_on_another_page_of_a_larger_font_turns_the_map_there) {
  ASSERT_EQ(run_on_new_font("key 0 81\nkey 32\nkey 0 71\nkey 26\ndump undone\n", {8, 8, 512}), 0);  // PgDn, space, Home, Ctrl+Z
  ASSERT_EQ(run_on_new_font("key 0 81\ndump there\n", {8, 8, 512}), 0);
  EXPECT_EQ(file_bytes("out/undone.raw"), file_bytes("out/there.raw"));
}

}  // namespace
