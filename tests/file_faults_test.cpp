// SPDX-License-Identifier: MIT
// Strange font and palette files on disk at start-up: missing, a folder, a symlink, too short,
// too long, unreadable. The editor says what it can, and no file changes unless the user saves.
#include <sys/stat.h>
#include <sys/wait.h>

#include "test_support.h"

using test::editor_snapshot;
using test::file_bytes;
using test::numbered_font;
using test::run_editor;
using test::write_file;
namespace fs = std::filesystem;

namespace {

// Each test puts its fault on disk in the fresh working folder, runs the whole editor on a list of
// keys, then compares what is left: printed text, headless counters, glyphs and the files
// themselves. Where a loop compares messages or counters, the headless state is reset before each
// run, so that one case's output does not count in the next.
class file_faults : public test::fresh_machine {};

TEST_F(file_faults, a_font_that_cannot_be_read_ends_the_editor_before_the_graphics_mode) {
  const std::vector<std::pair<const char*, void (*)()>> faults = {
      {"missing", [] { fs::remove("fnt8x8.fnt"); }},
      {"a folder", [] { fs::remove("fnt8x8.fnt"), fs::create_directory("fnt8x8.fnt"); }},
      {"a FIFO", [] { fs::remove("fnt8x8.fnt"), mkfifo("fnt8x8.fnt", 0644); }},  // no writer: a blocking open would wait for ever
      {"a dangling symlink", [] { fs::remove("fnt8x8.fnt"), fs::create_symlink("nowhere.fnt", "fnt8x8.fnt"); }},
  };
  for (const auto& [what, make] : faults) {
    // Clears what the case before left, be it a folder or a link, so each fault is made from
    // nothing; the remove inside a case then finds no file, which is not an error.
    fs::remove_all("fnt8x8.fnt");
    make();
    headless_reset();
    // The s key would save if it were ever read, so a start that went on by mistake could
    // overwrite the fault.
    run_editor({'s'});
    EXPECT_EQ(headless_printed(), "Unable to open fnt8x8.fnt for read.\n") << what;
    EXPECT_EQ(headless_mode_entries(), 0) << what;
    EXPECT_EQ(headless_releases(), headless_allocations()) << what;
  }
  EXPECT_TRUE(fs::is_symlink("fnt8x8.fnt"));  // still the user's link, to nowhere
}

TEST_F(file_faults, a_palette_that_cannot_be_read_is_reported_on_the_screen_and_the_editor_goes_on) {
  const std::vector<std::pair<const char*, void (*)()>> faults = {
      {"missing", [] { fs::remove("mode13h.pal"); }},
      {"a folder", [] { fs::remove("mode13h.pal"), fs::create_directory("mode13h.pal"); }},
      {"a FIFO", [] { fs::remove("mode13h.pal"), mkfifo("mode13h.pal", 0644); }},
  };
  for (const auto& [what, make] : faults) {
    fs::remove_all("mode13h.pal");
    make();
    headless_reset();
    run_editor({'x'});
    EXPECT_EQ(headless_printed(), "Unable to open mode13h.pal for read.\n") << what;
    EXPECT_EQ(headless_mode_entries(), 1) << what;
    // With no colours read, none are sent to the colour registers, though the graphics mode was
    // entered.
    EXPECT_EQ(headless_dac_uploads(), 0) << what;
  }
}

TEST_F(file_faults, fonts_of_any_length_fill_what_they_reach_and_stay_as_they_were) {
  for (size_t length : {0, 1, 7, 13, 767, 769, 2047, 2048, 2049, 1 << 20}) {
    std::vector<uint8_t> bytes(length);
    // Each byte is its glyph's code plus one, modulo 256, to stand out from the 0 expected past
    // the file's end: at length 13, bytes 0-7 are 1, bytes 8-12 are 2 and the rest stay 0.
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i / 8 + 1);
    write_file("fnt8x8.fnt", bytes);
    const editor_snapshot s = run_editor({});
    for (size_t i = 0; i < 2048; ++i) ASSERT_EQ(s.glyphs[i], i < length ? bytes[i] : 0) << length << ", byte " << i;
    EXPECT_EQ(file_bytes("fnt8x8.fnt"), bytes) << length;
    // Only a save changes the length: an empty file grows to 2048 bytes and one of a megabyte is
    // cut to them.
    run_editor({'s'});
    EXPECT_EQ(file_bytes("fnt8x8.fnt").size(), 2048u) << length;
  }
}

TEST_F(file_faults, palettes_of_any_length_fill_what_they_reach_and_stay_as_they_were) {
  for (size_t length : {0, 1, 7, 13, 767, 768, 769, 2047, 1 << 20}) {
    std::vector<uint8_t> bytes(length);
    // Values run from 1 to 61, so they stay within the 0-63 range of a colour and differ from the
    // 0 of an entry not reached.
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i % 61 + 1);
    write_file("mode13h.pal", bytes);
    headless_reset();
    run_editor({'p'});
    EXPECT_EQ(headless_printed(), "") << length;
    const std::vector<uint8_t> written = file_bytes("mode13h.pal");
    ASSERT_EQ(written.size(), 768u) << length;  // what 'p' put: the palette as read
    for (size_t i = 0; i < 768; ++i) ASSERT_EQ(written[i], i < length ? bytes[i] : 0) << length << ", byte " << i;
  }
}

TEST_F(file_faults, a_symlinked_font_is_read_and_saved_through_the_link) {
  fs::create_directory("fonts");
  write_file("fonts/mine.fnt", numbered_font());
  fs::remove("fnt8x8.fnt");
  fs::create_symlink("fonts/mine.fnt", "fnt8x8.fnt");
  const editor_snapshot s = run_editor({' ', 's'});
  EXPECT_EQ(s.glyphs[8], 1);  // glyph 1 of the linked font
  EXPECT_TRUE(fs::is_symlink("fnt8x8.fnt"));
  std::vector<uint8_t> expected = numbered_font();
  // Space flips the pixel under the starting cursor, the top left one of glyph 0, which is bit 0
  // of byte 0.
  expected[0] ^= 1;
  EXPECT_EQ(file_bytes("fonts/mine.fnt"), expected);
}

TEST_F(file_faults, unreadable_files_are_reported_like_missing_ones) {
  chmod("mode13h.pal", 0);
  // Mode 0 does not stop root from reading, so the check needs a run without privileges.
  EXPECT_EQ(test::printed_by_unprivileged_run(folder_, {'x'}), "Unable to open mode13h.pal for read.\n");
  chmod("fnt8x8.fnt", 0);
  // Both files are unreadable by now, yet only the font is reported: its failure ends the start
  // before the palette is tried.
  EXPECT_EQ(test::printed_by_unprivileged_run(folder_, {'x'}), "Unable to open fnt8x8.fnt for read.\n");
}

}  // namespace
