// SPDX-License-Identifier: MIT
// The extended mode on fonts of every glyph size: Debian's console fonts of 8x16 (with a Unicode
// table, and of 512 glyphs) and 16x32 keep every byte but the one bit a script flips; delete keeps
// each Unicode value on its bitmap; a 5x8 BDF stays 5 wide; the screen shows the glyph's own cells,
// a paged map, and labels in the built-in font; undo, the transforms and the moves work at any
// size. Run through the replay runner in this process.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <string>

#include "documents.h"
#include "glyph13/console_font.h"
#include "replay_script.h"
#include "test_support.h"

using test::file_bytes;
using test::write_file;
namespace fs = std::filesystem;

namespace {

using bytes = std::vector<uint8_t>;

const fs::path console_fonts = "/usr/share/consolefonts";

// A console font of Debian's, unpacked into name here; false when the system has none.
bool copy_console_font(const std::string& debian_name, const std::string& name) {
  const fs::path packed = console_fonts / (debian_name + ".psf.gz");
  if (!fs::exists(packed)) return false;
  return test::run_command("gzip -dc " + packed.string() + " > " + name).status == 0;
}

// Where a PSF keeps its glyphs: the header's length, a glyph's bytes, a row's bytes.
struct psf_shape {
  size_t header, glyph, row;
};

uint32_t u32_at(const bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

psf_shape shape_of(const bytes& b) {
  if (b[0] == 0x36) return {4, b[3], 1};
  return {u32_at(b, 8), u32_at(b, 20), (u32_at(b, 28) + 7) / 8};
}

std::string repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// Keys that go to glyph code, row row and column column from the start.
std::string go_to(int code, int row, int column) {
  return repeated("key 46\n", code) + repeated("key 0 80\n", row) + repeated("key 0 77\n", column);
}

class glyph_sizes : public test::fresh_machine {
 protected:
  static int run(const std::string& script, const char* font_name) {
    std::string error;
    EXPECT_TRUE(read_replay_script(script, error)) << error;
    fs::create_directory("out");
    return run_replay_script("out", nullptr, replay_extended, font_name);
  }
  static int run_new(const std::string& script, const char* font_name, const char* size_text) {
    std::string error;
    EXPECT_TRUE(read_replay_script(script, error)) << error;
    fs::create_directory("out");
    new_font_size size{};
    EXPECT_TRUE(read_new_font_size(size_text, size)) << size_text;
    return run_replay_script("out", nullptr, replay_extended, font_name, nullptr, &size);
  }
  static uint8_t at(const bytes& raw, int px, int py) { return raw.at(320 * py + px); }
  // text is drawn at (left, top) in the built-in font, in colour 7 on whatever is under it.
  static bool drawn_in_built_in_font(const bytes& raw, int left, int top, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          const bool set = (glyph13::console_font[static_cast<uint8_t>(text[i])][r] >> c & 1) != 0;
          if (set != (at(raw, left + 8 * static_cast<int>(i) + c, top + r) == 7)) return false;
        }
      }
    }
    return true;
  }
  static glyph13::font_data read_font(const char* name) { return test::font_of_file(name); }
};

TEST_F(glyph_sizes, a_flip_past_row_8_column_8_and_glyph_255_changes_that_one_bit_of_debians_fonts) {
  struct edit {
    const char* debian_name;
    int code, row, column;
  };
  for (const edit e : {edit{"Lat15-Fixed16", 200, 12, 5}, edit{"Uni2-Terminus16", 300, 10, 6},
                       edit{"Lat15-Terminus32x16", 150, 20, 12}}) {
    if (!copy_console_font(e.debian_name, "font.psf")) GTEST_SKIP() << "no " << e.debian_name;
    const bytes original = file_bytes("font.psf");
    ASSERT_EQ(run(go_to(e.code, e.row, e.column) + "key 32\nkey 115\n", "font.psf"), 0) << e.debian_name;
    const psf_shape s = shape_of(original);
    bytes expected = original;
    expected.at(s.header + s.glyph * e.code + s.row * e.row + e.column / 8) ^= static_cast<uint8_t>(0x80 >> (e.column % 8));
    EXPECT_EQ(file_bytes("font.psf"), expected) << e.debian_name;
  }
}

// Every Unicode value of the table stays on the bitmap it stood on, but those of the deleted glyph.
TEST_F(glyph_sizes, delete_at_65_keeps_every_unicode_value_on_its_bitmap) {
  if (!copy_console_font("Lat15-Fixed16", "font.psf")) GTEST_SKIP() << "no Lat15-Fixed16";
  const glyph13::font_data before = read_font("font.psf");
  ASSERT_TRUE(before.has_unicode);
  ASSERT_EQ(run(go_to(65, 0, 0) + "key 100\nkey 115\n", "font.psf"), 0);
  const glyph13::font_data after = read_font("font.psf");
  ASSERT_EQ(after.glyphs.size(), before.glyphs.size());
  const auto code_of = [&after](const glyph13::unicode_text& u) {
    for (size_t j = 0; j < after.unicode.size(); ++j) {
      for (const glyph13::unicode_text& v : after.unicode[j]) {
        if (v == u) return static_cast<long>(j);
      }
    }
    return -1L;
  };
  for (size_t k = 0; k < before.glyphs.size(); ++k) {
    for (const glyph13::unicode_text& u : before.unicode[k]) {
      const long j = code_of(u);
      if (k == 65) {
        EXPECT_EQ(j, -1) << "a value of the deleted glyph";
      } else {
        ASSERT_GE(j, 0) << "code " << k;
        EXPECT_EQ(after.glyphs[static_cast<size_t>(j)], before.glyphs[k]) << "code " << k;
      }
    }
  }
  EXPECT_EQ(file_bytes("font.psf")[0], 0x36);  // still a PSF1
}

// A delete saved (the table moved with the glyphs, the file written whole), then undone and saved
// again: the file is the original again, its table back on its glyphs.
TEST_F(glyph_sizes, a_save_after_undoing_a_saved_delete_gives_back_the_original_file) {
  if (!copy_console_font("Lat15-Fixed16", "font.psf")) GTEST_SKIP() << "no Lat15-Fixed16";
  const bytes original = file_bytes("font.psf");
  ASSERT_EQ(run(go_to(65, 0, 0) + "key 100\nkey 115\nkey 26\nkey 115\n", "font.psf"), 0);
  EXPECT_EQ(file_bytes("font.psf"), original);
}

// A 5x8 BDF: A (65) and B (66) in boxes of the font's own size.
std::string bdf_of_5x8() {
  return "STARTFONT 2.1\n"
         "FONT -tester-five-Medium-R-Normal--8-80-75-75-C-50-ISO10646-1\n"
         "SIZE 8 75 75\n"
         "FONTBOUNDINGBOX 5 8 0 -1\n"
         "STARTPROPERTIES 2\n"
         "FONT_ASCENT 7\n"
         "FONT_DESCENT 1\n"
         "ENDPROPERTIES\n"
         "CHARS 2\n"
         "STARTCHAR A\nENCODING 65\nSWIDTH 625 0\nDWIDTH 5 0\nBBX 5 8 0 -1\nBITMAP\n"
         "20\n50\n88\nF8\n88\n88\n00\n00\nENDCHAR\n"
         "STARTCHAR B\nENCODING 66\nSWIDTH 625 0\nDWIDTH 5 0\nBBX 5 8 0 -1\nBITMAP\n"
         "F0\n88\nF0\n88\n88\nF0\n00\n00\nENDCHAR\n"
         "ENDFONT\n";
}

TEST_F(glyph_sizes, a_5x8_bdf_edited_and_saved_stays_5_wide) {
  const std::string original = bdf_of_5x8();
  write_file("five.bdf", bytes(original.begin(), original.end()));
  // Column 4, row 7 of A: the last pixel of its box.
  ASSERT_EQ(run(go_to(65, 7, 4) + "key 32\npasses 1\ndump five\nkey 115\n", "five.bdf"), 0);
  const bytes saved_bytes = file_bytes("five.bdf");
  const std::string saved(saved_bytes.begin(), saved_bytes.end());
  EXPECT_NE(saved.find("FONTBOUNDINGBOX 5 8 0 -1\n"), std::string::npos) << saved;
  for (size_t at = saved.find("BBX "); at != std::string::npos; at = saved.find("BBX ", at + 1)) {
    if (at > 0 && saved[at - 1] != '\n') continue;  // FONTBOUNDINGBOX
    EXPECT_EQ(saved.substr(at, 13), "BBX 5 8 0 -1\n") << saved;
  }
  EXPECT_NE(saved.find("F8\n88\n88\n00\n08\nENDCHAR"), std::string::npos) << saved;
  // The grid holds 5 x 8 cells of 16 pixels; right of the fifth column the grid's frame colour.
  const bytes raw = file_bytes("out/five.raw");
  EXPECT_EQ(at(raw, 4 * 16 + 8, 7 * 16 + 8), 7);  // the pixel flipped on, in the colour 7
  for (int py = 0; py < 128; ++py) {
    for (int px = 5 * 16; px < 128; ++px) ASSERT_EQ(at(raw, px, py), 4) << px << "," << py;
  }
}

// FreeType draws every glyph of the saved 5x8 BDF 5 wide, the one edited (A) and the one the save
// added (C): its advance and its bitmap are 5 pixels.
TEST_F(glyph_sizes, a_5x8_bdf_edited_and_saved_is_drawn_5_wide_by_freetype) {
  const std::string original = bdf_of_5x8();
  write_file("five.bdf", bytes(original.begin(), original.end()));
  ASSERT_EQ(run(go_to(65, 7, 4) + "key 32\n" + go_to(2, 0, 0) + "key 32\nkey 115\n", "five.bdf"), 0);
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, "five.bdf", 0, &face), 0);
  for (char32_t u : {U'A', U'B', U'C'}) {
    ASSERT_NE(FT_Get_Char_Index(face, u), 0u) << static_cast<char>(u);
    ASSERT_EQ(FT_Load_Char(face, u, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
    EXPECT_EQ(face->glyph->advance.x >> 6, 5) << static_cast<char>(u);
    EXPECT_EQ(face->glyph->bitmap.width, 5u) << static_cast<char>(u);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// B of the 5x8 BDF, picked in the map (16 glyphs of 5 a row, a pixel between them, rows of 8),
// through each transform within its own 5 columns and 8 rows.
TEST_F(glyph_sizes, the_transforms_of_a_5x8_glyph_keep_to_its_5_columns) {
  struct transform {
    const char* keys;
    const char* rows;        // the glyph's bitmap after them, as the BDF holds it
    const char* glyph = "B";  // the glyph looked at
  };
  const std::string pick_b = "mouse 205 33 1\npasses 1\nmouse 300 190\npasses 1\n";
  for (const transform t : {transform{"", "F0\n88\nF0\n88\n88\nF0\n00\n00\n"},
                            {"key 72\n", "78\n88\n78\n88\n88\n78\n00\n00\n"},
                            {"key 0 116\n", "78\nC0\n78\nC0\nC0\n78\n00\n00\n"},
                            {"key 0 115\n", "E8\n18\nE8\n18\n18\nE8\n00\n00\n"},
                            {"key 73\n", "08\n70\n08\n70\n70\n08\nF8\nF8\n"},
                            {"key 86\n", "00\n00\nF0\n88\n88\nF0\n88\nF0\n"},
                            {"key 0 141\n", "88\nF0\n88\n88\nF0\n00\n00\nF0\n"},
                            {"key 3\nkey 44\nkey 22\n", "F0\n88\nF0\n88\n88\nF0\n00\n00\n", "A"}}) {
    const std::string original = bdf_of_5x8();
    write_file("five.bdf", bytes(original.begin(), original.end()));
    ASSERT_EQ(run(pick_b + "key 32\nkey 32\n" + t.keys + "key 115\n", "five.bdf"), 0) << t.keys;
    const bytes saved_bytes = file_bytes("five.bdf");
    const std::string saved(saved_bytes.begin(), saved_bytes.end());
    const size_t b = saved.find("STARTCHAR " + std::string(t.glyph) + "\n");
    ASSERT_NE(b, std::string::npos) << saved;
    EXPECT_NE(saved.find("BITMAP\n" + std::string(t.rows) + "ENDCHAR", b), std::string::npos) << t.keys << saved;
  }
}

// At 16x32 the grid has cells of 4 pixels, the map 8 glyphs a row and 4 rows a page, and the
// labels are drawn in the built-in font however the edited font draws them.
TEST_F(glyph_sizes, a_16x32_font_shows_its_cells_a_paged_map_and_labels_in_the_built_in_font) {
  if (!copy_console_font("Lat15-Terminus32x16", "font.psf")) GTEST_SKIP() << "no Lat15-Terminus32x16";
  ASSERT_EQ(run(repeated("key 0 73\n", 1) + "key 0 79\nkey 0 73\npasses 1\ndump big\n", "font.psf"), 0);
  const bytes raw = file_bytes("out/big.raw");
  // End then Page Up: glyph 255 - 32 = 223, on the page of 192-223.
  const std::string label = "[S]ave", page = "192-223 of 256";
  EXPECT_TRUE(drawn_in_built_in_font(raw, 129, 64, label));
  EXPECT_TRUE(drawn_in_built_in_font(raw, 320 - 8 * static_cast<int>(page.size()), 136, page));
  EXPECT_TRUE(drawn_in_built_in_font(raw, 320 - 8 * 16, 128, "16x32,256 glyphs"));
  // Cell (15, 31) is 4 pixels a side with two of the grid's lines: its inside at (61-62, 125-126).
  EXPECT_NE(at(raw, 62, 126), 4);
  EXPECT_EQ(at(raw, 63, 127), 4);
  EXPECT_EQ(at(raw, 64, 10), 4);  // past the 16 columns
}

// The 8x8 extended screen over a font whose glyphs are all blank: every label, number and file
// name, and the help page, are drawn in the built-in font; the map shows the blank glyphs.
TEST_F(glyph_sizes, with_every_label_glyph_blank_the_labels_and_the_help_page_can_still_be_read) {
  write_file("fnt8x8.fnt", bytes(2048, 0));
  ASSERT_EQ(run("passes 1\ndump labels\nkey 0 59\ndump help\nkey 27\n", nullptr), 0);
  const bytes raw = file_bytes("out/labels.raw"), help = file_bytes("out/help.raw");
  EXPECT_TRUE(drawn_in_built_in_font(raw, 129, 0, "font:"));
  EXPECT_TRUE(drawn_in_built_in_font(raw, 169, 0, "0"));
  EXPECT_TRUE(drawn_in_built_in_font(raw, 129, 64, "[S]ave"));
  EXPECT_TRUE(drawn_in_built_in_font(raw, 192, 176, "fnt8x8.fnt"));  // the status line
  EXPECT_TRUE(drawn_in_built_in_font(raw, 192, 184, "mode13h.pal"));
  EXPECT_TRUE(drawn_in_built_in_font(help, 4, 4, "Keys of the extended mode"));
  EXPECT_TRUE(drawn_in_built_in_font(help, 4, 20, "arrows      move the cursor"));
  for (int py = 8; py < 128; ++py) {
    for (int px = 192; px < 320; ++px) ASSERT_EQ(at(raw, px, py), 0) << px << "," << py;
  }
}

// The classic mode draws its labels in its own font, blank or not.
TEST_F(glyph_sizes, the_classic_mode_draws_its_labels_in_the_font_it_edits) {
  write_file("fnt8x8.fnt", bytes(2048, 0));
  std::string error;
  ASSERT_TRUE(read_replay_script("passes 1\ndump classic\n", error)) << error;
  fs::create_directory("out");
  ASSERT_EQ(run_replay_script("out", nullptr, replay_classic), 0);
  const bytes raw = file_bytes("out/classic.raw");
  for (int py = 0; py < 8; ++py) {
    for (int px = 129; px < 169; ++px) ASSERT_EQ(at(raw, px, py), 0) << px << "," << py;
  }
}

// A thousand flips at 16x32 undone one by one give back the file as it was; R on a glyph that is
// not square changes nothing and says why.
TEST_F(glyph_sizes, undo_at_16x32_goes_back_a_thousand_steps_and_r_turns_only_square_glyphs) {
  if (!copy_console_font("Lat15-Terminus32x16", "font.psf")) GTEST_SKIP() << "no Lat15-Terminus32x16";
  const bytes original = file_bytes("font.psf");
  std::string script = repeated("key 0 80\nkey 0 77\nkey 32\nkey 46\n", 1000) + repeated("key 26\n", 4000);
  ASSERT_EQ(run(script + "key 82\nkey 115\n", "font.psf"), 0);
  EXPECT_EQ(file_bytes("font.psf"), original);
  EXPECT_NE(headless_printed().find("R turns square glyphs; these are 16x32"), std::string::npos) << headless_printed();
}

// Home, End, Page Up and Page Down move through all 512 glyphs; , goes round from 0 to 511.
TEST_F(glyph_sizes, the_moves_reach_every_glyph_of_512) {
  if (!copy_console_font("Uni2-Terminus16", "font.psf")) GTEST_SKIP() << "no Uni2-Terminus16";
  const bytes original = file_bytes("font.psf");
  const psf_shape s = shape_of(original);
  struct move {
    const char* keys;
    int code;
  };
  for (const move m : {move{"key 44\n", 511}, move{"key 0 79\n", 511}, move{"key 0 81\nkey 0 81\nkey 0 81\n", 384},
                       move{"key 0 79\nkey 0 73\n", 383}, move{"key 0 79\nkey 0 71\n", 0}, move{"key 0 79\nkey 46\n", 0}}) {
    write_file("font.psf", original);
    ASSERT_EQ(run(std::string(m.keys) + "key 32\nkey 115\n", "font.psf"), 0) << m.keys;
    bytes expected = original;
    expected.at(s.header + s.glyph * m.code) ^= 0x80;
    EXPECT_EQ(file_bytes("font.psf"), expected) << m.keys;
  }
}

bool replaced = false;
// The first time the editor looks at the keyboard, another program puts a 16x32 font in place of font.psf.
void put_a_16x32_font_in_place(const replay_answer&) {
  if (replaced) return;
  replaced = copy_console_font("Lat15-Terminus32x16", "font.psf");
}

// l on a file that is now 16x32: the font is taken whole at its new size, the screen and the
// history start again, and the mode says so.
TEST_F(glyph_sizes, a_load_of_a_file_whose_size_changed_takes_it_whole) {
  if (!copy_console_font("Lat15-Fixed16", "font.psf")) GTEST_SKIP() << "no Lat15-Fixed16";
  replaced = false;
  std::string error;
  ASSERT_TRUE(read_replay_script(go_to(0, 20, 12) + "key 108\nkey 32\nkey 26\nkey 26\nkey 32\nkey 115\n", error));
  fs::create_directory("out");
  ASSERT_EQ(run_replay_script("out", put_a_16x32_font_in_place, replay_extended, "font.psf"), 0);
  ASSERT_TRUE(replaced);
  EXPECT_NE(headless_printed().find("the font is now 16x32, 256 glyphs: the undo history starts again\n"),
            std::string::npos)
      << headless_printed();
  ASSERT_TRUE(copy_console_font("Lat15-Terminus32x16", "expected.psf"));
  bytes expected = file_bytes("expected.psf");
  // The cursor went round the 8x16 grid to row 4, column 4, and stays there on the 16x32 grid;
  // the undos find no step before the load.
  const psf_shape s = shape_of(expected);
  expected.at(s.header + 4 * s.row) ^= 0x08;
  EXPECT_EQ(file_bytes("font.psf"), expected);
}

// An 8x8 font of 256 glyphs that is not a .fnt: its size and count under the map, in place of
// "total file space 2048 bytes".
TEST_F(glyph_sizes, an_8x8_font_that_is_not_a_fnt_shows_its_size_under_the_map) {
  ASSERT_EQ(run_new("passes 1\ndump psf\n", "eight.psf", "8x8"), 0);
  const bytes raw = file_bytes("out/psf.raw");
  EXPECT_TRUE(drawn_in_built_in_font(raw, 320 - 8 * 15, 128, "8x8, 256 glyphs"));
  for (int px = 192; px < 320; ++px) ASSERT_EQ(at(raw, px, 136), 0) << px;  // "2048 bytes" is gone
}

void put_u32(bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> 8 * k));
}

// A PSF2 without a table: count glyphs of width x height, glyph k's rows all k's low byte.
bytes psf2_of(uint32_t count, uint32_t width, uint32_t height) {
  bytes b = {0x72, 0xB5, 0x4A, 0x86};
  const uint32_t row = (width + 7) / 8;
  for (uint32_t field : {0u, 32u, 0u, count, height * row, height, width}) put_u32(b, field);
  for (uint32_t k = 0; k < count; ++k) b.insert(b.end(), height * row, static_cast<uint8_t>(k));
  return b;
}

// A font of 600 glyphs: 0-511 are edited, the rest kept byte for byte, and the start says so.
TEST_F(glyph_sizes, a_font_of_more_than_512_glyphs_edits_the_first_512_and_keeps_the_rest) {
  const bytes original = psf2_of(600, 8, 16);
  write_file("many.psf", original);
  ASSERT_EQ(run("key 0 79\nkey 32\nkey 46\nkey 115\n", "many.psf"), 0);  // End: glyph 511
  bytes expected = original;
  expected[32 + 16 * 511] ^= 0x80;
  EXPECT_EQ(file_bytes("many.psf"), expected);
  EXPECT_NE(headless_printed().find("many.psf: 600 glyphs; glyphs 0-511 are edited, the others kept as they are\n"),
            std::string::npos)
      << headless_printed();
}

// Glyphs taller than 32 rows or wider than 16 pixels: one line naming the size and what the editor
// holds, status 1 before the graphics mode, the file as it was; no line names an option.
TEST_F(glyph_sizes, a_font_the_editor_cannot_hold_ends_the_start_with_one_line_naming_its_size) {
  struct refusal {
    bytes font;
    const char* message;
  };
  for (const refusal& f : {refusal{psf2_of(256, 8, 40), "font.psf: the glyphs are 8x40; glyph13 holds 32 rows\n"},
                           refusal{psf2_of(256, 20, 16), "font.psf: offset 28: the glyphs are 20 pixels wide; glyph13 holds 16\n"}}) {
    write_file("font.psf", f.font);
    EXPECT_EQ(run("key 32\nkey 115\n", "font.psf"), 1);
    EXPECT_EQ(headless_printed(), f.message);
    EXPECT_EQ(headless_mode_entries(), 0);
    EXPECT_EQ(file_bytes("font.psf"), f.font);
  }
}

// --new 8x16x256: a PSF1 of 8x16 with code page 437's table, written at the first save; kbd's
// psfgettable reads its table where the system has it.
TEST_F(glyph_sizes, a_new_8x16_font_is_a_psf1_with_code_page_437s_table) {
  ASSERT_EQ(run_new("key 0 80\nkey 0 80\nkey 32\nkey 115\n", "a.psf", "8x16x256"), 0);
  const bytes saved = file_bytes("a.psf");
  ASSERT_GE(saved.size(), 4u + 256 * 16);
  EXPECT_EQ((bytes{saved[0], saved[1], saved[2], saved[3]}), (bytes{0x36, 0x04, 0x02, 16}));
  EXPECT_EQ(saved[4 + 2], 0x80);
  const glyph13::font_data f = read_font("a.psf");
  EXPECT_EQ(glyph13::size_text(f), "8x16");
  EXPECT_EQ(f.glyphs.size(), 256u);
  ASSERT_TRUE(f.has_unicode);
  EXPECT_EQ(f.unicode[1], std::vector<glyph13::unicode_text>{U"\u263A"});
  if (test::run_command("command -v psfgettable").status == 0) {
    const test::replay_result table = test::run_command("psfgettable a.psf");
    EXPECT_EQ(table.status, 0);
    EXPECT_NE(table.output.find("0x001\tU+263a"), std::string::npos) << table.output;
  }
}

// Other sizes and counts are PSF2 without a table, said so; a file that is there is refused; a
// new font left without saving leaves no file.
TEST_F(glyph_sizes, a_new_font_of_another_size_is_a_psf2_and_nothing_is_written_before_a_save) {
  ASSERT_EQ(run_new("key 32\nkey 115\n", "b.psf", "12x24x300"), 0);
  const glyph13::font_data f = read_font("b.psf");
  EXPECT_EQ(glyph13::size_text(f), "12x24");
  EXPECT_EQ(f.glyphs.size(), 300u);
  EXPECT_FALSE(f.has_unicode);
  EXPECT_EQ(file_bytes("b.psf")[0], 0x72);
  EXPECT_NE(headless_printed().find("b.psf: 300 glyphs, with no Unicode table\n"), std::string::npos);
  const bytes before = file_bytes("b.psf");
  EXPECT_EQ(run_new("key 32\nkey 115\n", "b.psf", "8x8"), 1);
  EXPECT_EQ(headless_printed(), "b.psf: the file is there already; --new makes a file that is not\n");
  EXPECT_EQ(file_bytes("b.psf"), before);
  ASSERT_EQ(run_new("key 32\n", "c.bdf", "5x7"), 0);  // ESC, then n: leave without saving
  EXPECT_FALSE(fs::exists("c.bdf"));
  for (const char* size : {"0x8", "17x8", "8x33", "8x8x513", "8x8x0", "8", "8x8x", "x8"}) {
    new_font_size s{};
    EXPECT_FALSE(read_new_font_size(size, s)) << size;
  }
}

}  // namespace
