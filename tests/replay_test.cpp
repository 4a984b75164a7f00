// SPDX-License-Identifier: MIT
// glyph13-replay end to end: the script's lines, how the runner keeps its place in them, and the
// dumps it writes, checked against the real program's picture.
#include <sys/wait.h>

#include "platform/vga_palette.h"
#include "test_support.h"

using test::file_bytes;
namespace fs = std::filesystem;

namespace {

// Runs the replay program as a child process on short scripts and judges it by exit status,
// printed text and the files it leaves. A raw dump holds 320 x 200 colour numbers, row by row,
// then 768 bytes of colour registers; file_bytes reads it back and dumped picks one pixel. Script
// lines take effect in order, so a dump between two keys shows the picture between them.
class replay : public test::fresh_machine {
 protected:
  // at() throws when a dump is too short, so a bad dump fails the test instead of being read past
  // its end. Pixel 195,3 is byte 320 * 3 + 195 = 1155.
  static uint8_t dumped(const std::vector<uint8_t>& raw, int px, int py) { return raw.at(320 * py + px); }
  static test::replay_result run(const std::string& script) { return test::run_replay(script); }
};

TEST_F(replay, unreadable_lines_stop_the_run_with_status_2_naming_the_line) {
  // Several cases sit one step past a limit: codes end at 255, columns at 319 and rows at 199.
  // Code 0 needs a second code after it, while key 32 refuses one.
  for (const char* line : {"key", "key 256", "key -1", "key 32 1", "key 0", "key 0 300", "mouse 320 0",
                           "mouse 0 200", "mouse 1 2 3 4", "shift", "shift 256", "passes", "passes x", "clock 1.5", "dump",
                           "dump ../escape", "dump .hidden", "dump a/b", "dump a b", "press 1", "KEY 32"}) {
    const test::replay_result r = run("# a comment\n\nkey 32\n" + std::string(line) + "\n");
    EXPECT_EQ(r.status, 2) << line;
    EXPECT_NE(r.output.find("script.txt:4:"), std::string::npos) << line << " -> " << r.output;
    EXPECT_FALSE(fs::exists("out")) << line;  // nothing ran
  }
  // The accepted counterparts: a comment after a command, leading spaces, zero passes, an optional
  // third mouse number, and a dump name with a dash, underscore and dot inside.
  EXPECT_EQ(run("key 32 # toggle\n  passes 0\nmouse 1 2 7\nshift 64\nclock 250\ndump a-b_c.1\n").status, 0);
}

TEST_F(replay, help_and_version_print_and_succeed) {
  const std::pair<const char*, const char*> runs[] = {{"--help", "usage: glyph13-replay [--extended] SCRIPT [--out DIR]\n"},
                                                      {"--version", "glyph13-replay " GLYPH13_VERSION "\n"}};
  for (const auto& [option, first_line] : runs) {
    const test::replay_result r = test::run_command(std::string(GLYPH13_REPLAY) + " " + option);
    EXPECT_EQ(r.status, 0) << option;
    // rfind from position 0 can match only at the very start, so this is a prefix test and more
    // text may follow.
    EXPECT_EQ(r.output.rfind(first_line, 0), 0u) << option << ": " << r.output;
  }
}

TEST_F(replay, a_missing_script_is_status_2) {
  const std::string command = std::string(GLYPH13_REPLAY) + " no-such-script.txt > /dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
}

TEST_F(replay, dumps_go_to_the_out_folder_made_when_missing_and_without_it_to_the_current_folder) {
  std::ofstream("script.txt") << "dump here\n";
  const std::string replay = std::string(GLYPH13_REPLAY) + " script.txt";
  ASSERT_EQ(test::run_command(replay).status, 0);
  EXPECT_TRUE(fs::exists("here.png") && fs::exists("here.raw"));
  ASSERT_EQ(test::run_command(replay + " --out new/folder").status, 1);  // one folder is made, not a path
  ASSERT_EQ(test::run_command(replay + " --out new").status, 0);
  EXPECT_TRUE(fs::exists("new/here.png") && fs::exists("new/here.raw"));
}

TEST_F(replay, a_dump_writes_the_picture_as_png_and_raw_with_the_colour_registers) {
  ASSERT_EQ(run("dump start\n").status, 0);
  const std::vector<uint8_t> raw = file_bytes("out/start.raw");
  ASSERT_EQ(raw.size(), 64000u + 768u);
  EXPECT_EQ(dumped(raw, 0, 0), 4);
  EXPECT_EQ(dumped(raw, 1, 1), 7);  // the cursor box
  uint8_t defaults[768];
  make_vga_default_palette(defaults);
  EXPECT_TRUE(std::equal(defaults, defaults + 768, raw.begin() + 64000));
  const std::vector<uint8_t> png = file_bytes("out/start.png");
  // 33 bytes are the 8-byte signature and the whole IHDR chunk, so the reads below stay in range.
  ASSERT_GT(png.size(), 33u);
  EXPECT_TRUE(std::equal(png.begin(), png.begin() + 8, std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}.begin()));
  // IHDR stores width and height as big-endian 32-bit numbers: 1 * 256 + 64 = 320.
  EXPECT_EQ((std::vector<uint8_t>(png.begin() + 16, png.begin() + 24)),
            (std::vector<uint8_t>{0, 0, 1, 64, 0, 0, 0, 200}));  // 320 x 200
}

TEST_F(replay, passes_run_polling_passes_that_highlight_the_current_character) {
  ASSERT_EQ(run("dump before\npasses 2\ndump during\nkey 46\ndump after_key\npasses 1\ndump next\n").status, 0);
  // Character 0 of the default font is blank: the highlight is a full square of colour 7.
  EXPECT_NE(dumped(file_bytes("out/before.raw"), 195, 3), 7);
  const std::vector<uint8_t> during = file_bytes("out/during.raw");
  for (int py = 0; py < 8; ++py) {
    // Columns 192 to 199 and rows 0 to 7 are the 8 x 8 cell of character 0; the cell of character
    // 1 starts at column 200.
    for (int px = 192; px < 200; ++px) ASSERT_EQ(dumped(during, px, py), 7) << px << "," << py;
  }
  // The key moved on to character 1: its highlight comes only with the next pass.
  const std::vector<uint8_t> after_key = file_bytes("out/after_key.raw");
  EXPECT_EQ(dumped(after_key, 195, 3), 0);
  EXPECT_NE(dumped(after_key, 201, 3), 7);
  EXPECT_EQ(dumped(file_bytes("out/next.raw"), 200, 0), 7);
}

TEST_F(replay, the_wait_after_a_missing_palette_takes_the_first_key_and_shows_the_message) {
  fs::remove("mode13h.pal");
  // The first dump is made while the editor still waits for a key, so the message is on the
  // picture then.
  const test::replay_result r = run("dump waiting\nkey 43\ndump after\nkey 43\ndump last\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("Unable to open mode13h.pal for read.\n"), std::string::npos);
  const std::vector<uint8_t> waiting = file_bytes("out/waiting.raw");
  EXPECT_NE(std::count(waiting.begin(), waiting.begin() + 320 * 8, 15), 0);  // the message's text row
  // The first '+' only ended the wait: colour 7 shows as "7", the second '+' made it "8".
  const std::vector<uint8_t> after = file_bytes("out/after.raw");
  const std::vector<uint8_t> last = file_bytes("out/last.raw");
  EXPECT_TRUE(std::equal(after.begin() + 64000, after.end(), last.begin() + 64000));  // no upload
  EXPECT_FALSE(std::equal(after.begin(), after.begin() + 64000, last.begin()));
}

TEST_F(replay, a_used_up_script_delivers_escape_and_the_editor_ends_normally) {
  const test::replay_result r = run("key 32\nkey 115\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
  std::vector<uint8_t> expected = file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt");
  // The cursor starts at column 0, row 0, and the leftmost pixel of a row is the lowest bit of its
  // byte.
  expected[0] ^= 1;
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), expected);
}

TEST_F(replay, extended_keys_are_a_0_and_a_second_code) {
  // The two pairs move the cursor one column right and one row down before the toggle. Each pixel
  // of the character is drawn 16 screen pixels wide and high, hence 16 + 7 for a point inside cell
  // 1,1.
  ASSERT_EQ(run("key 0 77\nkey 0 80\nkey 32\ndump moved\n").status, 0);
  const std::vector<uint8_t> moved = file_bytes("out/moved.raw");
  EXPECT_EQ(dumped(moved, 16 + 7, 16 + 7), 7);  // the pixel at column 1, row 1 is set
  EXPECT_EQ(dumped(moved, 7, 7), 0);
}

}  // namespace
