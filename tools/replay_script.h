// Replay scripts: keyboard, mouse and clock for the editor on the headless machine.
#pragma once

#include <cstdint>
#include <string>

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

// Runs the editor's main on a fresh headless machine with the script last read; dumps go to
// dump_folder. Returns the editor's exit status. A dump that cannot be written ends the process
// with status 1 and its message.
int run_replay_script(const std::string& dump_folder, replay_observer watch = nullptr);
