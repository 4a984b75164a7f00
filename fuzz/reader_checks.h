// SPDX-License-Identifier: MIT
// What the fuzz targets do with one input, shared with the regression test that replays every
// input they ever found and their seed corpus: each check feeds the bytes to one of the editor's
// readers in the current folder and returns what it found wrong, or an empty string. The
// sanitizers are the main judge; the checks add what a reader must do with any bytes at all.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/file_bytes.h"
#include "editor.h"
#include "font.h"
#include "mouse.h"
#include "palette.h"
#include "platform/headless.h"
#include "replay_script.h"
#include "run_checks.h"

namespace reader_checks {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

using test_files::file_bytes;

inline void write_bytes(const fs::path& name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// What a reader leaves in a table of the file's full size that held before: the file's bytes as
// far as they reach, the old contents after that.
inline bytes after_reading(const uint8_t* data, size_t size, const bytes& before) {
  bytes expected = before;
  std::copy(data, data + std::min(size, before.size()), expected.begin());
  return expected;
}

// A pattern that an input rarely holds: shows which bytes a reader did not reach.
inline bytes pattern(size_t size, uint8_t seed) {
  bytes b(size);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(seed + 37 * i);
  return b;
}

// ---- The font file ----

inline bytes glyph_table() {
  bytes b;
  for (int k = 0; k < glyph_count; ++k) b.insert(b.end(), font[k], font[k] + glyph_rows);
  return b;
}

inline void set_glyph_table(const bytes& b) {
  for (int k = 0; k < glyph_count; ++k) std::copy(&b[glyph_rows * k], &b[glyph_rows * (k + 1)], font[k]);
}

// read_font and load of these bytes, then a save and a load of the result, on a table filled
// with a pattern first.
inline std::string font_round_trip(const uint8_t* data, size_t size) {
  const std::string file = std::string(font_file) + ".fnt";
  const bytes before = pattern(font_file_size, 0x5A);
  set_glyph_table(before);
  const bytes expected = after_reading(data, size, before);
  if (read_font(font_file) != 1 || glyph_table() != expected) return "read_font did not read the file as it is";
  set_glyph_table(before);
  if (load(font_file) != 1 || glyph_table() != expected) return "load did not read the file as it is";
  if (save(font_file) != 1 || file_bytes(file) != expected) return "save did not write the glyph table as it is";
  set_glyph_table(pattern(font_file_size, 0xC3));
  if (load(font_file) != 1 || glyph_table() != expected) return "load did not read back what save wrote";
  return "";
}

inline void reset_machine() {
  headless_reset();
  font = nullptr;
  mouse_cursor = mouse_background = nullptr;
}

inline std::string check_font_file(const uint8_t* data, size_t size) {
  write_bytes(std::string(font_file) + ".fnt", data, size);
  reset_machine();
  std::string problem = allocate_memory() == 1 ? font_round_trip(data, size) : "allocate_memory failed";
  free_memory();
  const bool released = headless_releases() == headless_allocations() && headless_unknown_releases() == 0;
  if (problem.empty() && !released) problem = "free_memory did not release exactly what was allocated";
  return problem;
}

// ---- The palette file ----

// The colours whose sliders are drawn: 0, the start-up colour 7, 255, and for each of red, green
// and blue the colours with the lowest and the highest value, so that each kind of bar the
// palette holds (empty, part, full, past the top) is drawn.
inline std::vector<int> colors_to_show() {
  std::vector<int> colors = {0, 7, 255};
  for (int k = 0; k < 3; ++k) {
    int lowest = 0, highest = 0;
    for (int c = 1; c < 256; ++c) {
      if (palette[3 * c + k] < palette[3 * lowest + k]) lowest = c;
      if (palette[3 * c + k] > palette[3 * highest + k]) highest = c;
    }
    colors.push_back(lowest);
    colors.push_back(highest);
  }
  return colors;
}

// What the editor shows of the palette read: the colour registers take the low six bits of each
// value, and each colour's three slider bars stay in their sliders whatever the value (one above
// 63 fills its slider), with every pixel outside the sliders as it was.
inline std::string check_palette_views() {
  set_palette();
  const uint8_t* dac = headless_dac();
  for (int i = 0; i < palette_size; ++i) {
    if (dac[i] != (palette[i] & 63)) return "the colour registers do not hold the palette's low six bits";
  }
  constexpr uint8_t untouched = 0xEE;
  std::fill(screen, screen + screen_size, untouched);
  for (int color : colors_to_show()) {
    update_color_info(static_cast<uint8_t>(color));
    for (int k = 0; k < 3; ++k) {
      const int bar = std::min<int>(palette[3 * color + k], 63), column = 138 + 16 * k;
      for (int row = 132; row <= 195; ++row) {
        const uint8_t expected = row >= 195 - bar ? static_cast<uint8_t>(15 + 8 * k) : 0;
        if (screen[screen_width * row + column] != expected) return "a slider bar does not show its value";
      }
    }
  }
  // Every bar was drawn over the same place: whatever one drew outside its slider is still there.
  for (int row = 0; row < screen_height; ++row) {
    for (int column = 128; column < 192; ++column) {
      const bool in_slider = row >= 132 && row <= 195 && column >= 138 && (column - 138) % 16 <= 6 && column <= 176;
      if (!in_slider && screen[screen_width * row + column] != untouched) return "a slider bar drew outside its slider";
    }
  }
  return "";
}

inline std::string check_palette_file(const uint8_t* data, size_t size) {
  const std::string file = std::string(palette_file) + ".pal";
  write_bytes(file, data, size);
  reset_machine();
  const bytes before = pattern(palette_size, 0xA5);
  std::copy(before.begin(), before.end(), palette);
  const bytes expected = after_reading(data, size, before);
  if (read_palette(palette_file) != 1 || !std::equal(expected.begin(), expected.end(), palette)) {
    return "read_palette did not read the file as it is";
  }
  if (const std::string problem = check_palette_views(); !problem.empty()) return problem;
  if (write_palette(palette_file) != 1 || file_bytes(file) != expected) return "write_palette did not write the palette as it is";
  std::fill(palette, palette + palette_size, 0);
  if (read_palette(palette_file) != 1 || !std::equal(expected.begin(), expected.end(), palette)) {
    return "read_palette did not read back what write_palette wrote";
  }
  return "";
}

// ---- Replay scripts ----

// A refused script names the line: "N: cannot read ..." with N from 1 to the number of lines.
inline bool names_a_line(const std::string& error, const std::string& text) {
  const size_t digits = error.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string::npos || digits > 9) return false;
  const long line = std::stol(error.substr(0, digits));
  const long lines = std::count(text.begin(), text.end(), '\n') + 1;
  return line >= 1 && line <= lines && error.compare(digits, 14, ": cannot read ") == 0;
}

// Scripts are run only when they are short: this many lines, passes and dumps at most.
inline constexpr unsigned long most_lines = 300, most_passes = 3000, most_dumps = 2;

// Whether a script that was read is short enough to run here.
inline bool short_enough(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  unsigned long lines = 0, passes = 0, dumps = 0;
  while (std::getline(in, line) && lines <= most_lines) {
    ++lines;
    std::istringstream words(line.substr(0, line.find('#')));
    std::string verb, number;
    words >> verb >> number;
    if (verb == "passes") passes += std::stoul(number);  // read_replay_script took it: at most 10 digits
    if (verb == "dump") ++dumps;
  }
  return lines <= most_lines && passes <= most_passes && dumps <= most_dumps;
}

// The default font and palette as the build made them.
inline const bytes& default_file(const char* name) {
  static const bytes font_bytes = file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt");
  static const bytes palette_bytes = file_bytes(fs::path(GLYPH13_DEFAULTS) / "mode13h.pal");
  return std::string(name) == "fnt8x8.fnt" ? font_bytes : palette_bytes;
}

// Reads the script; when it is read and short, runs it on the default font and palette in the
// current folder with the soak's checks on the run, the editor's exit status among them.
inline std::string check_replay_script(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (!read_replay_script(text, error)) return names_a_line(error, text) ? "" : "a refusal without its line: " + error;
  if (!short_enough(text)) return "";
  for (const char* name : {"fnt8x8.fnt", "mode13h.pal"}) write_bytes(name, default_file(name).data(), default_file(name).size());
  fs::create_directories(run_checks::dump_folder);
  run_checks::start();
  return run_checks::finish(run_replay_script(run_checks::dump_folder, run_checks::observe));
}

}  // namespace reader_checks
