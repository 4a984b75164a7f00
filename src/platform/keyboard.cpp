// SPDX-License-Identifier: MIT
// The PC keyboard's shared part: the table from keys to keystrokes, the keyboard buffer, the
// close request and the shift state (keyboard.h).
#include "keyboard.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "platform.h"

namespace {

// ---- Keys to keystrokes ----

struct key_row {
  pc_key key;
  keystroke plain;
  std::optional<keystroke> with_ctrl = std::nullopt;  // Ctrl with the key, where that is another keystroke
};

// The keys without a character of their own; F1 to F10 run in order from scan_f1, and Ctrl with
// a letter is the letter's place in the alphabet (Ctrl+A is 1), as the PC's keyboard BIOS gave them.
constexpr key_row key_table[] = {
    {pc_key::escape, {key_escape}},
    {pc_key::enter, {13}},
    {pc_key::keypad_enter, {13}},
    {pc_key::backspace, {8}},
    {pc_key::tab, {9}},
    {pc_key::up, extended_key(scan_up), extended_key(scan_ctrl_up)},
    {pc_key::down, extended_key(scan_down), extended_key(scan_ctrl_down)},
    {pc_key::left, extended_key(scan_left), extended_key(scan_ctrl_left)},
    {pc_key::right, extended_key(scan_right), extended_key(scan_ctrl_right)},
    {pc_key::home, extended_key(scan_home)},
    {pc_key::end, extended_key(scan_end)},
    {pc_key::page_up, extended_key(scan_page_up)},
    {pc_key::page_down, extended_key(scan_page_down)},
    {pc_key::insert, extended_key(scan_insert)},
    {pc_key::delete_key, extended_key(scan_delete)},
    {pc_key::f11, extended_key(scan_f11)},
    {pc_key::f12, extended_key(scan_f12)},
};

// The keypad with NumLock off: the keys printed under its digits, Ctrl with them included. With
// NumLock on its digits are text.
struct keypad_row {
  pc_key keypad, printed;
};
constexpr keypad_row keypad_keys[] = {
    {pc_key::keypad_8, pc_key::up},       {pc_key::keypad_2, pc_key::down},
    {pc_key::keypad_4, pc_key::left},     {pc_key::keypad_6, pc_key::right},
    {pc_key::keypad_7, pc_key::home},     {pc_key::keypad_1, pc_key::end},
    {pc_key::keypad_9, pc_key::page_up},  {pc_key::keypad_3, pc_key::page_down},
    {pc_key::keypad_0, pc_key::insert},   {pc_key::keypad_period, pc_key::delete_key},
};

pc_key printed_key(pc_key key) {
  const auto* row = std::find_if(std::begin(keypad_keys), std::end(keypad_keys),
                                 [key](const keypad_row& r) { return r.keypad == key; });
  return row != std::end(keypad_keys) ? row->printed : key;
}

int place(pc_key key, pc_key first) { return static_cast<int>(key) - static_cast<int>(first); }
bool in_range(pc_key key, pc_key first, pc_key last) { return key >= first && key <= last; }

// ---- The keyboard buffer ----
// It holds 64 codes, as getch gives them: an extended key takes two. A key that does not fit
// whole is dropped, as a full buffer drops keys.

constexpr size_t buffer_codes = 64;
keystroke buffer[buffer_codes];
size_t first_stroke = 0;      // index of the keystroke getch reads next
size_t strokes_held = 0;
size_t codes_held = 0;
bool scan_code_due = false;   // getch gave the first keystroke's 0; its scan code comes next

size_t codes_of(keystroke stroke) { return is_extended(stroke) ? 2 : 1; }

void put_in_buffer(keystroke stroke) {
  if (codes_held + codes_of(stroke) > buffer_codes) return;
  buffer[(first_stroke + strokes_held++) % buffer_codes] = stroke;
  codes_held += codes_of(stroke);
}

int16_t take_code() {
  const keystroke stroke = buffer[first_stroke];
  --codes_held;
  if (is_extended(stroke) && !scan_code_due) {
    scan_code_due = true;
    return 0;
  }
  scan_code_due = false;
  first_stroke = (first_stroke + 1) % buffer_codes;
  --strokes_held;
  return is_extended(stroke) ? stroke.scan : stroke.code;
}

void empty_buffer() {
  first_stroke = strokes_held = codes_held = 0;
  scan_code_due = false;
}

bool attached = false;
bool close_requested = false;  // the window or the page is being closed: every key from now on is ESC
uint8_t shift_state = 0;
bool (*claims)(keystroke) = nullptr;  // the program's test of its keystrokes
bool unsaved_work = false;            // the program's last word on work not in its files

}  // namespace

bool ctrl_without_alt(uint8_t state) { return (state & (ctrl_held | alt_held)) == ctrl_held; }
pc_key letter_key(int index) { return static_cast<pc_key>(static_cast<int>(pc_key::letter_a) + index); }
pc_key function_key(int n) { return static_cast<pc_key>(static_cast<int>(pc_key::f1) + n - 1); }

std::optional<keystroke> keystroke_of(pc_key key, uint8_t state) {
  const bool ctrl = ctrl_without_alt(state);
  if ((state & num_lock_on) == 0) key = printed_key(key);
  if (in_range(key, pc_key::letter_a, pc_key::letter_z)) {
    if (!ctrl) return std::nullopt;
    return keystroke{static_cast<int16_t>(place(key, pc_key::letter_a) + 1)};
  }
  if (in_range(key, pc_key::f1, pc_key::f10)) {
    return extended_key(static_cast<int16_t>(scan_f1 + place(key, pc_key::f1)));
  }
  const auto* row =
      std::find_if(std::begin(key_table), std::end(key_table), [key](const key_row& r) { return r.key == key; });
  if (row == std::end(key_table)) return std::nullopt;
  return ctrl && row->with_ctrl ? *row->with_ctrl : row->plain;
}

void keyboard_attach() { attached = true; }

void keyboard_detach() {
  attached = false;
  empty_buffer();
}

void keyboard_set_shift_state(uint8_t state) { shift_state = state; }
uint8_t bios_shift_state() { return shift_state; }

std::optional<keystroke> keyboard_press(pc_key key) {
  const std::optional<keystroke> stroke = keystroke_of(key, shift_state);
  if (stroke) put_in_buffer(*stroke);
  return stroke;
}

bool keyboard_type(std::string_view text) {
  bool typed = false;
  for (const char c : text) {
    if (c < 32 || c > 126) continue;  // printable ASCII; other characters have no code
    put_in_buffer({c});
    typed = true;
  }
  return typed;
}

void keyboard_request_close() { close_requested = true; }
void withdraw_close_request() { close_requested = false; }

bool keyboard_attached() { return attached; }
bool keystroke_waiting() { return close_requested || strokes_held > 0; }

int16_t next_key_code() {
  if (!attached || close_requested || strokes_held == 0) return key_escape;
  return take_code();
}

void claim_keystrokes(bool (*has_command)(keystroke)) { claims = has_command; }
void report_unsaved_work(bool unsaved) { unsaved_work = unsaved; }
bool unsaved_work_reported() { return unsaved_work; }
bool keystroke_claimed(keystroke stroke) { return claims != nullptr && claims(stroke); }

keystroke read_keystroke() {
  const int16_t code = getch();
  return code == 0 ? extended_key(getch()) : keystroke{code};
}

void keyboard_reset() {
  keyboard_detach();
  withdraw_close_request();
  shift_state = 0;
  unsaved_work = false;
}
