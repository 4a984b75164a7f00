// SPDX-License-Identifier: MIT
// The undo history of fonts of any size: one ring of bytes taken when the font is opened, sized
// to it and never over 8 MB; a thousand steps of one glyph at 16x32 all come back; a step larger
// than expected makes the oldest steps go, and one larger than the whole ring is not kept, without
// failing.
#include <cstring>

#include "extended.h"
#include "sized.h"
#include "store_history.h"
#include "test_support.h"

namespace {

class store_history : public test::fresh_machine {
 protected:
  void TearDown() override {
    free_store_history();
    store() = glyph13::font_data{};
    fresh_machine::TearDown();
  }
  // A blank font of width x height and count glyphs in the store, each standing for one text of
  // code_points 'a's (none for 0), its history started.
  static void open_font(int width, int height, long count, size_t code_points = 0) {
    store() = glyph13::font_data{};
    store().width = width;
    store().height = height;
    glyph13::resize_font(store(), count);
    for (auto& entry : store().unicode) entry.assign(code_points > 0 ? 1 : 0, glyph13::unicode_text(code_points, U'a'));
    note_store_change();
    std::memset(palette, 0, palette_size);
    ASSERT_TRUE(allocate_store_history());
    start_store_history();
  }
  // Glyph code's row changed to value, as a command does.
  static void put_row(size_t code, int row, glyph13::glyph_row value) {
    store().glyphs[code][static_cast<size_t>(row)] = value;
    note_store_change();
  }
};

// The glyph of step i of the thousand: every code, row and column of 16x32 in turn.
size_t code_of(int i) { return static_cast<size_t>(i * 7 % 512); }
int row_of(int i) { return i % 32; }
glyph13::glyph_row bit_of(int i) { return static_cast<glyph13::glyph_row>(1u << (i % 16)); }

TEST_F(store_history, a_thousand_steps_of_one_glyph_at_16x32_all_come_back_and_go_again) {
  open_font(16, 32, 512);
  std::vector<std::vector<glyph13::glyph>> states = {store().glyphs};
  for (int i = 0; i < 1000; ++i) {
    put_row(code_of(i), row_of(i), static_cast<glyph13::glyph_row>(store().glyphs[code_of(i)][row_of(i)] ^ bit_of(i)));
    if (i % 100 == 0) palette[i % palette_size] = static_cast<uint8_t>(i % 64 + 1);
    record_store_change();
    states.push_back(store().glyphs);
  }
  for (int i = 999; i >= 0; --i) {
    ASSERT_NE(undo_store_change(), changed_nothing) << i;
    ASSERT_EQ(store().glyphs, states[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(undo_store_change(), changed_nothing);
  for (int k = 0; k < palette_size; ++k) ASSERT_EQ(palette[k], 0) << k;
  for (int i = 1; i <= 1000; ++i) {
    ASSERT_NE(redo_store_change(), changed_nothing) << i;
    ASSERT_EQ(store().glyphs, states[static_cast<size_t>(i)]) << i;
  }
  EXPECT_EQ(redo_store_change(), changed_nothing);
}

TEST_F(store_history, the_ring_is_sized_to_the_font_holds_its_largest_steps_and_never_exceeds_8_mb) {
  struct size_case {
    int width, height;
    long count;
  };
  size_t smaller = 0;
  for (const size_case c : {size_case{1, 1, 1}, {8, 8, 512}, {8, 16, 512}, {16, 32, 512}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    open_font(c.width, c.height, c.count);
    const size_t ring = store_history_capacity();
    EXPECT_EQ(ring, store_history_ring_bytes(store()));
    EXPECT_GT(ring, smaller);
    EXPECT_LE(ring, store_history_bytes);
    smaller = ring;
    // Two steps that change every glyph and the whole palette, then 1,024 steps of one glyph:
    // all of them are kept.
    for (int pass = 0; pass < 2; ++pass) {
      for (glyph13::glyph& g : store().glyphs) g[0] = static_cast<glyph13::glyph_row>(g[0] ^ 1);
      note_store_change();
      for (int k = 0; k < palette_size; ++k) palette[k] = static_cast<uint8_t>(palette[k] ^ 1);
      record_store_change();
    }
    for (int i = 0; i < history_steps; ++i) {
      put_row(static_cast<size_t>(i % c.count), 0, static_cast<glyph13::glyph_row>(store().glyphs[static_cast<size_t>(i % c.count)][0] ^ 1));
      record_store_change();
    }
    int steps = 0;
    while (undo_store_change() != changed_nothing) ++steps;
    EXPECT_EQ(steps, history_steps + 2);
    for (const glyph13::glyph& g : store().glyphs) ASSERT_EQ(g, glyph13::glyph{});
  }
  // The largest font with a Unicode table of 4,096 code points a glyph: 8 MB, no more.
  open_font(16, 32, 512, 4096);
  EXPECT_EQ(store_history_capacity(), store_history_bytes);
}

// Each step changes every glyph and every Unicode value of a font whose table takes 2 MB: about
// 4 MB of values before and after, so one step fills half of the 8 MB ring.
void change_every_glyph_and_value(int i) {
  for (glyph13::glyph& g : store().glyphs) g[0] = static_cast<glyph13::glyph_row>(i);
  for (auto& entry : store().unicode) entry[0][0] = static_cast<char32_t>(U'a' + i);
  note_store_change();
  record_store_change();
}

TEST_F(store_history, steps_larger_than_expected_make_the_oldest_go_and_one_larger_than_the_ring_is_not_kept) {
  open_font(16, 32, 512, 1024);
  ASSERT_EQ(store_history_capacity(), store_history_bytes);
  const long allocations = headless_allocations();
  for (int i = 0; i < 100; ++i) {
    put_row(0, 1, static_cast<glyph13::glyph_row>(i + 1));
    record_store_change();
  }
  change_every_glyph_and_value(1);
  change_every_glyph_and_value(2);  // there is room for it only when every step before the last goes
  ASSERT_LE(store_history_kept(), store_history_capacity());
  EXPECT_EQ(headless_allocations(), allocations) << "the ring grew";
  EXPECT_EQ(undo_store_change(), changed_glyphs);
  EXPECT_EQ(store().glyphs[511][0], 1);
  EXPECT_EQ(store().unicode[511][0][0], U'a' + 1);
  EXPECT_EQ(store().glyphs[0][1], 100);
  EXPECT_EQ(undo_store_change(), changed_nothing);
  EXPECT_EQ(redo_store_change(), changed_glyphs);
  EXPECT_EQ(store().glyphs[511][0], 2);
  // Values four times as long: a step larger than the ring, not kept; the history starts again
  // after it.
  for (auto& entry : store().unicode) entry = {glyph13::unicode_text(4096, U'b')};
  note_store_change();
  record_store_change();
  EXPECT_EQ(store_history_kept(), 0u);
  EXPECT_EQ(undo_store_change(), changed_nothing);
  EXPECT_NE(headless_printed().find("this change is larger than the undo history"), std::string::npos);
  put_row(3, 3, 3);
  record_store_change();
  EXPECT_EQ(undo_store_change(), changed_glyphs);
  EXPECT_EQ(store().glyphs[3][3], 0);
  EXPECT_EQ(store().unicode[3][0], glyph13::unicode_text(4096, U'b'));
}

// 12,000 steps of one glyph at 8x16 go round the ring's end six times, its end falling in a
// different part of a step each time: the newest ones, at least 1,024, come back one by one,
// each exactly, and go again.
TEST_F(store_history, steps_round_the_rings_end_come_back_exactly) {
  open_font(8, 16, 512);
  struct change {
    size_t code;
    int row;
    glyph13::glyph_row before, after;
  };
  std::vector<change> changes;
  for (int i = 0; i < 12000; ++i) {
    const size_t code = static_cast<size_t>(i * 5 % 512);
    const int row = i % 16;
    changes.push_back({code, row, store().glyphs[code][static_cast<size_t>(row)], static_cast<glyph13::glyph_row>(i % 255 + 1)});
    put_row(code, row, changes.back().after);
    record_store_change();
  }
  size_t undone = 0;
  while (undo_store_change() != changed_nothing) {
    const change& c = changes[changes.size() - 1 - undone++];
    ASSERT_EQ(store().glyphs[c.code][static_cast<size_t>(c.row)], c.before) << undone;
  }
  EXPECT_GE(undone, static_cast<size_t>(history_steps));
  EXPECT_LT(undone, changes.size());
  for (size_t k = changes.size() - undone; k < changes.size(); ++k) {
    ASSERT_EQ(redo_store_change(), changed_glyphs) << k;
    ASSERT_EQ(store().glyphs[changes[k].code][static_cast<size_t>(changes[k].row)], changes[k].after) << k;
  }
  EXPECT_EQ(redo_store_change(), changed_nothing);
}

TEST_F(store_history, the_ring_is_one_block_taken_with_the_font_and_given_back_by_free_store_history) {
  open_font(8, 16, 512);
  const long allocations = headless_allocations(), releases = headless_releases();
  for (int i = 0; i < 3000; ++i) {
    put_row(static_cast<size_t>(i % 512), i % 16, static_cast<glyph13::glyph_row>(i));
    record_store_change();
  }
  EXPECT_EQ(headless_allocations(), allocations);
  free_store_history();
  EXPECT_EQ(headless_releases(), releases + 1);
  EXPECT_EQ(store_history_capacity(), 0u);
  EXPECT_EQ(headless_unknown_releases(), 0);
}

TEST_F(store_history, a_font_of_its_own_size_ends_before_the_graphics_mode_when_the_ring_cannot_be_had) {
  // 0 the table, 1-256 the glyphs, 257 and 258 the cursor buffers, 259 the picture copy, 260 the
  // classic table's history, 261 the ring.
  const new_font_size fresh{16, 32, 512};
  headless_fail_allocation(261);
  EXPECT_EQ(extended_main("new.psf", nullptr, &fresh), 1);
  EXPECT_EQ(headless_mode_entries(), 0);
  EXPECT_NE(headless_printed().find("error allocating the undo history\n"), std::string::npos) << headless_printed();
  EXPECT_EQ(headless_releases(), headless_allocations());
}

}  // namespace
