// SPDX-License-Identifier: MIT
// Checks on one whole run of the editor on the headless machine, shared by the soak and the
// replay script fuzz target. The observer, called at every keyboard poll and read, sees that the
// glyph table and its 256 pointers stay where start-up put them, that the font and palette files
// in the current folder keep their full sizes, and what they hold: the checks keep their own copy
// of what each file must hold (what was there at start-up, then the glyph table at each save of
// the font and the palette at each save of the palette) and see after every command that memory
// holds the file after each load of it. A save or load that reports a failure must leave the file
// or memory as it was, and one may fail only where a file operation was made to fail. After the
// run, run_checks::finish sees that the program left through its normal path with status 0, that
// it took no block after start-up and that no save left a temporary file behind.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "editor.h"
#include "extended.h"
#include "font.h"
#include "mouse.h"
#include "palette.h"
#include "by_name_checks.h"
#include "sized.h"
#include "platform/headless.h"
#include "replay_script.h"

namespace run_checks {

using bytes = std::vector<uint8_t>;

inline uint8_t** table = nullptr;     // the glyph table at the first poll
inline uint8_t* glyphs[glyph_count];  // its pointers then
inline long polls = 0;                // observer calls in this run
inline long start_allocations = 0;    // blocks handed out by the first poll
inline std::string problem;           // the first thing found wrong; empty while all is well
inline long failing_operation = -1;   // the file operation (counted from the reset) made to fail
inline long saves = 0;                // saves that put new contents in place in this run
inline const char dump_folder[] = "dumps";  // where the dumps of a checked run go, in the current folder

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

// ---- What the files and memory must hold ----

// A file given by name holds the glyphs in its own format: view turns its bytes into the glyphs as a
// .fnt holds them, and saved_problem says what is wrong with its bytes after a save, if anything.
struct by_name_view {
  bytes (*view)(const bytes& file) = nullptr;
  std::string (*saved_problem)(const bytes& file, const bytes& glyphs) = nullptr;
};

struct file_model {
  std::string name;  // fnt8x8.fnt or mode13h.pal, or the font given by name
  bytes must_hold;   // what the file held at start-up, then what each save put in it
  bytes held;        // what it held when last read
  struct stat seen = {};  // the file then: a change of inode, size or time makes it be read again
  by_name_view by_name;   // none for the classic files
  bytes viewed;           // held through by_name.view, made again when held is read again
  bool viewed_fresh = false;
};
inline file_model font_model, palette_model;

inline bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
         a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// What the file holds now; read only when it changed since it was last read.
inline const bytes& on_disk(file_model& file) {
  struct stat info = {};
  if (stat(file.name.c_str(), &info) == 0 && same_file(info, file.seen) && !file.held.empty()) return file.held;
  file.seen = info;
  file.held.clear();
  file.viewed_fresh = false;
  const int descriptor = open(file.name.c_str(), O_RDONLY | O_NONBLOCK);
  if (descriptor < 0) return file.held;
  uint8_t block[4096];
  for (ssize_t n; (n = read(descriptor, block, sizeof block)) > 0;) file.held.insert(file.held.end(), block, block + n);
  close(descriptor);
  return file.held;
}

// What the file holds now, as the editor holds it.
inline bytes contents(file_model& file) {
  const bytes& raw = on_disk(file);
  if (file.by_name.view == nullptr) return raw;
  if (!file.viewed_fresh) file.viewed = file.by_name.view(raw), file.viewed_fresh = true;
  return file.viewed;
}

// The glyphs the editor holds: the classic table's as a .fnt holds them, or, when the extended mode
// edits a font of another size or count, the store's as by_name_checks::held_glyphs gives them.
inline bytes glyph_memory() {
  bytes b;
  if (extended_glyphs_in_store()) return by_name_checks::held_glyphs(store());
  if (font == nullptr) return b;
  for (int k = 0; k < glyph_count; ++k) b.insert(b.end(), font[k], font[k] + glyph_rows);
  return b;
}

inline bytes palette_memory() { return bytes(palette, palette + palette_size); }

// The commands that touch the files, as the editor's keys and buttons give them.
enum class file_command { none, start, save_font, load_font, save_palette, load_palette, save_unsaved };

inline file_command key_command(int16_t code) {
  switch (code) {
    case 's': return file_command::save_font;
    case 'l': return file_command::load_font;
    case 'p': return file_command::save_palette;
    case 'g': return file_command::load_palette;
    default: return file_command::none;
  }
}

// A polling pass with the left button down on [S]ave, [L]oad, Put Pal or Get Pal, one above the other.
inline file_command button_command() {
  if (mouse_1 == 0 || mouse_x < 128 || mouse_x >= 192 || mouse_y < 64 || mouse_y >= 96) return file_command::none;
  constexpr file_command buttons[] = {file_command::save_font, file_command::load_font, file_command::save_palette,
                                      file_command::load_palette};
  return buttons[(mouse_y - 64) / 8];
}

inline replay_mode mode = replay_classic;  // the mode the run is in
inline bool second_code_due = false;  // the previous getch gave the 0 of an extended key
inline bool key_only_waited_for = false;  // start-up could not read the palette, or the extended
                                          // mode's help is up: the next keystroke is no command
inline bool question_up = false;  // the extended mode asks "Save changes? (y/n)"
inline bool preview_typed = false;  // the extended mode's F2 takes keys as the preview's text until Enter or ESC
inline bool button_held = false;  // a button (the extended mode: the left or the right) was down at the last pass

// A polling pass: the classic mode acts on a button on every pass it is held down; the extended
// mode once, on the pass where the press starts, from no button held (the right button held
// first makes a press of its own, which the left one then joins).
inline file_command pass_command() {
  const bool press_starts = !button_held || mode == replay_classic;
  button_held = mouse_1 != 0 || (mode == replay_extended && mouse_2 != 0);
  return press_starts ? button_command() : file_command::none;
}

// A keystroke: a command, the answer to the extended mode's question (y saves what is unsaved),
// or the key the help or start-up waited for.
inline file_command keystroke_command(int16_t code, bool unsaved) {
  if (key_only_waited_for) {
    key_only_waited_for = false;
    return file_command::none;
  }
  if (preview_typed) {
    preview_typed = code != '\r' && code != key_escape;
    return file_command::none;
  }
  if (question_up) {
    question_up = code != 'y' && code != 'Y' && code != 'n' && code != 'N' && code != key_escape;
    return code == 'y' || code == 'Y' ? file_command::save_unsaved : file_command::none;
  }
  if (mode == replay_extended && code == key_escape) question_up = unsaved;  // without unsaved work it ends
  if (mode == replay_extended && code == 256 + scan_f1) key_only_waited_for = true;  // the help
  if (mode == replay_extended && code == 256 + scan_f2) preview_typed = true;
  return code < 256 ? key_command(code) : file_command::none;
}

// What the editor did between the previous keyboard call and this one; unsaved: memory differs
// from what the files must hold.
inline file_command command_since(const replay_answer& previous, bool unsaved) {
  if (previous.first) return file_command::start;
  if (!previous.getch) return previous.value == 0 ? pass_command() : file_command::none;
  if (previous.value == 0 && !second_code_due) {
    second_code_due = true;
    return file_command::none;
  }
  const int16_t code = second_code_due ? static_cast<int16_t>(256 + previous.value) : previous.value;
  second_code_due = false;
  return keystroke_command(code, unsaved);
}

// The state at the previous observation.
inline bytes glyphs_before, palette_before;
inline size_t printed_before = 0;
inline long operations_before = 0;

// Whether the file operation made to fail was one of those since the previous observation.
inline bool fault_since() {
  return failing_operation >= operations_before && failing_operation < headless_file_operations();
}

// A save: new contents in place and no message, or a message and the old contents.
inline void check_save(file_model& file, const bytes& memory, bool reported_failure) {
  const ino_t before = file.seen.st_ino;
  const bytes now = contents(file);
  if (reported_failure) {
    if (!fault_since()) note("a save of " + file.name + " failed where no file operation failed");
    if (now != file.must_hold) note("a failed save changed " + file.name);
    return;
  }
  if (now != memory) note(file.name + " does not hold what was saved");
  if (file.by_name.saved_problem != nullptr) {
    if (const std::string problem = file.by_name.saved_problem(on_disk(file), memory); !problem.empty()) note(problem);
  }
  file.must_hold = memory;
  if (file.seen.st_ino != before) ++saves;  // a save of what the file held already may write nothing
}

// The extended mode's y to its question saves each file whose contents differ from memory: the
// file then holds memory, or, when that save failed, what it held.
inline void check_save_if_unsaved(file_model& file, const bytes& memory) {
  const ino_t before = file.seen.st_ino;
  const bytes now = contents(file);
  if (now == memory && now != file.must_hold) {
    file.must_hold = memory;
    if (file.seen.st_ino != before) ++saves;
  }
}

// A read stopped by a failed operation keeps what it read: the file's bytes up to a point, then the old ones.
inline bool read_part_way(const bytes& file, const bytes& before, const bytes& after) {
  const size_t reached = std::mismatch(after.begin(), after.end(), file.begin(), file.end()).first - after.begin();
  return after.size() == before.size() && std::equal(after.begin() + reached, after.end(), before.begin() + reached);
}

// A load: memory holds the file and no message, or a message and memory as it was.
inline void check_load(const file_model& file, const bytes& before, const bytes& after, bool reported_failure) {
  if (reported_failure) {
    if (!fault_since()) note("a load of " + file.name + " failed where no file operation failed");
    if (after != before) note("a failed load of " + file.name + " changed memory");
  } else if (after != file.must_hold && !(fault_since() && read_part_way(file.must_hold, before, after))) {
    note("memory does not hold what " + file.name + " holds after loading it");
  }
}

inline void check_contents(const replay_answer& previous) {
  const bytes glyphs_now = glyph_memory(), palette_now = palette_memory();
  const std::string said = headless_printed().substr(std::min(printed_before, headless_printed().size()));
  const bool reported_failure = said.find("Unable to") != std::string::npos || said.find("could not be") != std::string::npos ||
                                said.find("cannot be") != std::string::npos;
  const bool unsaved = glyphs_now != font_model.must_hold || palette_now != palette_model.must_hold;
  switch (command_since(previous, unsaved)) {
    case file_command::start:
      check_load(font_model, glyphs_before, glyphs_now, false);
      key_only_waited_for = reported_failure;
      if (!reported_failure) check_load(palette_model, palette_before, palette_now, false);
      break;
    case file_command::save_font: check_save(font_model, glyphs_now, reported_failure); break;
    case file_command::save_palette: check_save(palette_model, palette_now, reported_failure); break;
    case file_command::load_font: check_load(font_model, glyphs_before, glyphs_now, reported_failure); break;
    case file_command::load_palette: check_load(palette_model, palette_before, palette_now, reported_failure); break;
    case file_command::save_unsaved:
      check_save_if_unsaved(font_model, glyphs_now);
      check_save_if_unsaved(palette_model, palette_now);
      break;
    case file_command::none: break;
  }
  for (file_model* file : {&font_model, &palette_model}) {
    if (contents(*file) != file->must_hold) note(file->name + " changed without a save of it");
  }
  glyphs_before = glyphs_now;
  palette_before = palette_now;
  printed_before = headless_printed().size();
  operations_before = headless_file_operations();
}

// The replay observer.
inline void observe(const replay_answer& previous) {
  if (polls++ == 0) {
    start_allocations = headless_allocations();
    table = font;
    if (font != nullptr) std::copy(font, font + glyph_count, glyphs);
  }
  if (font != table || (font != nullptr && !std::equal(glyphs, glyphs + glyph_count, font))) {
    note("the glyph table's pointers changed");
  }
  check_files();
  if (font != nullptr) check_contents(previous);
}

// Before a run of the mode, with the font and palette files in place: what they hold is what they must hold.
// font_name: the font the extended mode opens by name, seen through by_name.
inline void start(replay_mode run_mode = replay_classic, const char* font_name = nullptr, by_name_view by_name = {}) {
  headless_echo_stdout(false);  // the checks read the text the editor prints from the machine
  mode = run_mode;
  table = nullptr;
  polls = saves = 0;
  problem.clear();
  failing_operation = -1;
  font_model = {font_name != nullptr ? std::string(font_name) : std::string(font_file) + ".fnt", {}, {}, {}, by_name, {}, false};
  palette_model = {std::string(palette_file) + ".pal", {}, {}, {}, {}, {}, false};
  for (file_model* file : {&font_model, &palette_model}) file->must_hold = contents(*file);
  glyphs_before = bytes(font_file_size, 0);  // start-up reads into blank glyphs and a black palette
  palette_before = bytes(palette_size, 0);
  printed_before = 0;
  operations_before = 0;
  second_code_due = key_only_waited_for = question_up = preview_typed = button_held = false;
}

inline bool temporary_file_left() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (entry.path().filename().string().rfind(".glyph13-", 0) == 0) return true;
  }
  return false;
}

// After run_replay_script returned status: the first problem of the run, or empty.
inline std::string finish(int status) {
  if (status != 0) note("the editor ended with status " + std::to_string(status));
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
