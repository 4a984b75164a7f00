#include "palette.h"

#include "font.h"
#include "platform/platform.h"

uint8_t palette[palette_size];
uint8_t palette_flag = 0;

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

// Loads count colour registers from first on, at the next retrace.
void upload_colors(uint8_t first, uint16_t count) {
  wait_for_retrace();
  palette_flag = 1;
  video_bios_set_dac_block(first, count, palette + 3 * first);
  palette_flag = 0;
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
