// Checks on one whole run of the editor on the headless machine, shared by the soak and the
// replay script fuzz target. The observer, called at every keyboard poll and read, sees that the
// glyph table and its 256 pointers stay where start-up put them and that the font and palette
// files in the current folder keep their full sizes; after the run, run_checks::finish sees that
// the program left through its normal path, that it took no block after start-up and that no save
// left a temporary file behind.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "editor.h"
#include "font.h"
#include "palette.h"
#include "platform/headless.h"

namespace run_checks {

inline uint8_t** table = nullptr;     // the glyph table at the first poll
inline uint8_t* glyphs[glyph_count];  // its pointers then
inline long polls = 0;                // observer calls in this run
inline long start_allocations = 0;    // blocks handed out by the first poll
inline std::string problem;           // the first thing found wrong; empty while all is well

inline void note(const std::string& what) {
  if (problem.empty()) problem = "at keyboard poll " + std::to_string(polls) + ": " + what;
}

inline bool regular_file_of_size(const std::string& name, long size) {
  struct stat info;
  return stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == size;
}

inline void check_files() {
  if (!regular_file_of_size(std::string(font_file) + ".fnt", font_file_size)) note("fnt8x8.fnt is not 2048 bytes");
  if (!regular_file_of_size(std::string(palette_file) + ".pal", palette_size)) note("mode13h.pal is not 768 bytes");
}

// The replay observer.
inline void observe() {
  if (polls++ == 0) {
    start_allocations = headless_allocations();
    table = font;
    if (font != nullptr) std::copy(font, font + glyph_count, glyphs);
  }
  if (font != table || (font != nullptr && !std::equal(glyphs, glyphs + glyph_count, font))) {
    note("the glyph table's pointers changed");
  }
  check_files();
}

inline void start() {
  table = nullptr;
  polls = 0;
  problem.clear();
}

inline bool temporary_file_left() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename().string().rfind(".glyph13-", 0) == 0) return true;
  }
  return false;
}

// After run_replay_script returned: the first problem of the run, or empty.
inline std::string finish() {
  if (polls == 0) note("the editor never polled the keyboard");
  if (headless_graphics_mode()) note("the graphics mode is still on at the end");
  if (headless_mode_entries() != 1) note("the graphics mode was entered " + std::to_string(headless_mode_entries()) + " times");
  if (headless_releases() != headless_allocations()) {
    note(std::to_string(headless_allocations()) + " blocks allocated, " + std::to_string(headless_releases()) + " released");
  }
  if (headless_unknown_releases() != 0) note("a block was released that was not allocated");
  if (polls > 0 && headless_allocations() != start_allocations) note("a block was allocated after start-up");
  if (temporary_file_left()) note("a temporary file was left behind");
  check_files();
  return problem;
}

}  // namespace run_checks
