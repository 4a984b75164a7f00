// SPDX-License-Identifier: MIT
// The font file: 2048 bytes of glyphs in code order, read with the short- and long-file rules,
// and saved so that a failed save never destroys the file that was there.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "test_support.h"

using test::file_bytes;
using test::font_bytes;
using test::numbered_font;
using test::write_file;
namespace fs = std::filesystem;

namespace {

// Works on the file routines directly, without running the editor: glyphs are allocated around
// each test, filled with a known value, and compared with the file after a save or a load.
class font_files : public test::fresh_machine {
 protected:
  void SetUp() override {
    fresh_machine::SetUp();
    // The glyphs are allocated after the base set-up and released before its tear-down; a failure
    // here keeps the test body from running on missing glyphs.
    ASSERT_EQ(allocate_memory(), 1);
  }
  void TearDown() override {
    free_memory();
    fresh_machine::TearDown();
  }
  void fill_glyphs(uint8_t value) {
    for (int k = 0; k < glyph_count; ++k) std::fill(font[k], font[k] + glyph_rows, value);
  }
  // The names in the working folder, to see that no temporary file is left behind.
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
    // A directory is listed in no set order, so the names are sorted before they are compared with
    // a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(font_files, save_writes_2048_bytes_with_row_r_of_glyph_k_at_8k_plus_r_and_load_restores_them) {
  for (int k = 0; k < glyph_count; ++k) {
    // Rows of a glyph differ from each other, and so do the same rows of different glyphs, so a
    // swap would show: row 3 of glyph 2 is 14 + 93 = 107, at byte 8 * 2 + 3 = 19.
    for (int r = 0; r < glyph_rows; ++r) font[k][r] = static_cast<uint8_t>(k * 7 + r * 31);
  }
  for (int r = 0; r < 8; ++r) font[1][r] = static_cast<uint8_t>(1 << r);  // the diagonal
  const std::vector<uint8_t> drawn = font_bytes();
  EXPECT_EQ(save(font_file), 1);
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), drawn);
  EXPECT_EQ((std::vector<uint8_t>(drawn.begin() + 8, drawn.begin() + 16)),
            (std::vector<uint8_t>{1, 2, 4, 8, 16, 32, 64, 128}));
  // Wiped first, so that the drawn glyphs can only come back from the file.
  fill_glyphs(0);
  EXPECT_EQ(load(font_file), 1);
  EXPECT_EQ(font_bytes(), drawn);
  EXPECT_EQ(headless_printed(), "");
}

TEST_F(font_files, short_and_long_files_replace_what_they_reach) {
  struct length_case {
    size_t length;
    int whole_glyphs;
    int extra_rows;
  };
  // Lengths that end on a glyph, inside one and past the last: 13 is one glyph and 5 rows, 2044 is
  // 255 glyphs and 4 rows, and 2052 still fills just 256 glyphs.
  for (length_case c : {length_case{0, 0, 0}, {13, 1, 5}, {2040, 255, 0}, {2044, 255, 4}, {2048, 256, 0},
                        {2052, 256, 0}}) {
    std::vector<uint8_t> bytes = numbered_font();
    // Cuts the numbered font or pads it with 0xEE, which must not turn up in any glyph. At length
    // 13, bytes 0-7 load as 0, bytes 8-12 as 1, and the rest keep the 0xAA put in memory
    // beforehand.
    bytes.resize(c.length, 0xEE);
    write_file("fnt8x8.fnt", bytes);
    fill_glyphs(0xAA);
    // A short file, even an empty one, counts as a successful load; only a failed open returns 0.
    EXPECT_EQ(load(font_file), 1) << c.length;
    const std::vector<uint8_t> loaded = font_bytes();
    const size_t replaced = std::min<size_t>(c.length, 2048);
    EXPECT_EQ(replaced, size_t(8 * c.whole_glyphs + c.extra_rows));
    for (size_t i = 0; i < 2048; ++i) {
      ASSERT_EQ(loaded[i], i < replaced ? i / 8 : 0xAA) << "length " << c.length << ", byte " << i;
    }
  }
}

TEST_F(font_files, a_missing_file_prints_the_read_message_and_changes_nothing) {
  fs::remove("fnt8x8.fnt");
  fill_glyphs(3);
  EXPECT_EQ(read_font(font_file), 0);
  EXPECT_EQ(load(font_file), 0);
  // Both routines report the failure themselves, so the message comes twice.
  EXPECT_EQ(headless_printed(), "Unable to open fnt8x8.fnt for read.\nUnable to open fnt8x8.fnt for read.\n");
  EXPECT_EQ(font_bytes(), std::vector<uint8_t>(2048, 3));
}

TEST_F(font_files, a_folder_in_place_of_the_file_is_neither_read_nor_replaced) {
  fs::remove("fnt8x8.fnt");
  fs::create_directory("fnt8x8.fnt");
  EXPECT_EQ(load(font_file), 0);
  EXPECT_EQ(save(font_file), 0);
  EXPECT_EQ(headless_printed(), "Unable to open fnt8x8.fnt for read.\nUnable to open fnt8x8.fnt for write.\n");
  EXPECT_TRUE(fs::is_directory("fnt8x8.fnt"));
}

TEST_F(font_files, a_save_that_cannot_write_every_byte_keeps_the_old_file_and_says_so) {
  const std::vector<uint8_t> old_file = numbered_font();
  write_file("fnt8x8.fnt", old_file);
  fill_glyphs(0x55);
  // A disk that fills up after 1000 bytes: the process file-size limit, with its signal ignored.
  rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  // Only the soft limit is lowered, since a process without privileges may raise it again up to
  // the hard one. At 1000 bytes the limit falls inside the 2048 of a font.
  small.rlim_cur = 1000;
  // Writing past the limit raises SIGXFSZ, which by default kills the process; ignored, it leaves
  // the write to fail with an error that save can report.
  sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const uint8_t result = save(font_file);
  // Lifted before any check, because the limit covers the whole process and would also hit a test
  // log written to a file; the signal stays ignored until the limit is gone.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(headless_printed(), "Unable to write fnt8x8.fnt.\n");
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), old_file);
  // The glyphs in memory survive the failed save, so the user can try again.
  EXPECT_EQ(font_bytes(), std::vector<uint8_t>(2048, 0x55));
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"fnt8x8.fnt", "mode13h.pal"}));
}

TEST_F(font_files, save_through_a_symlink_replaces_its_target_and_keeps_the_permissions) {
  fs::create_directory("fonts");
  write_file("fonts/mine.fnt", numbered_font());
  chmod("fonts/mine.fnt", 0640);
  fs::remove("fnt8x8.fnt");
  fs::create_symlink("fonts/mine.fnt", "fnt8x8.fnt");
  fill_glyphs(0x21);
  EXPECT_EQ(save(font_file), 1);
  EXPECT_TRUE(fs::is_symlink("fnt8x8.fnt"));
  EXPECT_EQ(file_bytes("fonts/mine.fnt"), std::vector<uint8_t>(2048, 0x21));
  struct stat info;
  ASSERT_EQ(stat("fonts/mine.fnt", &info), 0);
  // The mask drops the file type bits and leaves the permissions. A new file put in the target's
  // place would not have 0640 unless save carried it over.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(fs::directory_iterator("fonts")->path().filename(), "mine.fnt");  // no temporary file left
}

TEST_F(font_files, a_name_longer_than_79_characters_is_refused_like_an_open_failure) {
  // The limit counts the extension, so a base of 76 is one too long and the 75 used below just
  // fits.
  const std::string base(76, 'n');  // 76 + ".fnt" = 80 characters
  fill_glyphs(1);
  EXPECT_EQ(save(base.c_str()), 0);
  EXPECT_EQ(load(base.c_str()), 0);
  EXPECT_EQ(headless_printed(), "Unable to open " + base + ".fnt for write.\nUnable to open " + base + ".fnt for read.\n");
  // A name cut to fit would have left a file here under another name.
  EXPECT_EQ(folder_names(), (std::vector<std::string>{"fnt8x8.fnt", "mode13h.pal"}));
  const std::string fits(75, 'n');  // 79 characters
  EXPECT_EQ(save(fits.c_str()), 1);
  EXPECT_EQ(file_bytes(fits + ".fnt"), std::vector<uint8_t>(2048, 1));
}

}  // namespace
