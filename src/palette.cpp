// SPDX-License-Identifier: MIT
#include "palette.h"

#include <cstring>

#include "font.h"
#include "platform/platform.h"

uint8_t palette[palette_size];
uint8_t palette_flag = 0;
timeb time_pointer = {};
uint32_t old_palette_timer = 0;
uint32_t palette_timer = 0;
uint32_t max_palette_timer = 250;

namespace {

// Waits for the start of the next vertical retrace, letting one already under way pass, so that
// the colours change between two pictures.
void wait_for_retrace() {
  disable_interrupts();
  while (inp(input_status_port) & vertical_retrace_bit) {
  }
  while (!(inp(input_status_port) & vertical_retrace_bit)) {
  }
  enable_interrupts();
}

constexpr uint32_t cycle_period = 250;  // milliseconds between two steps of the cycling

// A clock reading in milliseconds, wrapping modulo 2^32.
uint32_t milliseconds(const timeb& reading) {
  return static_cast<uint32_t>(reading.time) * 1000u + reading.millitm;
}

// Loads count colour registers from first on, at the next retrace.
void upload_colors(uint8_t first, uint16_t count) {
  wait_for_retrace();
  palette_flag = 1;
  video_bios_set_dac_block(first, count, palette + 3 * first);
  palette_flag = 0;
}

// Moves the four colours from start on one place down, the first to the end, and loads them.
void step_colors(uint8_t start) {
  max_palette_timer = palette_timer + cycle_period;  // missed steps are not made up
  uint8_t* block = palette + 3 * start;
  uint8_t first[3] = {block[0], block[1], block[2]};
  std::memmove(block, block + 3, 9);
  std::memcpy(block + 9, first, 3);
  upload_colors(start, 4);
}

}  // namespace

uint8_t read_palette(const char* filename) {
  file_stream* file = open_named_file(filename, "pal");
  if (file == nullptr) return 0;
  // A short file fills what it reaches; the rest of the table keeps its contents.
  file_read(palette, 3, 256, file);
  file_close(file);
  return 1;
}

uint8_t write_palette(const char* filename) {
  char name[file_name_size];
  file_stream* file = replace_named_file(name, filename, "pal");
  if (file == nullptr) {
    console_printf("Unable to open palette file for write.");
    return 0;
  }
  file_write(palette, 3, 256, file);
  return finish_named_file(file, name);
}

void set_palette() { upload_colors(0, 256); }

void palette_switch(uint8_t start) {
  if (start > 252) return;  // the block would run past entry 255
  old_palette_timer = milliseconds(time_pointer);
  ftime(&time_pointer);
  palette_timer += milliseconds(time_pointer) - old_palette_timer;
  if (palette_timer >= max_palette_timer) step_colors(start);
  clock_step_due_in(palette_timer < max_palette_timer ? max_palette_timer - palette_timer : 0);
}

void adjust_palette(uint8_t shift) {
  for (uint8_t& value : palette) value = shift < 8 ? static_cast<uint8_t>(value >> shift) : 0;
}
