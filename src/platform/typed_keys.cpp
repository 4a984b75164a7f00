// SPDX-License-Identifier: MIT
// kbhit and getch of the machines a person types on (the window, the page): keystrokes from the
// shared keyboard buffer (keyboard.h), waiting through the backend (backend.h). Before the
// display opens and after it closes there is no keyboard to read: ESC is always waiting.
#include "backend.h"
#include "keyboard.h"
#include "platform.h"

int16_t kbhit() {
  if (!keyboard_attached()) return 1;
  const bool pointer_changed = backend_take_input();
  if (keystroke_waiting()) return 1;
  if (pointer_changed) return 0;  // the program reads the mouse before anything else happens
  backend_wait_for_input(true);
  backend_take_input();
  return keystroke_waiting() ? 1 : 0;
}

int16_t getch() {
  if (keyboard_attached()) {
    for (bool pointer_changed = backend_take_input(); !keystroke_waiting(); pointer_changed = backend_take_input()) {
      if (!pointer_changed) backend_wait_for_input(false);
    }
  }
  return next_key_code();
}
