// SPDX-License-Identifier: MIT
// undo_memory: what the extended mode's undo history takes at 8x8 with 256 glyphs (the classic
// table's history, history.h) and at 8x8, 8x16 and 16x32 with 512 glyphs (the store's). For each size a child process runs the editor on the headless machine on a new font of that
// size through 1,000 steps of one glyph (a pixel flipped in each glyph in turn, a row lower each
// time), 20 deletes at code 0 (each moving every glyph down a code) and 1,020 undos; a second
// child opens the same font and leaves at once. It prints the ring's size, the most bytes its
// steps took, and the peak resident memory (ru_maxrss) of both children and their difference.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "extended.h"
#include "history.h"
#include "platform/headless.h"
#include "store_history.h"

namespace {

std::vector<int16_t> keys;  // what the editor reads, in order; ESC after the last
size_t next_key = 0;
size_t most_kept = 0, ring_bytes = 0;

int16_t always_waiting() { return 1; }

// The next key; on the way, the ring as the last key left it: the store's, or without one the
// classic table's.
int16_t next_scripted_key() {
  most_kept = std::max({most_kept, store_history_kept(), history_kept()});
  ring_bytes = std::max(ring_bytes, store_history_capacity() > 0 ? store_history_capacity() : history_capacity());
  return next_key < keys.size() ? keys[next_key++] : key_escape;
}

void add_extended_key(int16_t scan) {
  keys.push_back(0);
  keys.push_back(scan);
}

// The 1,000 steps of one glyph, the 20 deletes, and undos of them all.
void add_editing() {
  for (int i = 0; i < 1000; ++i) {
    if (i == 512) add_extended_key(scan_right);  // the second time round, the next column
    keys.push_back(' ');
    keys.push_back('.');
    add_extended_key(scan_down);
  }
  add_extended_key(scan_home);
  for (int i = 0; i < 20; ++i) keys.push_back('d');
  for (int i = 0; i < 1020; ++i) keys.push_back(key_undo);
  keys.push_back(key_escape);
  keys.push_back('n');
}

// Runs the editor on a new font of the size in a folder of its own; the peak resident memory in KB.
long run_editor(const new_font_size& size, bool editing) {
  char folder[] = "/tmp/undo_memory.XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::exit(2);
  if (std::FILE* pal = std::fopen("mode13h.pal", "wb")) {  // the palette the mode reads beside the font
    std::fwrite(std::string(768, '\0').data(), 1, 768, pal);
    std::fclose(pal);
  }
  if (editing) add_editing();
  headless_reset();
  headless_echo_stdout(false);
  headless_set_key_source(always_waiting, next_scripted_key);
  const int status = extended_main("new.psf", nullptr, &size);
  std::remove("mode13h.pal");
  rmdir(folder);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  if (status != 0) std::exit(1);
  return usage.ru_maxrss;
}

struct figures {
  long peak_kb;
  size_t ring, most_kept;
};

// One run in a child process of its own, so that each peak is its own.
figures run_in_child(const new_font_size& size, bool editing) {
  int through[2];
  std::fflush(stdout);
  if (pipe(through) != 0) std::exit(2);
  const pid_t child = fork();
  if (child == 0) {
    const figures f{run_editor(size, editing), ring_bytes, most_kept};
    if (write(through[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(2);
    _exit(0);
  }
  figures f{};
  const bool got = read(through[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
  int status = 0;
  waitpid(child, &status, 0);
  if (!got || status != 0) {
    std::fprintf(stderr, "the editor failed at %dx%d\n", size.width, size.height);
    std::exit(1);
  }
  return f;
}

}  // namespace

int main() {
  std::printf("%-10s %12s %14s %14s %14s %12s\n", "glyphs", "ring bytes", "most kept", "peak, edited", "peak, opened",
              "difference");
  for (const new_font_size size : {new_font_size{8, 8, 256}, {8, 8, 512}, {8, 16, 512}, {16, 32, 512}}) {
    const figures edited = run_in_child(size, true), opened = run_in_child(size, false);
    const std::string name =
        std::to_string(size.width) + "x" + std::to_string(size.height) + ", " + std::to_string(size.count);
    std::printf("%-10s %12zu %14zu %11ld KB %11ld KB %9ld KB\n", name.c_str(), edited.ring, edited.most_kept,
                edited.peak_kb, opened.peak_kb, edited.peak_kb - opened.peak_kb);
  }
  return 0;
}
