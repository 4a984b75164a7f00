// SPDX-License-Identifier: MIT
// The shared keyboard of the window and the page: keys to keystrokes through its table, the
// keyboard buffer as getch reads it, and the close request.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "extended.h"
#include "platform/headless.h"
#include "platform/keyboard.h"

namespace {

class shared_keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    keyboard_attach();
  }
  void TearDown() override {
    keyboard_reset();
    claim_keystrokes(nullptr);
  }
  static std::vector<int16_t> read_codes(size_t count) {
    std::vector<int16_t> codes;
    while (codes.size() < count) codes.push_back(next_key_code());
    return codes;
  }
};

constexpr uint8_t ctrl = ctrl_held, alt = alt_held, num_lock = num_lock_on, shift = shift_left_held;

TEST_F(shared_keyboard, the_table_gives_each_key_the_keystroke_of_the_pc_keyboard) {
  struct key_case {
    pc_key key;
    uint8_t state;
    std::optional<keystroke> made;
  };
  const key_case cases[] = {
      {pc_key::escape, 0, keystroke{key_escape}},
      {pc_key::enter, ctrl, keystroke{13}},
      {pc_key::keypad_enter, num_lock, keystroke{13}},
      {pc_key::backspace, 0, keystroke{8}},
      {pc_key::tab, shift, keystroke{9}},
      {pc_key::up, 0, extended_key(scan_up)},
      {pc_key::up, ctrl, extended_key(scan_ctrl_up)},
      {pc_key::down, ctrl, extended_key(scan_ctrl_down)},
      {pc_key::left, ctrl, extended_key(scan_ctrl_left)},
      {pc_key::right, ctrl, extended_key(scan_ctrl_right)},
      {pc_key::right, ctrl | alt, extended_key(scan_right)},  // Ctrl with Alt is no Ctrl
      {pc_key::page_down, 0, extended_key(scan_page_down)},
      {pc_key::delete_key, 0, extended_key(scan_delete)},
      {pc_key::f1, 0, extended_key(scan_f1)},
      {pc_key::f10, ctrl, extended_key(scan_f10)},
      {pc_key::f12, 0, extended_key(scan_f12)},
      {pc_key::keypad_8, 0, extended_key(scan_up)},  // NumLock off: the key under the digit
      {pc_key::keypad_4, ctrl, extended_key(scan_ctrl_left)},
      {pc_key::keypad_0, 0, extended_key(scan_insert)},
      {pc_key::keypad_period, 0, extended_key(scan_delete)},
      {pc_key::keypad_5, 0, std::nullopt},
      {pc_key::keypad_8, num_lock, std::nullopt},  // NumLock on: the digit is text
      {pc_key::letter_a, shift, std::nullopt},     // letters are text
      {pc_key::letter_a, ctrl, keystroke{1}},
      {pc_key::letter_z, ctrl | shift, keystroke{26}},
      {pc_key::letter_z, ctrl | alt, std::nullopt},
      {pc_key::none, ctrl, std::nullopt},
  };
  for (const key_case& c : cases) {
    EXPECT_EQ(keystroke_of(c.key, c.state), c.made) << "key " << static_cast<int>(c.key) << ", state " << int{c.state};
  }
}

TEST_F(shared_keyboard, keys_leave_the_buffer_in_order_an_extended_key_as_0_then_its_scan_code) {
  EXPECT_EQ(keyboard_press(pc_key::up), extended_key(scan_up));
  EXPECT_TRUE(keyboard_type("a\tb\xc3\xa9"));  // printable ASCII only
  EXPECT_FALSE(keyboard_type("\xc3\xa9"));
  keyboard_set_shift_state(ctrl | num_lock);
  EXPECT_EQ(bios_shift_state(), ctrl | num_lock);
  EXPECT_EQ(keyboard_press(pc_key::letter_z), keystroke{26});
  EXPECT_EQ(keyboard_press(pc_key::keypad_8), std::nullopt);
  EXPECT_EQ(read_codes(5), (std::vector<int16_t>{0, scan_up, 'a', 'b', 26}));
  EXPECT_FALSE(keystroke_waiting());
}

TEST_F(shared_keyboard, a_full_buffer_of_64_codes_drops_a_key_that_does_not_fit_whole) {
  keyboard_type(std::string(62, 'a'));
  keyboard_press(pc_key::up);    // codes 63 and 64
  keyboard_press(pc_key::down);  // no room
  keyboard_type("b");            // no room
  EXPECT_EQ(read_codes(1), std::vector<int16_t>{'a'});
  keyboard_press(pc_key::down);  // room for one code only
  keyboard_type("c");
  const std::vector<int16_t> codes = read_codes(64);  // 61 'a', then the rest
  EXPECT_EQ(std::vector<int16_t>(codes.begin() + 61, codes.end()), (std::vector<int16_t>{0, scan_up, 'c'}));
  EXPECT_FALSE(keystroke_waiting());
}

TEST_F(shared_keyboard, a_close_request_makes_every_read_esc_until_it_is_withdrawn) {
  keyboard_type("a");
  keyboard_request_close();
  EXPECT_TRUE(keystroke_waiting());
  EXPECT_EQ(read_codes(3), (std::vector<int16_t>{key_escape, key_escape, key_escape}));
  withdraw_close_request();
  EXPECT_EQ(read_codes(1), std::vector<int16_t>{'a'});  // the keys typed are still there
  EXPECT_FALSE(keystroke_waiting());
  keyboard_request_close();
  EXPECT_TRUE(keystroke_waiting());  // with nothing typed, ESC waits
}

TEST_F(shared_keyboard, without_a_display_every_read_is_esc_and_the_keys_typed_are_gone) {
  keyboard_type("ab");
  keyboard_detach();
  EXPECT_EQ(read_codes(2), (std::vector<int16_t>{key_escape, key_escape}));
  keyboard_attach();
  EXPECT_FALSE(keystroke_waiting());
}

TEST_F(shared_keyboard, read_keystroke_takes_an_extended_keys_two_codes_as_one) {
  for (int16_t code : {0, 72, int{'y'}, 0, 27}) headless_push_key(code);
  EXPECT_EQ(read_keystroke(), extended_key(scan_up));
  EXPECT_EQ(read_keystroke(), keystroke{'y'});
  EXPECT_EQ(read_keystroke(), extended_key(key_escape));  // no ESC: an extended key
}

// Of the keys a browser has a use for, the page keeps those the extended mode has commands for.
TEST_F(shared_keyboard, the_extended_mode_claims_the_keystrokes_of_its_commands_and_no_others) {
  EXPECT_FALSE(keystroke_claimed(keystroke{key_undo}));  // nothing claimed yet
  claim_keystrokes(extended_mode_has_command);
  for (const keystroke stroke : {keystroke{key_undo}, keystroke{key_redo}, keystroke{key_copy}, keystroke{key_paste},
                                 extended_key(scan_f1), extended_key(scan_f2), extended_key(scan_ctrl_left)}) {
    EXPECT_TRUE(keystroke_claimed(stroke)) << stroke.code << " " << stroke.scan;
  }
  for (const keystroke stroke : {keystroke{2}, extended_key(scan_f10), extended_key(scan_f11)}) {
    EXPECT_FALSE(keystroke_claimed(stroke)) << stroke.code << " " << stroke.scan;
  }
}

}  // namespace
