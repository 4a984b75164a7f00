// SPDX-License-Identifier: MIT
// glyph13 --extended --size N FONT: a font of several bitmap strikes, or a scalable one, opens at
// N pixels with the very glyphs glyph13-convert --size N reads, and a load reads it at N again.
// Without --size such a font, a size it lacks, or a --size that is no size ends the start with
// the converter's own line before the window opens; --size where nothing is read at a size is
// refused in one line.
#include <algorithm>

#include "debian_packages.h"
#include "replay_script.h"
#include "test_support.h"

using test::file_bytes;
namespace fs = std::filesystem;

namespace {

using test_packages::fonts_dejavu_core;
using test_packages::terminus_otb;
using test_packages::xfonts_utils;

class font_pixel_size : public test::fresh_machine {
 protected:
  // The extended mode run here on the script, font_name read at pixel_size.
  static int run(const std::string& script, const char* font_name, long pixel_size) {
    std::string error;
    EXPECT_TRUE(read_replay_script(script, error)) << error;
    fs::create_directory("out");
    return run_replay_script("out", nullptr, replay_extended, font_name, nullptr, nullptr, pixel_size);
  }
  // glyph13 itself, with no display to open.
  static test::replay_result run_editor(const std::string& arguments) {
    return test::run_command("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(GLYPH13_EDITOR) + " " + arguments);
  }
  static test::replay_result convert(const std::string& arguments) {
    return test::run_command(std::string(GLYPH13_CONVERT) + " " + arguments);
  }
  // The files of the current folder, to see that a refused start writes none.
  static std::vector<std::string> folder_files() {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(".")) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The right of the picture above the status line: the character map, the size and page lines and
// the preview line, drawn in the glyphs (the grid's guides follow the file's format, the status
// line its name and the reading's notes).
std::vector<uint8_t> glyphs_shown(const std::string& dump) {
  const std::vector<uint8_t> raw = file_bytes(dump);
  EXPECT_EQ(raw.size(), 64000u + 768u) << dump;
  std::vector<uint8_t> shown;
  for (size_t row = 0; row < 176 && raw.size() >= 64000; ++row) {
    shown.insert(shown.end(), raw.begin() + 320 * row + 128, raw.begin() + 320 * (row + 1));
  }
  return shown;
}

TEST_F(font_pixel_size, a_font_opened_at_a_size_has_the_glyphs_the_converter_reads_at_that_size) {
  SKIP_UNLESS_INSTALLED(terminus_otb, fonts_dejavu_core);
  struct sized_font {
    const char* file;
    long pixels;
  };
  for (sized_font s : {sized_font{terminus_otb.file_or_program, 16},
                       {terminus_otb.file_or_program, 32},  // 16x32, the largest glyphs the editor holds
                       {fonts_dejavu_core.file_or_program, 16}}) {  // outlines drawn in monochrome
    const std::string size = std::to_string(s.pixels);
    SCOPED_TRACE(std::string(s.file) + " at " + size);
    ASSERT_EQ(convert(std::string(s.file) + " expected.yaff --size " + size).status, 0);
    const glyph13::font_data expected = test::font_of_file("expected.yaff");
    glyph13::font_data read;
    std::string message;
    ASSERT_TRUE(open_font_document(s.file, read, message, s.pixels)) << message;
    close_documents();
    EXPECT_EQ(read.width, expected.width);
    EXPECT_EQ(read.height, expected.height);
    EXPECT_TRUE(read.glyphs == expected.glyphs);
    // The command line passes the size on: the screen shows the glyphs as it shows the yaff's.
    std::ofstream("script.txt") << "passes 1\ndump shown\n";
    const std::string replay = std::string(GLYPH13_REPLAY) + " --extended script.txt ";
    ASSERT_EQ(test::run_command(replay + s.file + " --size " + size + " --out by_size").status, 0);
    ASSERT_EQ(test::run_command(replay + "expected.yaff --out by_yaff").status, 0);
    EXPECT_TRUE(glyphs_shown("by_size/shown.raw") == glyphs_shown("by_yaff/shown.raw"));
  }
}

TEST_F(font_pixel_size, a_load_reads_the_font_again_at_its_size) {
  SKIP_UNLESS_INSTALLED(terminus_otb);
  ASSERT_EQ(run("key 108\npasses 1\n", terminus_otb.file_or_program, 16), 0);  // l
  EXPECT_EQ(headless_printed().find("pass --size N"), std::string::npos) << headless_printed();
  EXPECT_EQ(std::count(headless_printed().begin(), headless_printed().end(), '\n'), 4) << "the two notes, twice";
}

// Each refused start is the converter's line for the same file and options, from glyph13 itself
// (unprefixed, as it says every file it cannot read, status 1) or for its own arguments (status 2).
TEST_F(font_pixel_size, a_start_without_a_size_the_font_has_is_refused_in_the_converters_words) {
  SKIP_UNLESS_INSTALLED(terminus_otb, fonts_dejavu_core);
  fs::copy_file(terminus_otb.file_or_program, "t.otb");
  fs::copy_file(fonts_dejavu_core.file_or_program, "d.ttf");
  struct refusal {
    const char* editor_arguments;
    const char* convert_arguments;
    int status;
  };
  for (refusal r : {refusal{"--extended t.otb", "t.otb out.psf", 1},
                    {"--extended --size 13 t.otb", "t.otb out.psf --size 13", 1},
                    {"--extended d.ttf mode13h.pal", "d.ttf out.psf", 1},
                    {"--extended --size 0 d.ttf", "d.ttf out.psf --size 0", 2},
                    {"--extended d.ttf --size 999", "d.ttf out.psf --size 999", 2},
                    {"--extended --size x d.ttf", "d.ttf out.psf --size x", 2},
                    {"--extended d.ttf --size", "d.ttf out.psf --size", 2}}) {
    SCOPED_TRACE(r.editor_arguments);
    const test::replay_result converter = convert(r.convert_arguments);
    ASSERT_EQ(converter.status, 1);
    const std::vector<std::string> before = folder_files();
    const test::replay_result editor = run_editor(r.editor_arguments);
    const std::string prefix = r.status == 1 ? "" : "glyph13: ";
    EXPECT_EQ(editor.status, r.status);
    EXPECT_EQ(editor.output, prefix + converter.output.substr(std::string("glyph13-convert: ").size()));
    EXPECT_EQ(folder_files(), before);
  }
  EXPECT_NE(run_editor("--extended t.otb").output.find(": bitmap strikes of 12, 14, 16, "), std::string::npos);
  EXPECT_NE(run_editor("--extended t.otb").output.find(" pixels, one to be chosen: pass --size N\n"), std::string::npos);
  EXPECT_NE(run_editor("--extended d.ttf").output.find(": a scalable font, read at a pixel size: pass --size N\n"),
            std::string::npos);
}

TEST_F(font_pixel_size, a_size_where_no_font_is_read_at_a_size_is_one_line) {
  struct refusal {
    const char* arguments;
    int status;
    const char* line;
  };
  for (refusal r : {refusal{"--size 16", 2, "glyph13: --size N goes with --extended FONT: the classic editor reads only fnt8x8.fnt\n"},
                    {"--help --size 16", 2, "glyph13: --size N goes with --extended FONT: the classic editor reads only fnt8x8.fnt\n"},
                    {"--extended --new 8x16 new.psf --size 16", 2,
                     "glyph13: --size N reads a font file at a pixel size; --new makes one of WxH\n"},
                    {"--extended --size 16", 2, "glyph13: --size N reads the FONT named after --extended at that pixel size\n"},
                    {"--extended --size 16 fnt8x8.fnt", 1, "--size means nothing for fnt8x8.fnt (fnt)\n"}}) {
    const test::replay_result editor = run_editor(r.arguments);
    EXPECT_EQ(editor.status, r.status) << r.arguments;
    EXPECT_EQ(editor.output, r.line) << r.arguments;
  }
  EXPECT_FALSE(fs::exists("new.psf"));
}

// A font read at a size whose glyphs a .fnt cannot hold (here 8x16) is saved as NAME.bdf beside it,
// which holds every size: the edit and every other glyph as read, the font itself untouched.
TEST_F(font_pixel_size, a_font_of_other_glyphs_than_8x8_is_saved_as_a_bdf_beside_it) {
  SKIP_UNLESS_INSTALLED(terminus_otb);
  fs::copy_file(terminus_otb.file_or_program, "t.otb");
  const std::vector<uint8_t> otb = file_bytes("t.otb");
  ASSERT_EQ(run("key 32\nkey 115\npasses 1\n", "t.otb", 16), 0);  // space, s
  EXPECT_EQ(file_bytes("t.otb"), otb);
  EXPECT_NE(headless_printed().find("saved as t.otb.bdf"), std::string::npos) << headless_printed();
  ASSERT_EQ(convert("t.otb expected.yaff --size 16").status, 0);
  glyph13::font_data expected = test::font_of_file("expected.yaff");
  expected.glyphs[0][0] ^= 1;
  const glyph13::font_data saved = test::font_of_file("t.otb.bdf");
  EXPECT_EQ(saved.width, 8);
  EXPECT_EQ(saved.height, 16);
  EXPECT_TRUE(saved.glyphs == expected.glyphs);
}

// A PCF of one strike opens with --size of that strike as without it, and is saved as NAME.fnt
// beside it as ever; the .fnt reads again with no size. Another size is refused, naming its own.
TEST_F(font_pixel_size, a_font_of_one_strike_opens_at_its_size_and_refuses_another) {
  SKIP_UNLESS_INSTALLED(xfonts_utils);
  ASSERT_EQ(convert("fnt8x8.fnt font.bdf").status, 0);
  ASSERT_EQ(test::run_command("bdftopcf -o font.pcf font.bdf").status, 0);
  const std::vector<uint8_t> pcf = file_bytes("font.pcf");
  ASSERT_EQ(run("key 32\nkey 115\nkey 108\npasses 1\n", "font.pcf", 8), 0);  // space, s, l
  EXPECT_EQ(file_bytes("font.pcf"), pcf);
  std::vector<uint8_t> expected = file_bytes("fnt8x8.fnt");
  expected[0] ^= 1;
  EXPECT_EQ(file_bytes("font.pcf.fnt"), expected);
  EXPECT_NE(headless_printed().find("saved as font.pcf.fnt"), std::string::npos) << headless_printed();
  EXPECT_EQ(headless_printed().find("means nothing"), std::string::npos) << headless_printed();
  const test::replay_result other = run_editor("--extended --size 9 font.pcf");
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.output, "font.pcf: no bitmap strike of 9 pixels; it has 8\n");
}

}  // namespace
