// SPDX-License-Identifier: MIT
// Build step: turns the drawn default font (a text file of '#' and '.' rows) into the editor's
// default font file, writes the default palette file with the VGA's own colours, and writes the
// console font that the platform layer draws console text with.
//
//   make_defaults FONT_TEXT OUT_FOLDER CONSOLE_FONT_CPP
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/vga_palette.h"

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "make_defaults: %s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

// Blocks of "= CODE" and eight rows of eight '#' or '.', leftmost character = bit 0. Outside a
// block, lines starting with '#' are comments; inside one, the eight lines are always rows.
void read_font_text(const char* name, unsigned char font[2048]) {
  std::ifstream in(name);
  if (!in) fail(name, "cannot open");
  std::string line;
  int line_number = 0, code = -1, row = 8;
  while (std::getline(in, line)) {
    ++line_number;
    const std::string where = std::string(name) + ":" + std::to_string(line_number);
    if (row == 8 && (line.empty() || line[0] == '#')) continue;
    if (row == 8 && line[0] == '=') {
      std::istringstream header(line.substr(1));
      if (!(header >> code) || code < 0 || code > 255) fail(where, "expected '= CODE' with CODE 0-255");
      row = 0;
      continue;
    }
    if (row == 8) fail(where, "a row outside a glyph block");
    if (line.size() != 8 || line.find_first_not_of("#.") != std::string::npos) {
      fail(where, "a row is eight '#' or '.' characters");
    }
    for (int c = 0; c < 8; ++c) {
      if (line[c] == '#') font[8 * code + row] |= static_cast<unsigned char>(1 << c);
    }
    ++row;
  }
  if (row != 8) fail(name, "the last glyph has fewer than 8 rows");
}

void write_bytes(const std::string& name, const unsigned char* bytes, size_t size) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  if (!out) fail(name, "cannot write");
}

void write_console_font(const char* name, const unsigned char font[2048]) {
  std::ofstream out(name);
  out << "// Made by make_defaults from the default font; do not edit.\n"
         "#include \"glyph13/console_font.h\"\n\nnamespace glyph13 {\n\nconst uint8_t console_font[256][8] = {\n";
  for (int k = 0; k < 256; ++k) {
    out << "    {";
    for (int r = 0; r < 8; ++r) out << static_cast<int>(font[8 * k + r]) << (r < 7 ? ", " : "");
    out << "},\n";
  }
  out << "};\n\n}  // namespace glyph13\n";
  if (!out) fail(name, "cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) fail("usage", "make_defaults FONT_TEXT OUT_FOLDER CONSOLE_FONT_CPP");
  unsigned char font[2048] = {};
  read_font_text(argv[1], font);
  unsigned char palette[768];
  make_vga_default_palette(palette);
  write_bytes(std::string(argv[2]) + "/fnt8x8.fnt", font, sizeof font);
  write_bytes(std::string(argv[2]) + "/mode13h.pal", palette, sizeof palette);
  write_console_font(argv[3], font);
  return 0;
}
