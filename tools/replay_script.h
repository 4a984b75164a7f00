// SPDX-License-Identifier: MIT
// Replay scripts: keyboard, mouse and clock for the editor on the headless machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "extended.h"

// The editor's keyboard call before the one being observed, and what it was answered.
struct replay_answer {
  bool first = true;   // there was none: start-up has just run
  bool getch = false;  // a getch; otherwise a kbhit
  int16_t value = 0;   // its result
};
// Called at every keyboard poll and read of a run, before it is answered, with the call before it.
using replay_observer = void (*)(const replay_answer& previous);

// Reads a whole script; false, with "LINE: what was wrong" in error, when a line cannot be read.
bool read_replay_script(const std::string& text, std::string& error);

enum replay_mode {
  replay_classic,   // the classic editor; a used-up script gives ESC for every further key
  replay_extended,  // the extended mode; a used-up script gives ESC and n, over and over, so a
                    // question about unsaved work is answered "leave without saving"
};

// Runs the editor's main on a fresh headless machine with the script last read; dumps go to
// dump_folder. A dump that cannot be written ends the process with status 1 and its message.
// Returns the exit status of the mode's main: 0 after ESC, 1 when start-up failed. The extended
// mode works on font_name and palette_name when they are given, font_name a new font of that
// size with fresh, or read at pixel_size.
int run_replay_script(const std::string& dump_folder, replay_observer watch = nullptr,
                      replay_mode mode = replay_classic, const char* font_name = nullptr,
                      const char* palette_name = nullptr, const new_font_size* fresh = nullptr,
                      std::optional<long> pixel_size = std::nullopt);
