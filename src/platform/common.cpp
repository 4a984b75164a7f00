// SPDX-License-Identifier: MIT
// The part of the platform layer that both backends share: the frame buffer, the graphics library's
// drawing, the colour registers, the input status port, interrupt masking and the console text.
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "backend.h"
#include "platform.h"
#include "vga_palette.h"

namespace {

uint8_t frame_buffer[screen_size];
uint8_t dac[768];
bool in_graphics_mode = false;
bool masked = false;
uint8_t current_color = 0;

// The console of the graphics mode: 25 rows of 40 cells of 8x8 pixels, position 1-based.
constexpr int text_rows = 25;
constexpr int text_columns = 40;
constexpr uint8_t text_color = 15;
int text_row = 1;
int text_column = 1;
void (*console_taker)(const char* text, size_t length) = nullptr;  // take_console_text

void fill_row(int y, int x1, int x2, uint8_t color) {
  if (y < 0 || y >= screen_height) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, screen_width - 1);
  if (x1 <= x2) fill_pixels(screen + screen_width * y + x1, color, x2 - x1 + 1);
}

// Clipped once; then every row is the same span.
void fill_box(int x1, int y1, int x2, int y2, uint8_t color) {
  x1 = std::max(x1, 0);
  x2 = std::min(x2, screen_width - 1);
  y1 = std::max(y1, 0);
  y2 = std::min(y2, screen_height - 1);
  if (x1 > x2) return;
  uint8_t* row = screen + screen_width * y1 + x1;
  const int count = x2 - x1 + 1;
  for (int y = y1; y <= y2; ++y, row += screen_width) fill_pixels(row, color, count);
}

// The two sides of an outline between its top and bottom rows, each one pixel wide.
void fill_sides(int left, int right, int top, int bottom, uint8_t color) {
  const bool left_shows = left >= 0 && left < screen_width, right_shows = right >= 0 && right < screen_width;
  for (int y = std::max(top + 1, 0); y < std::min(bottom, screen_height); ++y) {
    uint8_t* row = screen + screen_width * y;
    if (left_shows) row[left] = color;
    if (right_shows) row[right] = color;
  }
}

// Moves the whole picture up one text row, as the console does when it runs past the last row.
void scroll_text_up() {
  constexpr int row_bytes = 8 * screen_width;
  std::memmove(screen, screen + row_bytes, screen_size - row_bytes);
  std::memset(screen + screen_size - row_bytes, 0, row_bytes);
}

void new_text_line() {
  text_column = 1;
  if (text_row == text_rows) {
    scroll_text_up();
  } else {
    ++text_row;
  }
}

void draw_text_cell(uint8_t code) {
  uint8_t* cell = screen + screen_width * 8 * (text_row - 1) + 8 * (text_column - 1);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) cell[screen_width * r + c] = (console_font[code][r] >> c & 1) ? text_color : 0;
  }
}

void put_console_char(uint8_t code) {
  if (code == '\n') {
    new_text_line();
  } else if (code == '\r') {
    text_column = 1;
  } else {
    draw_text_cell(code);
    if (++text_column > text_columns) new_text_line();
  }
}

}  // namespace

uint8_t* const screen = frame_buffer;

bool graphics_mode_on() { return in_graphics_mode; }
const uint8_t* dac_registers() { return dac; }
bool interrupts_masked() { return masked; }

namespace gfxlib {

void _setvideomode(int16_t mode) {
  if (mode == graphics_mode) {
    std::memset(screen, 0, screen_size);
    make_vga_default_palette(dac);
    text_row = text_column = 1;
    in_graphics_mode = true;
    backend_open_display();
  } else if (mode == default_mode && in_graphics_mode) {
    in_graphics_mode = false;
    backend_close_display();
  }
}

void _setcolor(int16_t color) { current_color = static_cast<uint8_t>(color); }

void _rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (control == fill_interior) {
    fill_box(left, top, right, bottom, current_color);
  } else if (control == border_only) {
    fill_row(top, left, right, current_color);
    fill_row(bottom, left, right, current_color);
    fill_sides(left, right, top, bottom, current_color);
  }
}

void _settextposition(int16_t row, int16_t column) {
  text_row = std::clamp<int>(row, 1, text_rows);
  text_column = std::clamp<int>(column, 1, text_columns);
}

}  // namespace gfxlib

void console_printf(const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (length <= 0) return;
  const size_t shown = std::min<size_t>(length, sizeof text - 1);
  backend_write_stdout(text, shown);
  if (console_taker != nullptr) return console_taker(text, shown);
  if (!in_graphics_mode) return;
  for (size_t i = 0; i < shown; ++i) put_console_char(static_cast<uint8_t>(text[i]));
}

void take_console_text(void (*take)(const char* text, size_t length)) { console_taker = take; }

void video_bios_set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb) {
  const size_t registers = std::min<size_t>(count, 256 - std::min<size_t>(first, 256));
  for (size_t i = 0; i < 3 * registers; ++i) dac[3 * first + i] = rgb[i] & 63;
  backend_colors_changed();
}

uint8_t inp(uint16_t port) {
  if (port != input_status_port) return 0xFF;  // nothing else answers on this bus
  return backend_retrace_bit() ? vertical_retrace_bit : 0;
}

void disable_interrupts() { masked = true; }
void enable_interrupts() {
  masked = false;
  deliver_mouse_events();  // events that came while interrupts were masked
}

namespace {

int64_t timed_step_due = -1;  // the wall clock's milliseconds of the program's next step by the clock

// The wall clock in milliseconds since 1970.
int64_t wall_clock_ms() {
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_1970).count();
}

}  // namespace

void clock_step_due_in(uint32_t ms) { timed_step_due = wall_clock_ms() + ms; }

int ms_to_timed_step() {
  if (timed_step_due < 0) return -1;
  return static_cast<int>(std::clamp<int64_t>(timed_step_due - wall_clock_ms(), 0, INT32_MAX));
}

void read_wall_clock(timeb* reading) {
  const int64_t ms = wall_clock_ms();
  *reading = timeb{};
  reading->time = static_cast<int32_t>(ms / 1000);
  reading->millitm = static_cast<uint16_t>(ms % 1000);
}

// ---- The emulated 70 Hz display ----

namespace {

constexpr int64_t frame_units = 1'000'000'000;
constexpr int64_t retrace_units = 500'000 * display_units_per_ns;  // the last 0.5 ms of each frame

}  // namespace

int64_t display_phase_at(int64_t units) {
  const int64_t frame = units / frame_units;
  return 2 * frame + (units % frame_units >= frame_units - retrace_units ? 1 : 0);
}

int64_t display_phase_start(int64_t phase) {
  const int64_t frame_begin = phase / 2 * frame_units;
  return phase % 2 == 0 ? frame_begin : frame_begin + frame_units - retrace_units;
}

int display_ms_to_next_frame(int64_t units) {
  const int64_t left_ns = ((units / frame_units + 1) * frame_units - units) / display_units_per_ns;
  return static_cast<int>(left_ns / 1'000'000 + 1);
}
