// SPDX-License-Identifier: MIT
// Every allocation of start-up and every file operation of the file routines made to fail in
// turn: the right message, the right result, every block released, and no file lost.
#include "test_support.h"

using test::file_bytes;
using test::font_bytes;
using test::numbered_font;
using test::run_editor;
using test::write_file;
namespace fs = std::filesystem;

namespace {

constexpr long startup_allocations = 1 + 256 + 2;  // the table, the glyphs, the two cursor buffers

class fault_injection : public test::fresh_machine {
 protected:
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// A run of the editor that polls three times with the pointer over the editing grid, keeping the
// picture of the last poll, when the pointer is on the screen if there is one.
std::vector<uint8_t> last_poll_picture;
int polls = 0;
int16_t poll_three_times() {
  if (polls == 0) headless_set_pointer(20, 20, 0);
  last_poll_picture.assign(screen, screen + screen_size);
  return polls++ < 3 ? 0 : 1;
}
int16_t escape() { return 27; }

void run_editor_polling() {
  polls = 0;
  last_poll_picture.clear();
  headless_set_key_source(poll_three_times, escape);
  editor_main();
}

TEST_F(fault_injection, each_failed_startup_allocation_ends_or_goes_on_as_it_should_and_frees_exactly) {
  for (long k = 0; k <= startup_allocations; ++k) {
    headless_reset();
    font = nullptr;
    mouse_cursor = mouse_background = nullptr;
    headless_fail_allocation(k);
    run_editor_polling();
    const bool glyph_table_failed = k <= 256;  // the table itself, or one of the 256 glyphs
    EXPECT_EQ(headless_printed(), k == 0 ? "error allocating font pointers\n" : "") << k;
    EXPECT_EQ(headless_mode_entries(), glyph_table_failed ? 0 : 1) << k;
    const long succeeded = glyph_table_failed ? k : k < startup_allocations ? startup_allocations - 1 : startup_allocations;
    EXPECT_EQ(headless_allocations(), succeeded) << k;
    EXPECT_EQ(headless_releases(), headless_allocations()) << k;
    EXPECT_EQ(headless_unknown_releases(), 0) << k;
    if (k == 257 || k == 258) {  // a cursor buffer is missing: the editor runs without a pointer
      ASSERT_FALSE(last_poll_picture.empty());
      EXPECT_EQ(last_poll_picture[320 * 20 + 20], 0) << k;  // the grid cell, not the arrow's tip
    }
    if (k == startup_allocations) {
      EXPECT_EQ(last_poll_picture[320 * 20 + 20], 1);  // with both buffers, the arrow's tip
    }
  }
}

struct write_routine {
  const char* what;
  const char* file;
  const char* open_message;
  uint8_t (*write)(const char*);
  const char* base;
};

TEST_F(fault_injection, each_failed_file_operation_of_a_save_keeps_the_old_file_and_says_so) {
  ASSERT_EQ(allocate_memory(), 1);
  const std::vector<uint8_t> old_font = numbered_font();
  std::vector<uint8_t> old_palette(768);
  for (int i = 0; i < 768; ++i) old_palette[i] = static_cast<uint8_t>(i % 64);
  for (int k = 0; k < 256; ++k) std::fill(font[k], font[k] + 8, 0x5A);
  std::fill(std::begin(palette), std::end(palette), 7);
  for (write_routine w : {write_routine{"save", "fnt8x8.fnt", "Unable to open fnt8x8.fnt for write.\n", save, font_file},
                          {"write_font", "fnt8x8.fnt", "Unable to open fnt8x8.fnt for write.\n", write_font, font_file},
                          {"write_palette", "mode13h.pal", "Unable to open palette file for write.", write_palette,
                           palette_file}}) {
    const std::vector<uint8_t> old_file = std::string(w.file) == "fnt8x8.fnt" ? old_font : old_palette;
    long k = 0;
    for (;; ++k) {
      write_file(w.file, old_file);
      headless_reset();
      headless_fail_file_operation(k);
      const uint8_t result = w.write(w.base);
      if (headless_file_operations() <= k) {  // no operation failed: the save went through
        EXPECT_EQ(result, 1) << w.what;
        break;
      }
      EXPECT_EQ(result, 0) << w.what << ", operation " << k;
      EXPECT_EQ(headless_printed(), k == 0 ? std::string(w.open_message) : "Unable to write " + std::string(w.file) + ".\n")
          << w.what << ", operation " << k;
      ASSERT_EQ(file_bytes(w.file), old_file) << w.what << ", operation " << k;
      ASSERT_EQ(folder_names(), (std::vector<std::string>{"fnt8x8.fnt", "mode13h.pal"})) << w.what << ", operation " << k;
    }
    // open, each write, flush, sync, close, rename
    EXPECT_EQ(k, std::string(w.file) == "fnt8x8.fnt" ? 1 + 256 + 4 : 1 + 1 + 4) << w.what;
    EXPECT_EQ(file_bytes(w.file).size(), old_file.size());
    EXPECT_NE(file_bytes(w.file), old_file);
  }
  free_memory();
}

TEST_F(fault_injection, each_failed_file_operation_of_a_font_read_leaves_what_it_did_not_reach) {
  ASSERT_EQ(allocate_memory(), 1);
  write_file("fnt8x8.fnt", numbered_font());
  for (uint8_t (*read)(const char*) : {read_font, load}) {
    for (long k = 0; k <= 1 + 256 + 1; ++k) {
      for (int g = 0; g < 256; ++g) std::fill(font[g], font[g] + 8, 0xEE);
      headless_reset();
      headless_fail_file_operation(k);
      const uint8_t result = read(font_file);
      EXPECT_EQ(result, k == 0 ? 0 : 1) << k;
      EXPECT_EQ(headless_printed(), k == 0 ? "Unable to open fnt8x8.fnt for read.\n" : "") << k;
      // Operation k = 1 + g is the read of glyph g: from there on the file ends.
      const long replaced = k == 0 ? 0 : std::min<long>(k - 1, 256);
      const std::vector<uint8_t> glyphs = font_bytes();
      for (int g = 0; g < 256; ++g) ASSERT_EQ(glyphs[8 * g], g < replaced ? g : 0xEE) << k << ", glyph " << g;
    }
  }
  free_memory();
}

TEST_F(fault_injection, each_failed_file_operation_of_a_palette_read_leaves_what_it_did_not_reach) {
  std::vector<uint8_t> colors(768, 21);
  write_file("mode13h.pal", colors);
  for (long k = 0; k <= 2; ++k) {
    std::fill(std::begin(palette), std::end(palette), 9);
    headless_reset();
    headless_fail_file_operation(k);
    EXPECT_EQ(read_palette(palette_file), k == 0 ? 0 : 1);
    EXPECT_EQ(palette[0], k == 2 ? 21 : 9) << k;  // the read is operation 1, the close operation 2
  }
}

}  // namespace
