// SPDX-License-Identifier: MIT
// The extended mode's clipboard: Ctrl+C puts the glyph (or the range) on the desktop's clipboard
// as the converter's txt grid, Ctrl+V and Ctrl+O (paste over, ink added to ink) take such a grid
// from it onto the current glyph and those after it, and a clipboard with nothing to paste, or
// glyphs of another size, changes nothing and says so. Run in this process on the headless
// machine, whose clipboard is the process's own.
#include "platform/platform.h"
#include "replay_script.h"
#include "test_support.h"

using test::file_bytes;
namespace fs = std::filesystem;

namespace {

std::string clipboard_at_start;  // what the clipboard holds when the editor starts

void put_clipboard_at_start(const replay_answer& previous) {
  if (previous.first) put_clipboard_text(clipboard_at_start);
}

class clipboard : public test::fresh_machine {
 protected:
  // The extended mode on the script, the clipboard holding text at its start.
  static int run(const std::string& script, const std::string& text = "") {
    clipboard_at_start = text;
    std::string error;
    EXPECT_TRUE(read_replay_script(script, error)) << error;
    fs::create_directory("out");
    return run_replay_script("out", put_clipboard_at_start, replay_extended);
  }

  static std::vector<uint8_t> default_font() { return file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt"); }
  static std::vector<uint8_t> rows_of(const std::vector<uint8_t>& font, int code) {
    return {font.begin() + 8 * code, font.begin() + 8 * code + 8};
  }

  // Steps from glyph 0 to glyph code.
  static std::string go_to(int code) {
    std::string script;
    for (int i = 0; i < code; ++i) script += "key 46\n";
    return script;
  }

  // Where the block of code starts in a txt grid: "= CODE", then the end of the line or a comment.
  static size_t block_at(const std::string& grid, int code) {
    const std::string start = "\n= " + std::to_string(code);
    for (size_t at = grid.find(start); at != std::string::npos; at = grid.find(start, at + 1)) {
      if (grid[at + start.size()] == '\n' || grid[at + start.size()] == ' ') return at;
    }
    return std::string::npos;
  }

  // The default font as glyph13-convert writes it as a txt grid: its two comment lines, and the
  // blocks of codes first to last.
  static std::string converters_grid(int first, int last) {
    EXPECT_EQ(test::run_command(std::string(GLYPH13_CONVERT) + " fnt8x8.fnt all.txt").status, 0);
    std::ifstream in("all.txt");
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t from = block_at(all, first), to = block_at(all, last + 1);
    return all.substr(0, block_at(all, 0)) + all.substr(from, to - from);
  }
};

TEST_F(clipboard, ctrl_c_puts_the_glyph_or_the_range_on_the_clipboard_as_the_converters_txt_grid) {
  ASSERT_EQ(run(go_to(65) + "key 3\n"), 0);
  EXPECT_EQ(clipboard_text(), converters_grid(65, 65));
  ASSERT_EQ(run(go_to(65) + "key 109\nkey 46\nkey 46\nkey 3\n"), 0);
  EXPECT_EQ(clipboard_text(), converters_grid(65, 67)) << "m on A, m on C: the range A to C";
}

TEST_F(clipboard, paste_over_adds_the_clipboards_ink_to_the_glyphs) {
  const std::vector<uint8_t> font = default_font();
  ASSERT_EQ(run(go_to(65) + "key 3\n" + go_to(30) + "key 15\nkey 115\n"), 0);  // A over '_' (95)
  std::vector<uint8_t> both(8);
  for (int r = 0; r < 8; ++r) both[r] = font[8 * 65 + r] | font[8 * 95 + r];
  const std::vector<uint8_t> saved = file_bytes("fnt8x8.fnt");
  EXPECT_EQ(rows_of(saved, 95), both);
  EXPECT_NE(both, rows_of(font, 95));
  EXPECT_NE(both, rows_of(font, 65));
  test::write_file("fnt8x8.fnt", font);
  ASSERT_EQ(run(go_to(65) + "key 3\n" + go_to(30) + "key 15\nkey 26\nkey 115\n"), 0);
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), font) << "one undo step";
}

TEST_F(clipboard, a_grid_on_the_clipboard_lands_on_the_current_glyph_and_those_after_it_whatever_its_codes) {
  const std::string grid = "= 200\n########\n#......#\n#......#\n#......#\n#......#\n#......#\n#......#\n########\n"
                           "= 7\n#.......\n.#......\n..#.....\n...#....\n....#...\n.....#..\n......#.\n.......#\n";
  ASSERT_EQ(run(go_to(65) + "key 22\nkey 115\n", grid), 0);
  const std::vector<uint8_t> saved = file_bytes("fnt8x8.fnt");
  EXPECT_EQ(rows_of(saved, 65), (std::vector<uint8_t>{1, 2, 4, 8, 16, 32, 64, 128})) << "code 7 first, in code order";
  EXPECT_EQ(rows_of(saved, 66), (std::vector<uint8_t>{255, 129, 129, 129, 129, 129, 129, 255}));
  EXPECT_EQ(rows_of(saved, 67), rows_of(default_font(), 67));
}

TEST_F(clipboard, nothing_to_paste_or_glyphs_of_another_size_change_nothing_and_say_so) {
  struct held {
    const char* name;
    std::string text;
    const char* said;
  };
  const held cases[] = {
      {"an empty clipboard", "", "nothing to paste: the clipboard is empty"},
      {"text that is no grid", "hello\n", "nothing to paste: the clipboard holds no glyphs"},
      {"glyphs of 5x7", "= 65\n#####\n#...#\n#...#\n#####\n#...#\n#...#\n#...#\n",
       "the clipboard's glyphs are 5x7; this font's are 8x8: nothing pasted"},
  };
  for (const held& h : cases) {
    for (const char* paste : {"key 22\n", "key 15\n"}) {
      SCOPED_TRACE(std::string(h.name) + ", " + paste);
      test::write_file("fnt8x8.fnt", default_font());
      ASSERT_EQ(run(go_to(65) + "key 32\n" + paste + "key 26\nkey 115\n", h.text), 0);
      EXPECT_EQ(file_bytes("fnt8x8.fnt"), default_font()) << "the paste changed nothing: the undo took back the space";
      EXPECT_NE(headless_printed().find(h.said), std::string::npos) << headless_printed();
    }
  }
}

}  // namespace
