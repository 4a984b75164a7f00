// SPDX-License-Identifier: MIT
// Shared helpers of the tests: a fresh headless machine, a temporary working folder with the
// default font and palette, and runs of the whole editor with a list of keys.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "documents.h"
#include "editor.h"
#include "file_bytes.h"
#include "font.h"
#include "mouse.h"
#include "palette.h"
#include "platform/backend.h"  // console_font, to check console text on the picture
#include "platform/headless.h"
#include "platform/platform.h"

namespace test {

namespace fs = std::filesystem;

inline uint8_t pixel(int px, int py) { return screen[screen_width * py + px]; }

// One coordinate of the random walk of the drawing tests: near the screen, near an edge, or anywhere.
inline int16_t walk_coordinate(std::mt19937& random) {
  switch (random() % 3) {
    case 0: return static_cast<int16_t>(random() % 360 - 20);
    case 1: return static_cast<int16_t>(random() % 40 - 20);
    default: return static_cast<int16_t>(random());
  }
}

// True when every pixel of the rectangle (corners included) has the colour.
inline bool area_is(int x1, int y1, int x2, int y2, uint8_t color) {
  for (int py = y1; py <= y2; ++py) {
    for (int px = x1; px <= x2; ++px) {
      if (pixel(px, py) != color) return false;
    }
  }
  return true;
}

using test_files::file_bytes;

inline void write_file(const fs::path& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A font file whose glyph k has every row byte equal to k.
inline std::vector<uint8_t> numbered_font() {
  std::vector<uint8_t> bytes(font_file_size);
  for (int i = 0; i < font_file_size; ++i) bytes[i] = static_cast<uint8_t>(i / glyph_rows);
  return bytes;
}

inline std::vector<uint8_t> font_bytes() {
  std::vector<uint8_t> bytes;
  for (int k = 0; k < glyph_count; ++k) bytes.insert(bytes.end(), font[k], font[k] + glyph_rows);
  return bytes;
}

// Every test starts on a fresh machine, in a fresh folder holding the default font and palette.
class fresh_machine : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    headless_echo_stdout(false);  // tests read the printed text from the machine
    font = nullptr;
    mouse_cursor = mouse_background = nullptr;
    std::fill(std::begin(palette), std::end(palette), 0);
    palette_flag = 0;
    old_folder_ = fs::current_path();
    char name[] = "/tmp/glyph13-test-XXXXXX";
    folder_ = mkdtemp(name);
    fs::current_path(folder_);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);  // the preview text of this test's own
    fs::copy_file(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt", "fnt8x8.fnt");
    fs::copy_file(fs::path(GLYPH13_DEFAULTS) / "mode13h.pal", "mode13h.pal");
  }
  void TearDown() override {
    fs::current_path(old_folder_);
    fs::remove_all(folder_);
  }
  fs::path folder_;

 private:
  fs::path old_folder_;
};

// What the editor showed and held when it polled for the first time after the last given key:
// the redraw of that turn is complete and no polling pass has drawn yet.
struct editor_snapshot {
  std::vector<uint8_t> picture;
  std::vector<uint8_t> glyphs;
  std::vector<uint8_t*> glyph_pointers;
  long allocations = 0;
  std::vector<uint8_t*> start_glyph_pointers;  // at the first poll, right after start-up
  long start_allocations = 0;
};

namespace detail {
inline std::vector<int16_t> keys;
inline size_t next_key = 0;
inline editor_snapshot snapshot;
inline bool taken = false;
inline bool started = false;

inline int16_t snapshot_kbhit() {
  if (!started) {
    snapshot.start_glyph_pointers.assign(font, font + glyph_count);
    snapshot.start_allocations = headless_allocations();
    started = true;
  }
  if (next_key == keys.size() && !taken) {
    snapshot.picture.assign(screen, screen + screen_size);
    snapshot.glyphs = font_bytes();
    snapshot.glyph_pointers.assign(font, font + glyph_count);
    snapshot.allocations = headless_allocations();
    taken = true;
  }
  return 1;
}
inline int16_t next_getch() { return next_key < keys.size() ? keys[next_key++] : 27; }
}  // namespace detail

// Runs the whole editor in the current folder on the given keys (then ESC).
inline editor_snapshot run_editor(std::vector<int16_t> keys) {
  detail::keys = std::move(keys);
  detail::next_key = 0;
  detail::snapshot = {};
  detail::taken = false;
  detail::started = false;
  headless_set_key_source(detail::snapshot_kbhit, detail::next_getch);
  editor_main();
  return detail::snapshot;
}

// Runs body in a forked child, which writes to the descriptor it is given and ends with _exit;
// what it wrote, and its wait status.
struct child_result {
  int status = 0;
  std::string text;
};
inline child_result run_in_child(const std::function<void(int)>& body) {
  child_result result;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {-1, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    body(pipe_ends[1]);
    _exit(0);
  }
  close(pipe_ends[1]);
  char buffer[512];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) result.text.append(buffer, n);
  close(pipe_ends[0]);
  waitpid(child, &result.status, 0);
  return result;
}

// Runs the editor on the keys in a child, without root's rights: run as root, the child gives
// them up and is a user who owns neither the files nor the folder (the folder is opened to all
// first). What it printed.
inline std::string printed_by_unprivileged_run(const fs::path& folder, const std::vector<int16_t>& keys) {
  chmod(folder.c_str(), 0777);
  const child_result r = run_in_child([&keys](int out) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    run_editor(keys);
    const std::string& text = headless_printed();
    if (write(out, text.data(), text.size()) < 0) _exit(3);
  });
  return WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0 ? r.text : "the child failed";
}

struct replay_result {
  int status;
  std::string output;  // standard output and standard error
};

// Runs a shell command; its status and what it wrote to standard output and standard error.
inline replay_result run_command(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  replay_result result{-1, ""};
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Runs glyph13-replay on the script in the current folder, with its dumps going to out/; the
// shell runs limits (commands such as ulimit) first. mode_option ("--extended") goes before the
// script's name.
inline replay_result run_replay(const std::string& script, const std::string& limits = "",
                                const std::string& mode_option = "") {
  std::ofstream("script.txt") << script;
  return run_command(limits + "exec " + GLYPH13_REPLAY + " " + mode_option + " script.txt --out out");
}

// The font of a file as the extended mode reads it.
inline glyph13::font_data font_of_file(const char* name) {
  glyph13::font_data f;
  std::string message;
  EXPECT_TRUE(open_font_document(name, f, message)) << message;
  close_documents();
  return f;
}

inline uint8_t snapshot_pixel(const editor_snapshot& s, int px, int py) { return s.picture[screen_width * py + px]; }

}  // namespace test
