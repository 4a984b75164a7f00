// SPDX-License-Identifier: MIT
// The glyph table and every block the program allocates: created blank, released exactly.
#include <algorithm>

#include "test_support.h"

namespace {

class memory : public test::fresh_machine {};

TEST_F(memory, allocation_gives_256_blank_glyphs_and_two_zeroed_cursor_buffers) {
  ASSERT_EQ(allocate_memory(), 1);
  // The expected count is one block for the table of pointers, one for each glyph and one for each
  // of the two cursor buffers.
  EXPECT_EQ(headless_allocations(), 1 + glyph_count + 2);
  for (int k = 0; k < glyph_count; ++k) {
    ASSERT_NE(font[k], nullptr);
    for (int r = 0; r < glyph_rows; ++r) EXPECT_EQ(font[k][r], 0);
  }
  ASSERT_NE(mouse_cursor, nullptr);
  ASSERT_NE(mouse_background, nullptr);
  // The OR of the two bytes is 0 only when both are, so one check covers both buffers.
  for (int i = 0; i < cursor_bytes; ++i) EXPECT_EQ(mouse_cursor[i] | mouse_background[i], 0);
  free_memory();
  EXPECT_EQ(headless_releases(), 1 + glyph_count + 2);
  EXPECT_EQ(headless_unknown_releases(), 0);
}

TEST_F(memory, a_failed_table_allocation_prints_its_message_and_frees_nothing) {
  headless_fail_allocation(0);
  EXPECT_EQ(allocate_memory(), 0);
  EXPECT_EQ(headless_printed(), "error allocating font pointers\n");
  free_memory();
  EXPECT_EQ(headless_releases(), 0);
}

TEST_F(memory, a_failed_glyph_allocation_is_silent_and_frees_exactly_the_glyphs_before_it) {
  // Failing glyph k leaves the table and glyphs 0 to k - 1 to give back. For k = 128, allocation
  // 129 is refused and 128 glyphs plus the table make 129 releases.
  for (int k : {0, 1, 128, 255}) {
    headless_reset();
    font = nullptr;
    mouse_cursor = mouse_background = nullptr;
    headless_fail_allocation(1 + k);  // the table is allocation 0
    EXPECT_EQ(allocate_memory(), 0) << "glyph " << k;
    EXPECT_EQ(headless_printed(), "");
    // The table outlives the failure until free_memory, so its entries may be read here but not
    // after the release.
    for (int j = k; j < glyph_count; ++j) EXPECT_EQ(font[j], nullptr);
    EXPECT_EQ(mouse_cursor, nullptr);
    free_memory();
    EXPECT_EQ(headless_releases(), k + 1) << "glyph " << k;
    EXPECT_EQ(headless_unknown_releases(), 0);
  }
}

TEST_F(memory, the_machine_holds_1024_blocks_at_once_and_then_has_no_more) {
  std::vector<void*> blocks;
  for (int k = 0; k < 1024; ++k) blocks.push_back(allocate_zeroed(1, 8));
  EXPECT_EQ(std::count(blocks.begin(), blocks.end(), nullptr), 0);
  EXPECT_EQ(allocate_zeroed(1, 8), nullptr);
  release(blocks.back());
  blocks.back() = allocate_zeroed(1, 8);
  EXPECT_NE(blocks.back(), nullptr);  // a block given back makes room for one
  for (void* block : blocks) release(block);
  // The block given back and then replaced adds one to both counts, 1025 each. The refused request
  // must not count as an allocation, or the two would differ.
  EXPECT_EQ(headless_releases(), headless_allocations());
  EXPECT_EQ(headless_unknown_releases(), 0);
}

}  // namespace
