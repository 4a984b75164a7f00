// SPDX-License-Identifier: MIT
// The palette: its 768-byte file, and its upload into the colour registers at a retrace.
#include "test_support.h"

using test::file_bytes;
using test::write_file;
namespace fs = std::filesystem;

namespace {

class palette_files : public test::fresh_machine {
 protected:
  // Gives a copy, so the bytes stay as they were when the test later refills the palette.
  std::vector<uint8_t> table() const { return {palette, palette + palette_size}; }
};

std::vector<uint8_t> counting_bytes(size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i % 64);
  return bytes;
}

TEST_F(palette_files, put_then_get_gives_back_every_byte_through_one_768_byte_file) {
  for (int i = 0; i < palette_size; ++i) palette[i] = static_cast<uint8_t>((i * 5) % 64);
  palette[9] = 200;  // a value above 63 is kept as it is
  const std::vector<uint8_t> written = table();
  EXPECT_EQ(write_palette(palette_file), 1);
  EXPECT_EQ(file_bytes("mode13h.pal"), written);
  // The table is cleared between the two calls; without this, a read that did nothing would pass
  // too.
  std::fill(std::begin(palette), std::end(palette), 0);
  EXPECT_EQ(read_palette(palette_file), 1);
  EXPECT_EQ(table(), written);
  EXPECT_EQ(headless_printed(), "");
}

TEST_F(palette_files, short_and_long_files_replace_what_they_reach) {
  // A short file still counts as read. With 300 bytes, entries 0-299 of the array change and the
  // rest keep 99, a value the file never holds; an empty file changes nothing, and the last 32
  // bytes of an 800-byte file are ignored.
  for (size_t length : {0, 7, 300, 768, 800}) {
    write_file("mode13h.pal", counting_bytes(length));
    std::fill(std::begin(palette), std::end(palette), 99);
    EXPECT_EQ(read_palette(palette_file), 1);
    for (size_t i = 0; i < palette_size; ++i) {
      ASSERT_EQ(palette[i], i < length ? i % 64 : 99) << "length " << length << ", byte " << i;
    }
  }
}

TEST_F(palette_files, a_missing_file_prints_the_read_message_and_changes_nothing) {
  fs::remove("mode13h.pal");
  std::fill(std::begin(palette), std::end(palette), 5);
  EXPECT_EQ(read_palette(palette_file), 0);
  EXPECT_EQ(headless_printed(), "Unable to open mode13h.pal for read.\n");
  EXPECT_EQ(table(), std::vector<uint8_t>(palette_size, 5));
}

TEST_F(palette_files, a_put_that_cannot_open_returns_0_with_its_message_and_no_line_end) {
  fs::remove("mode13h.pal");
  // A folder under the file's name makes the open for writing fail, whatever the user's
  // permissions are.
  fs::create_directory("mode13h.pal");
  EXPECT_EQ(write_palette(palette_file), 0);
  EXPECT_EQ(headless_printed(), "Unable to open palette file for write.");
  EXPECT_TRUE(fs::is_directory("mode13h.pal"));
}

TEST_F(palette_files, set_palette_uploads_all_256_entries_and_leaves_the_flag_at_0) {
  gfxlib::_setvideomode(gfxlib::graphics_mode);
  for (int i = 0; i < palette_size; ++i) palette[i] = static_cast<uint8_t>(i % 64);
  // 69 loses its bit of 64 on the way into the register and arrives as 5, while the table itself
  // keeps 69. The loop below therefore starts at byte 1.
  palette[0] = 64 + 5;  // the registers keep the low six bits
  set_palette();
  // The mouse handler ignores events while this flag is set, so an upload that left it at 1 would
  // stop the mouse.
  EXPECT_EQ(palette_flag, 0);
  EXPECT_EQ(headless_dac_uploads(), 1);
  const uint8_t* dac = headless_dac();
  EXPECT_EQ(dac[0], 5);
  for (int i = 1; i < palette_size; ++i) ASSERT_EQ(dac[i], i % 64) << i;
  EXPECT_EQ(palette[0], 69);
}

}  // namespace
