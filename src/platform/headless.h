// SPDX-License-Identifier: MIT
// What tests and the replay runner can do with the headless machine: feed keys and the clock,
// fail an allocation, and look at the display, the colour registers and the printed text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform.h"

using key_poll = int16_t (*)();  // a kbhit or getch of the caller's own

void headless_reset();  // text mode, black picture and registers, no keys, an empty clipboard, clock at 1,000,000,000 s, pointer at (160, 100), counts zero
void headless_push_key(int16_t code);      // queues one getch result; an empty queue delivers ESC
void headless_set_key_source(key_poll kbhit_hook, key_poll getch_hook);  // replaces the key queue
void headless_advance_clock(uint32_t milliseconds);  // moves the wall clock on
void headless_set_pointer(uint16_t x, uint16_t y, uint16_t buttons);  // pointer pixel and button word,
                                           // reported to the mouse driver at once
void headless_echo_stdout(bool echo);      // console text also goes to the process's standard output
                                           // (on at start; a reset leaves it as it is)

void headless_fail_allocation(long index);  // allocation number index (0 = the next) returns null
long headless_allocations();               // blocks handed out since the reset
long headless_releases();                  // blocks given back since the reset
long headless_unknown_releases();          // release calls with a pointer that was not live
void headless_fail_file_operation(long index);  // file operation number index (0 = the next) fails
long headless_file_operations();           // file operations (open, read, write, flush, sync, close,
                                           // rename) since the reset

const std::string& headless_printed();     // everything written to standard output since the reset
bool headless_graphics_mode();             // the graphics mode is up
int headless_mode_entries();               // times the graphics mode was entered since the reset
const uint8_t* headless_dac();             // the 768 colour-register values, 0-63 each
int headless_dac_uploads();                // video BIOS colour-register calls since the reset

struct mouse_call {                        // one call of the mouse driver
  mouse_registers before, after;
};
void headless_record_mouse_calls(bool record);  // start or stop recording mouse driver calls
const std::vector<mouse_call>& headless_mouse_calls();  // the calls recorded since the reset
