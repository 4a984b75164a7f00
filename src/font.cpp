#include "font.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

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

namespace {

// A glyph row drawn as eight pixels at once: row_pixels[b] has byte c all ones where bit c of the
// row byte b is set. The byte at the lowest address is the leftmost pixel, as on every
// little-endian machine.
static_assert(std::endian::native == std::endian::little);

constexpr std::array<uint64_t, 256> make_row_pixels() {
  std::array<uint64_t, 256> rows{};
  for (int b = 0; b < 256; ++b) {
    for (int c = 0; c < 8; ++c) {
      if (b >> c & 1) rows[b] |= uint64_t{0xFF} << (8 * c);
    }
  }
  return rows;
}
constexpr std::array<uint64_t, 256> row_pixels = make_row_pixels();

bool drawing_option(uint8_t option) {
  return option == option_inverse || option == option_transparent || option == option_opaque;
}

// How one drawing option treats the eight pixels of a glyph row.
struct row_painter {
  uint64_t paint;   // the colour in every byte
  uint64_t invert;  // all ones for option 0, which paints the clear pixels
  uint64_t keep;    // all ones but for option 3, which blacks the clear pixels
};

row_painter painter_for(uint8_t color, uint8_t option) {
  return {0x0101010101010101ull * color, option == option_inverse ? ~uint64_t{0} : 0,
          option == option_opaque ? 0 : ~uint64_t{0}};
}

// One 8x8 cell: the glyph's eight row bytes are read at once, and each pixel row is changed as
// one 8-byte word.
void put_glyph(uint8_t* cell, const uint8_t* glyph, row_painter painter) {
  uint64_t rows;
  std::memcpy(&rows, glyph, 8);
#pragma GCC unroll 8
  for (int r = 0; r < glyph_rows; ++r, rows >>= 8) {
    uint8_t* at = cell + r * screen_width;
    const uint64_t painted = row_pixels[rows & 0xFF] ^ painter.invert;
    uint64_t pixels;
    std::memcpy(&pixels, at, 8);
    pixels = (pixels & ~painted & painter.keep) | (painter.paint & painted);
    std::memcpy(at, &pixels, 8);
  }
}

// Two cells side by side, as put_glyph twice: each pixel row of both is one 16-byte vector.
using words2 = uint64_t __attribute__((vector_size(16)));

void put_glyph_pair(uint8_t* cells, const uint8_t* left, const uint8_t* right, row_painter painter) {
  uint64_t left_rows, right_rows;
  std::memcpy(&left_rows, left, 8);
  std::memcpy(&right_rows, right, 8);
  const words2 paint = {painter.paint, painter.paint}, invert = {painter.invert, painter.invert};
  const words2 keep = {painter.keep, painter.keep};
#pragma GCC unroll 8
  for (int r = 0; r < glyph_rows; ++r, left_rows >>= 8, right_rows >>= 8) {
    uint8_t* at = cells + r * screen_width;
    const words2 painted = words2{row_pixels[left_rows & 0xFF], row_pixels[right_rows & 0xFF]} ^ invert;
    words2 pixels;
    std::memcpy(&pixels, at, 16);
    pixels = (pixels & ~painted & keep) | (paint & painted);
    std::memcpy(at, &pixels, 16);
  }
}

}  // namespace

void put_font(int16_t x, int16_t y, uint8_t ascii, uint8_t color, uint8_t option) {
  if (!drawing_option(option)) return;
  put_glyph(screen + y * screen_width + x, font[ascii], painter_for(color, option));
}

void put_string(int16_t x, int16_t y, const char* string, uint8_t color, uint8_t option) {
  if (!drawing_option(option)) return;
  const row_painter painter = painter_for(color, option);
  uint8_t* cell = screen + y * screen_width + x;
  const auto glyph_of = [](char code) { return font[static_cast<uint8_t>(code)]; };
  int i = 0;
  for (; string[i] != '\0' && string[i + 1] != '\0'; i += 2, cell += 16) {
    put_glyph_pair(cell, glyph_of(string[i]), glyph_of(string[i + 1]), painter);
  }
  if (string[i] != '\0') put_glyph(cell, glyph_of(string[i]), painter);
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
