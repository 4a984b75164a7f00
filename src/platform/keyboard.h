// SPDX-License-Identifier: MIT
// The PC keyboard, once for every backend: the keys a backend reports, by a key identity of its
// own, become keystrokes through one table, in the keyboard buffer as the BIOS keeps it; a
// request to close makes every read ESC. A backend translates its native keys into pc_key and
// reports them here, with the shift state and the text typed; it decides nothing.
//
// The window and the page read the buffer through kbhit and getch of typed_keys.cpp, which wait
// through the backend (backend.h); the headless backend gives scripted keys of its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform.h"

// A key of the PC's keyboard, whatever the backend calls it. The keypad's keys are keys of their
// own: with NumLock off they are the keys printed under their digits.
enum class pc_key : uint8_t {
  none,  // a key the PC's keyboard gives no keystroke for (a shift key, a lock)
  escape, enter, backspace, tab,
  up, down, left, right, home, end, page_up, page_down, insert, delete_key,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  keypad_0, keypad_1, keypad_2, keypad_3, keypad_4, keypad_5, keypad_6, keypad_7, keypad_8, keypad_9,
  keypad_period, keypad_enter,
  letter_a,  // the letters A to Z follow in order
  letter_z = letter_a + 25,
};

bool ctrl_without_alt(uint8_t shift_state);  // Ctrl is held, and not with Alt (AltGr may come as both)
pc_key letter_key(int index);  // the letter key index places after A (0 for A, 25 for Z)
pc_key function_key(int n);    // function key Fn, n from 1 to 12

// The keystroke a key makes under the shift state (bios_shift_state's bits), if any. Characters
// come from the text typed, not from here: a letter makes a keystroke only with Ctrl.
std::optional<keystroke> keystroke_of(pc_key key, uint8_t shift_state);

// ---- What a backend reports ----

void keyboard_attach();                       // the display opened: keys come from the keyboard
void keyboard_detach();                       // it closed: the buffer empties, every read is ESC
void keyboard_set_shift_state(uint8_t state); // the shift keys and locks now (bios_shift_state's bits)
// A key went down: its keystroke under the shift state goes into the buffer (unless the buffer is
// full); returns that keystroke, if the key makes one.
std::optional<keystroke> keyboard_press(pc_key key);
// Text typed: each printable ASCII character goes into the buffer; true when the text has one.
bool keyboard_type(std::string_view text);
void keyboard_request_close();                // the window or the page is being closed

// ---- What kbhit and getch read ----

bool keyboard_attached();                     // between keyboard_attach and keyboard_detach
bool keystroke_waiting();                     // a keystroke is in the buffer, or a close request stands
// The next code of the buffer, as getch gives it (an extended key's 0, then its scan code); ESC
// without a keyboard, while a close request stands, or when nothing waits.
int16_t next_key_code();
bool keystroke_claimed(keystroke stroke);     // the program has a command for it (claim_keystrokes)
bool unsaved_work_reported();                 // the program last said it has unsaved work (report_unsaved_work)

void keyboard_reset();  // as at power-on: detached, buffer empty, no close request, no shift keys
