// SPDX-License-Identifier: MIT
// The undo history: whole states of the glyph table and the palette in a ring taken at start-up;
// a step only for a real change, undo and redo give back exactly what was there, and the ring
// keeps history_steps steps, forgetting the oldest.
#include "history.h"
#include "test_support.h"

namespace {

class history : public test::fresh_machine {
 protected:
  void SetUp() override {
    fresh_machine::SetUp();
    ASSERT_EQ(allocate_memory(), 1);
    ASSERT_EQ(allocate_history(), 1);
    start_history();
  }
  void TearDown() override {
    free_history();
    free_memory();
    fresh_machine::TearDown();
  }
  // Undoes until nothing is left to undo; the number of steps undone.
  static int undo_all() {
    int steps = 0;
    while (undo_change() != changed_nothing) ++steps;
    return steps;
  }
};

TEST_F(history, undo_and_redo_give_back_the_glyphs_and_the_palette_and_say_what_changed) {
  font[65][3] = 0x5A;
  record_change();
  palette[30] = 63;
  record_change();
  EXPECT_EQ(undo_change(), changed_palette);
  EXPECT_EQ(palette[30], 0);
  EXPECT_EQ(font[65][3], 0x5A);
  EXPECT_EQ(undo_change(), changed_glyphs);
  EXPECT_EQ(font[65][3], 0);
  EXPECT_EQ(undo_change(), changed_nothing);
  EXPECT_EQ(redo_change(), changed_glyphs);
  EXPECT_EQ(redo_change(), changed_palette);
  EXPECT_EQ(palette[30], 63);
  EXPECT_EQ(redo_change(), changed_nothing);
}

TEST_F(history, a_command_that_changes_nothing_is_no_step) {
  record_change();
  font[1][1] = 1;
  font[1][1] = 0;
  record_change();
  EXPECT_EQ(undo_all(), 0);
}

TEST_F(history, a_change_after_undos_forgets_what_redo_would_give) {
  font[2][0] = 1;
  record_change();
  font[2][0] = 3;
  record_change();
  undo_change();
  font[2][0] = 7;
  record_change();
  EXPECT_EQ(redo_change(), changed_nothing);
  EXPECT_EQ(undo_all(), 2);
  EXPECT_EQ(font[2][0], 0);
}

TEST_F(history, the_ring_keeps_history_steps_steps_and_forgets_the_oldest) {
  for (int i = 1; i <= history_steps + 5; ++i) {
    font[i % 256][i % 8] ^= static_cast<uint8_t>(1 << (i % 7));
    record_change();
  }
  const std::vector<uint8_t> newest = test::font_bytes();
  EXPECT_EQ(undo_all(), history_steps);
  // The ring holds the present state and history_steps before it: the oldest kept is the one after
  // the fifth change.
  std::vector<uint8_t> oldest(font_file_size, 0);
  for (int i = 1; i <= 5; ++i) oldest[8 * (i % 256) + i % 8] ^= static_cast<uint8_t>(1 << (i % 7));
  EXPECT_EQ(test::font_bytes(), oldest);
  while (redo_change() != changed_nothing) {
  }
  EXPECT_EQ(test::font_bytes(), newest);
}

TEST_F(history, its_memory_is_one_block_given_back_by_free_history) {
  const long before = headless_releases();
  free_history();
  EXPECT_EQ(headless_releases(), before + 1);
  free_history();  // a second time gives back nothing
  EXPECT_EQ(headless_releases(), before + 1);
  ASSERT_EQ(allocate_history(), 1);
}

}  // namespace
