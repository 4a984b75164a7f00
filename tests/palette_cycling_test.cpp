// SPDX-License-Identifier: MIT
// Colours cycling by the clock, and dimming the palette.
#include "test_support.h"

namespace {

class palette_cycling : public test::fresh_machine {
 protected:
  // Both timers restart at 0, so no time from an earlier test counts towards the first step. Entry
  // 252 gets 10 in all three of its bytes, and the next ones 20, 30 and 40, which tells the four
  // colours apart wherever they move.
  void SetUp() override {
    fresh_machine::SetUp();
    time_pointer = {};
    old_palette_timer = palette_timer = 0;
    max_palette_timer = 250;
    for (int k = 0; k < 4; ++k) std::fill(palette + 3 * (252 + k), palette + 3 * (253 + k), 10 * (k + 1));
  }
  // The red value of entries 252-255 as letters, A for the colour that started in 252.
  static std::string block() {
    // A value of 10 reads as A and 40 as D, so "BCDA" means that each colour moved down one entry
    // and the one from 252 went round to 255.
    std::string letters;
    for (int k = 0; k < 4; ++k) letters += static_cast<char>('A' + palette[3 * (252 + k)] / 10 - 1);
    return letters;
  }
};

TEST_F(palette_cycling, the_first_call_steps_at_once_and_four_steps_bring_the_colours_round) {
  std::vector<std::string> seen;
  for (int step = 0; step < 4; ++step) {
    palette_switch(252);
    seen.push_back(block());
    // Exactly 250 ms pass between calls, the shortest wait that lets every later call step.
    headless_advance_clock(250);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"BCDA", "CDAB", "DABC", "ABCD"}));
  EXPECT_EQ(headless_dac_uploads(), 4);
  EXPECT_EQ(palette_flag, 0);
}

TEST_F(palette_cycling, calls_within_250_ms_change_nothing_but_the_timer) {
  palette_switch(252);
  const uint32_t after_first = palette_timer;
  headless_advance_clock(100);
  palette_switch(252);
  // 100 + 149 is 249 ms since the step, one short. The wait is counted from the last step and not
  // from the last call, so the calls in between do not put the next step off, though each one
  // brings palette_timer up to date.
  headless_advance_clock(149);
  palette_switch(252);
  EXPECT_EQ(block(), "BCDA");
  EXPECT_EQ(headless_dac_uploads(), 1);
  EXPECT_EQ(palette_timer, after_first + 249);
  headless_advance_clock(1);
  palette_switch(252);
  EXPECT_EQ(block(), "CDAB");
}

TEST_F(palette_cycling, after_a_long_pause_one_step_and_the_next_250_ms_later) {
  palette_switch(252);
  // 5000 ms would hold twenty steps, but the missed ones are not made up: a single step is taken,
  // and the next wait starts from it.
  headless_advance_clock(5000);
  palette_switch(252);
  EXPECT_EQ(block(), "CDAB");
  headless_advance_clock(249);
  palette_switch(252);
  EXPECT_EQ(block(), "CDAB");
  headless_advance_clock(1);
  palette_switch(252);
  EXPECT_EQ(block(), "DABC");
}

TEST_F(palette_cycling, a_step_loads_only_its_four_registers) {
  gfxlib::_setvideomode(gfxlib::graphics_mode);
  std::vector<uint8_t> dac_before(headless_dac(), headless_dac() + 768);
  // If a step loaded the whole table, this value would reach the registers and the comparison of
  // the first 756 bytes would fail.
  palette[0] = 33;  // changed but not uploaded
  palette_switch(252);
  const uint8_t* dac = headless_dac();
  EXPECT_TRUE(std::equal(dac_before.begin(), dac_before.begin() + 3 * 252, dac));
  // The values 10 to 40 fit the registers' six bits, so registers and table can be compared
  // directly.
  for (int i = 3 * 252; i < 768; ++i) EXPECT_EQ(dac[i], palette[i]);
}

TEST_F(palette_cycling, a_block_past_entry_255_is_not_touched) {
  const std::vector<uint8_t> before(palette, palette + palette_size);
  // A block is four entries, so one from 253 would end at 256, past the last entry. Such a call is
  // refused whole: nothing moves and nothing is uploaded.
  palette_switch(253);
  palette_switch(255);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), palette));
  EXPECT_EQ(headless_dac_uploads(), 0);
}

TEST_F(palette_cycling, adjust_palette_shifts_every_value_right) {
  struct shift_case {
    uint8_t shift;
    std::vector<int> from, to;
  };
  // Each four values repeat over the whole table. A shift of 1 drops the low bit, so 63 and 62
  // both become 31; a shift of 8, the full width of a byte, must still give 0 even from 255.
  for (const shift_case& c : std::vector<shift_case>{{1, {63, 62, 1, 0}, {31, 31, 0, 0}},
                                                     {0, {63, 62, 1, 0}, {63, 62, 1, 0}},
                                                     {6, {63, 32, 1, 0}, {0, 0, 0, 0}},
                                                     {7, {63, 62, 1, 0}, {0, 0, 0, 0}},
                                                     {8, {255, 62, 1, 0}, {0, 0, 0, 0}}}) {
    for (int i = 0; i < palette_size; ++i) palette[i] = static_cast<uint8_t>(c.from[i % 4]);
    adjust_palette(c.shift);
    for (int i = 0; i < palette_size; ++i) ASSERT_EQ(palette[i], c.to[i % 4]) << "shift " << int(c.shift);
  }
  // Only the table is dimmed; the registers keep their colours until something uploads it.
  EXPECT_EQ(headless_dac_uploads(), 0);
}

}  // namespace

namespace {

// The whole editor cycles colours 252-255 on its polling passes, timed by the wall clock.
TEST_F(palette_cycling, the_editor_cycles_252_to_255_four_times_a_second_while_it_polls) {
  // The replay runs as a separate program, so the colours have to reach it through the palette
  // file instead of the palette array.
  std::vector<uint8_t> colors = test::file_bytes("mode13h.pal");
  for (int k = 0; k < 4; ++k) std::fill(colors.begin() + 3 * (252 + k), colors.begin() + 3 * (253 + k), 10 * (k + 1));
  test::write_file("mode13h.pal", colors);
  // The first pass steps at once, 249 ms more do nothing and the 250th steps. The pause of 5000 ms
  // then gives one step, and the wait after it is again 249 without and 1 with, which makes four
  // steps in all and brings s6 back to the order of s0.
  ASSERT_EQ(test::run_replay("dump s0\npasses 1\ndump s1\nclock 249\npasses 1\ndump s2\nclock 1\npasses 1\ndump s3\n"
                             "clock 5000\npasses 1\ndump s4\nclock 249\npasses 1\ndump s5\nclock 1\npasses 1\ndump s6\n")
                .status,
            0);
  std::vector<std::string> seen;
  for (int i = 0; i <= 6; ++i) {
    const std::vector<uint8_t> raw = test::file_bytes("out/s" + std::to_string(i) + ".raw");
    std::string letters;
    // The colour registers follow the dump's 64000 pixels, three bytes an entry, so the red of
    // entry 252 is byte 64756.
    for (int k = 0; k < 4; ++k) letters += static_cast<char>('A' + raw.at(64000 + 3 * (252 + k)) / 10 - 1);
    seen.push_back(letters);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"ABCD", "BCDA", "BCDA", "CDAB", "DABC", "DABC", "ABCD"}));
}

}  // namespace
