// SPDX-License-Identifier: MIT
// The headless machine: the picture and the colour registers stay in memory, keys and the clock
// come from the caller, and nothing from the outside world changes a run. The retrace bit flips
// on every read, so a wait for the retrace always ends at once. Console text goes to standard
// output, as from any program, unless the caller turns that off to read it with headless_printed.
#include "headless.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backend.h"
#include "platform.h"

namespace {

constexpr uint64_t start_of_clock_ms = 1'000'000'000ull * 1000;

// The queued keys from next_key on; a vector, which allocates nothing until a key is pushed.
std::vector<int16_t> key_queue;
size_t next_key = 0;
int16_t queue_kbhit() { return 1; }  // an empty queue still has ESC to give
int16_t queue_getch() { return next_key < key_queue.size() ? key_queue[next_key++] : key_escape; }
key_poll kbhit_source = queue_kbhit;
key_poll getch_source = queue_getch;

uint64_t clock_ms = start_of_clock_ms;
bool recording_mouse_calls = false;
std::vector<mouse_call> mouse_calls;
bool retrace = false;
bool echo = true;
std::string clipboard;  // the process's own clipboard
std::string printed;
int mode_entries = 0;
int dac_uploads = 0;

}  // namespace

void headless_reset() {
  if (graphics_mode_on()) gfxlib::_setvideomode(gfxlib::default_mode);
  std::memset(screen, 0, screen_size);
  const uint8_t black[768] = {};
  video_bios_set_dac_block(0, 256, black);
  key_queue.clear();
  next_key = 0;
  kbhit_source = queue_kbhit;
  getch_source = queue_getch;
  clock_ms = start_of_clock_ms;
  reset_mouse_driver();
  headless_set_pointer(160, 100, 0);
  recording_mouse_calls = false;
  mouse_calls.clear();
  retrace = false;
  printed.clear();
  clipboard.clear();
  mode_entries = dac_uploads = 0;
  faults_reset();
  keyboard_reset();
}

void headless_push_key(int16_t code) { key_queue.push_back(code); }

void headless_set_key_source(key_poll kbhit_hook, key_poll getch_hook) {
  kbhit_source = kbhit_hook;
  getch_source = getch_hook;
}

void headless_advance_clock(uint32_t milliseconds) { clock_ms += milliseconds; }
void headless_echo_stdout(bool on) { echo = on; }

void headless_set_pointer(uint16_t x, uint16_t y, uint16_t buttons) {
  report_pointer(static_cast<uint16_t>(2 * x), y, buttons);
  deliver_mouse_events();
}

void headless_record_mouse_calls(bool record) { recording_mouse_calls = record; }
const std::vector<mouse_call>& headless_mouse_calls() { return mouse_calls; }

void headless_fail_allocation(long index) { faults_fail_allocation(index); }
long headless_allocations() { return faults_allocations(); }
long headless_releases() { return faults_releases(); }
long headless_unknown_releases() { return faults_unknown_releases(); }
void headless_fail_file_operation(long index) { faults_fail_file_operation(index); }
long headless_file_operations() { return faults_file_operations(); }

const std::string& headless_printed() { return printed; }
bool headless_graphics_mode() { return graphics_mode_on(); }
int headless_mode_entries() { return mode_entries; }
const uint8_t* headless_dac() { return dac_registers(); }
int headless_dac_uploads() { return dac_uploads; }

// ---- The backend ----

void backend_open_display() { ++mode_entries; }
void backend_close_display() {}
void backend_colors_changed() { ++dac_uploads; }
void backend_move_pointer(uint16_t, uint16_t) {}  // the driver keeps the position itself

void backend_mouse_called(const mouse_registers& before, const mouse_registers& after) {
  if (recording_mouse_calls) mouse_calls.push_back({before, after});
}

bool backend_retrace_bit() {
  const bool bit = retrace;
  retrace = !retrace;
  return bit;
}

void backend_write_stdout(const char* text, size_t length) {
  printed.append(text, length);
  if (!echo) return;
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

void put_clipboard_text(const std::string& text) { clipboard = text; }
std::string clipboard_text() { return clipboard; }

int16_t kbhit() { return kbhit_source(); }
int16_t getch() { return getch_source(); }

void ftime(timeb* reading) {
  *reading = timeb{};
  reading->time = static_cast<int32_t>(clock_ms / 1000);
  reading->millitm = static_cast<uint16_t>(clock_ms % 1000);
}
