// SPDX-License-Identifier: MIT
// The undo history of the classic table: what each change did to the glyphs and the palette, in a
// ring taken at start-up; a step only for a real change, undo and redo give back exactly the whole
// state that was there, a thousand steps come back, and the ring keeps history_steps steps of any
// size in at most 8 MB, forgetting the oldest.
#include "history.h"

#include <cstring>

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

// The glyph table and the palette as 2048 + 768 bytes.
std::vector<uint8_t> whole_state() {
  std::vector<uint8_t> state = test::font_bytes();
  state.insert(state.end(), palette, palette + palette_size);
  return state;
}

TEST_F(history, a_thousand_steps_of_one_pixel_or_colour_all_come_back_and_go_again) {
  std::vector<std::vector<uint8_t>> states = {whole_state()};
  for (int i = 0; i < 1000; ++i) {
    font[i * 7 % 256][i % 8] ^= static_cast<uint8_t>(1 << (i % 8));
    if (i % 10 == 0) palette[i % palette_size] = static_cast<uint8_t>(i % 63 + 1);
    record_change();
    states.push_back(whole_state());
  }
  for (int i = 999; i >= 0; --i) {
    ASSERT_NE(undo_change(), changed_nothing) << i;
    ASSERT_EQ(whole_state(), states[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(undo_change(), changed_nothing);
  for (int i = 1; i <= 1000; ++i) {
    ASSERT_NE(redo_change(), changed_nothing) << i;
    ASSERT_EQ(whole_state(), states[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(redo_change(), changed_nothing);
}

TEST_F(history, history_steps_of_every_glyph_and_colour_at_once_are_all_kept_in_at_most_8_mb) {
  EXPECT_EQ(history_capacity(), history_ring_bytes());
  EXPECT_LE(history_capacity(), size_t{8} << 20);
  std::vector<std::vector<uint8_t>> states;
  for (int i = 0; i <= history_steps; ++i) {
    for (int k = 0; k < glyph_count; ++k) std::memset(font[k], i % 2 == 0 ? 0xFF : 0x00, glyph_rows);
    std::memset(palette, i % 2 == 0 ? 63 : 0, palette_size);
    record_change();
    states.push_back(whole_state());
  }
  EXPECT_LE(history_kept(), history_capacity());
  for (int i = history_steps - 1; i >= 0; --i) {
    ASSERT_EQ(undo_change(), changed_glyphs | changed_palette) << i;
    ASSERT_EQ(whole_state(), states[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(undo_change(), changed_nothing);
}

TEST_F(history, an_undo_gives_back_the_whole_state_even_a_change_not_yet_recorded) {
  font[3][3] = 0x18;
  record_change();
  font[9][0] = 0x81;  // a drag under way: no step yet
  palette[5] = 40;
  EXPECT_EQ(undo_change(), changed_glyphs | changed_palette);
  EXPECT_EQ(whole_state(), std::vector<uint8_t>(font_file_size + palette_size, 0));
  font[9][0] = 0x81;
  EXPECT_EQ(redo_change(), changed_glyphs);
  EXPECT_EQ(font[3][3], 0x18);
  EXPECT_EQ(font[9][0], 0);
  record_change();
  EXPECT_EQ(redo_change(), changed_nothing);
  EXPECT_EQ(undo_change(), changed_glyphs);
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
