#include "font.h"

#include <cstdio>

#include "platform/platform.h"

uint8_t** font = nullptr;
const uint8_t xor_mask[8] = {1, 2, 4, 8, 16, 32, 64, 128};
const char path[] = "";

namespace {

// Puts path, base and ".ext" into name; false when that would take more than 79 characters.
bool compose_file_name(char (&name)[file_name_size], const char* base, const char* extension) {
  const int length = std::snprintf(name, sizeof name, "%s%s.%s", path, base, extension);
  return length >= 0 && length < file_name_size;
}

}  // namespace

file_stream* open_named_file(const char* base, const char* extension) {
  char name[file_name_size];
  file_stream* file = compose_file_name(name, base, extension) ? file_open_read(name) : nullptr;
  if (file == nullptr) console_printf("Unable to open %s%s.%s for read.\n", path, base, extension);
  return file;
}

file_stream* replace_named_file(char (&name)[file_name_size], const char* base, const char* extension) {
  return compose_file_name(name, base, extension) ? file_open_replace(name) : nullptr;
}

uint8_t finish_named_file(file_stream* file, const char* name) {
  if (file_commit(file)) return 1;
  console_printf("Unable to write %s.\n", name);
  return 0;
}

void put_font(int16_t x, int16_t y, uint8_t ascii, uint8_t color, uint8_t option) {
  if (option != option_inverse && option != option_transparent && option != option_opaque) return;
  const uint8_t* glyph = font[ascii];
  uint8_t* cell = screen + y * screen_width + x;
  for (int r = 0; r < glyph_rows; ++r) {
    uint8_t* pixel = cell + r * screen_width;
    for (int c = 0; c < 8; ++c) {
      const bool set = glyph[r] & xor_mask[c];
      if (set && option != option_inverse) pixel[c] = color;
      if (!set && option == option_inverse) pixel[c] = color;
      if (!set && option == option_opaque) pixel[c] = 0;
    }
  }
}

void put_string(int16_t x, int16_t y, const char* string, uint8_t color, uint8_t option) {
  for (int i = 0; string[i] != '\0'; ++i) {
    put_font(static_cast<int16_t>(x + 8 * i), y, static_cast<uint8_t>(string[i]), color, option);
  }
}

void put_number_i(int16_t x, int16_t y, int16_t number, uint8_t color, uint8_t option) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%d", number);
  put_string(x, y, buf, color, option);
}

uint8_t read_font(const char* filename) {
  file_stream* file = open_named_file(filename, "fnt");
  if (file == nullptr) return 0;
  // A short file fills what it reaches; rows it does not reach keep their contents.
  for (int k = 0; k < glyph_count; ++k) file_read(font[k], 1, glyph_rows, file);
  file_close(file);
  return 1;
}

uint8_t write_font(const char* filename) {
  char name[file_name_size];
  file_stream* file = replace_named_file(name, filename, "fnt");
  if (file == nullptr) {
    console_printf("Unable to open %s%s.fnt for write.\n", path, filename);
    return 0;
  }
  for (int k = 0; k < glyph_count; ++k) file_write(font[k], 1, glyph_rows, file);
  return finish_named_file(file, name);
}
