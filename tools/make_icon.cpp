// SPDX-License-Identifier: MIT
// Build step: draws the program's icon from one letter of the default font, each font pixel a
// square in the default palette's colours on a tile, as PNG pictures of the given sizes and as one
// SVG picture.
//
//   make_icon FONT_FILE CODE OUT_FOLDER SIZE...
//
// writes OUT_FOLDER/glyph13-SIZE.png for each SIZE and OUT_FOLDER/glyph13.svg.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "glyph13/color_levels.h"
#include "platform/vga_palette.h"

namespace {

constexpr int tile_color = 1;   // the default palette's blue
constexpr int ink_color = 14;   // and its yellow
constexpr int svg_side = 256;   // the SVG's own coordinates

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "make_icon: %s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

struct square {
  int x, y, side;
};

// The picture: a tile with a margin round it, and one square for each set pixel of the glyph.
struct icon {
  int side;
  square tile;
  std::vector<square> ink;
};

// The rows and columns of the glyph that hold ink, so the letter sits in the middle of the tile.
struct extent {
  int first_row = 8, last_row = -1, first_column = 8, last_column = -1;
};

bool is_set(const uint8_t glyph[8], int row, int column) { return (glyph[row] >> column) & 1; }

extent ink_extent(const uint8_t glyph[8]) {
  extent e;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      if (!is_set(glyph, r, c)) continue;
      e.first_row = std::min(e.first_row, r), e.last_row = std::max(e.last_row, r);
      e.first_column = std::min(e.first_column, c), e.last_column = std::max(e.last_column, c);
    }
  }
  return e;
}

// The tile fills the picture but for a margin of a sixteenth; a font pixel is a ninth of the tile
// (the glyph's eight and room round it), and at the larger sizes a thin gap parts the pixels, as
// the editing grid does.
icon layout(const uint8_t glyph[8], int side) {
  const int margin = side / 16, cell = (side - 2 * margin) / 9, gap = cell / 8;
  const extent e = ink_extent(glyph);
  const int left = (side - cell * (e.last_column - e.first_column + 1)) / 2;
  const int top = (side - cell * (e.last_row - e.first_row + 1)) / 2;
  icon picture{side, {margin, margin, side - 2 * margin}, {}};
  for (int r = e.first_row; r <= e.last_row; ++r) {
    for (int c = e.first_column; c <= e.last_column; ++c) {
      if (!is_set(glyph, r, c)) continue;
      picture.ink.push_back({left + cell * (c - e.first_column) + gap / 2, top + cell * (r - e.first_row) + gap / 2,
                             cell - gap});
    }
  }
  return picture;
}

struct rgb {
  uint8_t red, green, blue;
};

rgb default_color(int index) {
  uint8_t palette[768];
  make_vga_default_palette(palette);
  const uint8_t* levels = &palette[3 * index];
  return {glyph13::expand_color_level(levels[0]), glyph13::expand_color_level(levels[1]), glyph13::expand_color_level(levels[2])};
}

void fill(std::vector<uint8_t>& rgba, int side, const square& s, rgb color) {
  for (int y = s.y; y < s.y + s.side; ++y) {
    for (int x = s.x; x < s.x + s.side; ++x) {
      uint8_t* p = &rgba[4 * (static_cast<size_t>(side) * y + x)];
      p[0] = color.red, p[1] = color.green, p[2] = color.blue, p[3] = 255;
    }
  }
}

void write_png(const icon& picture, const std::string& name) {
  std::vector<uint8_t> rgba(4 * static_cast<size_t>(picture.side) * picture.side, 0);  // clear margin
  fill(rgba, picture.side, picture.tile, default_color(tile_color));
  for (const square& s : picture.ink) fill(rgba, picture.side, s, default_color(ink_color));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.side);
  image.height = static_cast<png_uint_32>(picture.side);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, name.c_str(), 0, rgba.data(), 0, nullptr)) fail(name, image.message);
}

std::string hex(rgb color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", color.red, color.green, color.blue);
  return text;
}

std::string svg_rect(const square& s, rgb color) {
  return "  <rect x=\"" + std::to_string(s.x) + "\" y=\"" + std::to_string(s.y) + "\" width=\"" +
         std::to_string(s.side) + "\" height=\"" + std::to_string(s.side) + "\" fill=\"" + hex(color) + "\"/>\n";
}

void write_svg(const icon& picture, const std::string& name) {
  const std::string side = std::to_string(picture.side);
  std::ofstream out(name);
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << side << "\" height=\"" << side
      << "\" viewBox=\"0 0 " << side << ' ' << side << "\">\n"
      << svg_rect(picture.tile, default_color(tile_color));
  for (const square& s : picture.ink) out << svg_rect(s, default_color(ink_color));
  out << "</svg>\n";
  if (!out) fail(name, "cannot write");
}

void read_glyph(const char* name, int code, uint8_t glyph[8]) {
  std::ifstream in(name, std::ios::binary);
  in.seekg(8 * code);
  if (!in.read(reinterpret_cast<char*>(glyph), 8)) fail(name, "cannot read glyph " + std::to_string(code));
  if (ink_extent(glyph).last_row < 0) fail(name, "glyph " + std::to_string(code) + " is blank");
}

int number(const char* text, int low, int high) {
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || n < low || n > high) {
    fail(text, "expected a number from " + std::to_string(low) + " to " + std::to_string(high));
  }
  return static_cast<int>(n);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) fail("usage", "make_icon FONT_FILE CODE OUT_FOLDER SIZE...");
  uint8_t glyph[8];
  read_glyph(argv[1], number(argv[2], 0, 255), glyph);
  const std::string folder = argv[3];
  for (int k = 4; k < argc; ++k) {
    write_png(layout(glyph, number(argv[k], 16, 1024)), folder + "/glyph13-" + argv[k] + ".png");
  }
  write_svg(layout(glyph, svg_side), folder + "/glyph13.svg");
  return 0;
}
