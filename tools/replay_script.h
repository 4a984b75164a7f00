// Replay scripts: keyboard, mouse and clock for the editor on the headless machine.
#pragma once

#include <string>

using replay_observer = void (*)();  // called at every keyboard poll and read of a run

// Reads a whole script; false, with "LINE: what was wrong" in error, when a line cannot be read.
bool read_replay_script(const std::string& text, std::string& error);

enum replay_mode {
  replay_classic,   // the classic editor; a used-up script gives ESC for every further key
  replay_extended,  // the extended mode; a used-up script gives ESC and n, over and over, so a
                    // question about unsaved work is answered "leave without saving"
};

// Runs the editor's main on a fresh headless machine with the script last read; dumps go to
// dump_folder. A dump that cannot be written ends the process with status 1 and its message.
// Returns the exit status of the mode's main (the classic one always gives 0). The extended mode
// works on font_name and palette_name when they are given.
int run_replay_script(const std::string& dump_folder, replay_observer watch = nullptr,
                      replay_mode mode = replay_classic, const char* font_name = nullptr,
                      const char* palette_name = nullptr);
