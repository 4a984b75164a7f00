// SPDX-License-Identifier: MIT
// The display libraries' fonts: each written file compiled by gcc (or imported by python3) with a
// small reader of our own, written from the library's documented layout, which draws every glyph
// back; the drawing must equal the font as our plain-text grid shows it. The headers' fields for
// 96 glyphs from 32 and for 256 glyphs, byte values worked out by hand from the documented layouts,
// and Adafruit's classic font's shift of the codes from 176.
#include "convert_support.h"

using namespace convert_test;

namespace {

// X11's 5x7 font, for the 5x7 glyphs of the classic Adafruit font.
constexpr test_package x11_fonts{"xfonts-base", "/usr/share/fonts/X11/misc/5x7-ISO8859-1.pcf.gz"};

// u8x8: bytes 0-3 first, last, tiles across, down; then 8 column bytes a tile, bit 0 at the top.
constexpr char u8x8_reader[] = R"(#include <stdio.h>
#include "font.h"
int main(void) {
  const uint8_t *f = FONT;
  int first = f[0], last = f[1], across = f[2], down = f[3];
  printf("# %d %d %d %d\n", first, last, across, down);
  for (int c = first; c <= last; c++) {
    printf("= %d\n", c);
    for (int y = 0; y < down * 8; y++) {
      for (int x = 0; x < across * 8; x++) {
        const uint8_t *tile = f + 4 + ((c - first) * across * down + (y / 8) * across + x / 8) * 8;
        putchar(tile[x % 8] >> (y % 8) & 1 ? '#' : '.');
      }
      putchar('\n');
    }
    putchar('\n');
  }
  return 0;
}
)";

// GFXfont: each glyph's bits row after row from its bitmapOffset, most significant bit first,
// drawn at the cursor plus its offsets; the cursor on the baseline, ASCENT rows below the cell's top.
constexpr char gfx_reader[] = R"(#include <stdint.h>
#include <stdio.h>
#define PROGMEM
typedef struct { uint16_t bitmapOffset; uint8_t width, height, xAdvance; int8_t xOffset, yOffset; } GFXglyph;
typedef struct { uint8_t *bitmap; GFXglyph *glyph; uint16_t first, last; uint8_t yAdvance; } GFXfont;
#include "font.h"
int main(void) {
  const GFXfont *f = &FONT;
  printf("# %d %d %d\n", f->first, f->last, f->yAdvance);
  for (int c = f->first; c <= f->last; c++) {
    char cell[32][17] = {{0}};
    for (int y = 0; y < H; y++) for (int x = 0; x < W; x++) cell[y][x] = '.';
    const GFXglyph *g = &f->glyph[c - f->first];
    const uint8_t *bits = f->bitmap + g->bitmapOffset;
    int bit = 0;
    for (int yy = 0; yy < g->height; yy++)
      for (int xx = 0; xx < g->width; xx++, bit++)
        if (bits[bit / 8] & (0x80 >> (bit % 8))) cell[ASCENT + g->yOffset + yy][g->xOffset + xx] = '#';
    printf("= %d\n", c);
    for (int y = 0; y < H; y++) printf("%s\n", cell[y]);
    printf("\n");
  }
  return 0;
}
)";

// glcdfont: 5 column bytes a glyph, bit 0 at the top, the code shifted by one from 176 unless CP437.
constexpr char glcdfont_reader[] = R"(#include <stdio.h>
#include "font.h"
int main(void) {
  for (int code = 0; code < 256; code++) {
    unsigned char c = (unsigned char)code;
    if (!CP437 && c >= 176) c++;
    printf("= %d\n", code);
    for (int y = 0; y < H; y++) {
      for (int x = 0; x < 5; x++) putchar(font[c * 5 + x] >> y & 1 ? '#' : '.');
      putchar('\n');
    }
    putchar('\n');
  }
  return 0;
}
)";

// A stand-in of a MicroPython display driver's reader: get_ch gives the glyph's bytes, its height
// and width; rows of (width - 1) // 8 + 1 bytes, the most significant bit the leftmost pixel.
constexpr char mpy_reader[] = R"(import sys
sys.path.insert(0, '.')
import font
W = int(sys.argv[1])
print('#', font.min_ch(), font.max_ch(), font.height(), font.max_width())
for c in range(font.min_ch(), font.max_ch() + 1):
    data, height, width = font.get_ch(chr(c))
    per_row = (width - 1) // 8 + 1
    print('=', c)
    for y in range(height):
        row = data[y * per_row:(y + 1) * per_row]
        print(''.join('#' if x < width and row[x // 8] >> (7 - x % 8) & 1 else '.' for x in range(W)))
    print()
)";

struct drawing {
  std::string fields;                  // the reader's first line: the header's fields
  std::map<int, std::string> glyphs;   // code: the rows, each ending in a newline
};

// A grid of "= CODE" blocks, as our txt format and the readers write them.
drawing blocks_of(const std::string& text) {
  drawing d;
  std::istringstream in(text);
  int code = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# ", 0) == 0 && d.fields.empty() && code < 0) d.fields = line.substr(2);
    else if (line.rfind("= ", 0) == 0) code = std::stoi(line.substr(2)), d.glyphs[code];
    else if (code >= 0 && !line.empty()) d.glyphs[code] += line + "\n";
  }
  return d;
}

drawing font_as_text(const std::string& input, const std::string& options = "") {
  const run_result r = convert(input + " font.txt " + options);
  EXPECT_EQ(r.status, 0) << r.err;
  return blocks_of(read_text("font.txt"));
}

// The output compiled with the reader and run; its drawing.
drawing drawn_by_c(const char* reader, const std::string& defines) {
  write_text("reader.c", reader);
  const run_result built = run_shell("gcc -std=c99 -Wall -Werror -o reader reader.c " + defines);
  EXPECT_EQ(built.status, 0) << built.err;
  const run_result ran = run_shell("./reader");
  EXPECT_EQ(ran.status, 0) << ran.err;
  return blocks_of(ran.out);
}

// Every code from first to last drawn as the font has it.
void expect_drawn(const drawing& font, const drawing& back, int first, int last) {
  EXPECT_EQ(back.glyphs.size(), static_cast<size_t>(last - first + 1));
  for (int code = first; code <= last; ++code) {
    ASSERT_TRUE(back.glyphs.count(code)) << code;
    EXPECT_EQ(back.glyphs.at(code), font.glyphs.count(code) ? font.glyphs.at(code) : back.glyphs.at(code)) << "code " << code;
  }
}

class display_fonts : public in_folder {};

struct c_case {
  const char* to;
  const char* reader;
  const char* options;
  const char* fields;  // the header's fields the reader prints
  int first, last;
};

TEST_F(display_fonts, u8x8_and_gfxfont_compile_and_draw_every_glyph_back_with_their_headers_fields) {
  const drawing font = font_as_text(default_font().string());
  const c_case cases[] = {
      {"u8x8", u8x8_reader, "", "0 255 1 1", 0, 255},
      {"u8x8", u8x8_reader, "--first 32 --count 96", "32 127 1 1", 32, 127},
      {"gfx", gfx_reader, "", "0 255 8", 0, 255},
      {"gfx", gfx_reader, "--first 32 --count 96 --proportional", "32 127 8", 32, 127},
      {"gfx", gfx_reader, "--proportional --baseline 6", "0 255 8", 0, 255},
  };
  for (const c_case& c : cases) {
    SCOPED_TRACE(std::string(c.to) + " " + c.options);
    const run_result r = convert(default_font().string() + " font.h --to " + c.to + " --name FONT " + c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ascent = std::string(c.options).find("--baseline 6") != std::string::npos ? "7" : "8";
    const drawing back = drawn_by_c(c.reader, "-DW=8 -DH=8 -DASCENT=" + ascent);
    EXPECT_EQ(back.fields, c.fields);
    expect_drawn(font, back, c.first, c.last);
  }
}

TEST_F(display_fonts, sixteen_rows_make_two_tiles_down_in_u8x8_and_one_cell_in_gfxfont_and_micropython) {
  SKIP_UNLESS_INSTALLED(console_setup_linux);
  const std::string input = "/usr/share/consolefonts/Lat15-VGA16.psf.gz";
  const drawing font = font_as_text(input);
  ASSERT_EQ(convert(input + " font.h --to u8x8 --name FONT").status, 0);
  drawing back = drawn_by_c(u8x8_reader, "");
  EXPECT_EQ(back.fields, "0 255 1 2");
  expect_drawn(font, back, 0, 255);
  ASSERT_EQ(convert(input + " font.h --to gfx --name FONT --proportional").status, 0);
  back = drawn_by_c(gfx_reader, "-DW=8 -DH=16 -DASCENT=16");
  EXPECT_EQ(back.fields, "0 255 16");
  expect_drawn(font, back, 0, 255);
  ASSERT_EQ(convert(input + " font.py --to mpy").status, 0);
  write_text("reader.py", mpy_reader);
  const run_result ran = run_shell("python3 reader.py 8");
  ASSERT_EQ(ran.status, 0) << ran.err;
  back = blocks_of(ran.out);
  EXPECT_EQ(back.fields, "0 255 16 8");
  expect_drawn(font, back, 0, 255);
}

TEST_F(display_fonts, u8x8_refuses_codes_past_255_and_glyphs_that_are_not_whole_tiles) {
  write_bytes("in.fnt", file_bytes(default_font()));
  run_result r = convert("in.fnt font.h --to u8x8 --first 250 --count 10");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("codes up to 259; the format holds codes up to 255"), std::string::npos) << r.err;
  write_text("narrow.txt", "= 65\n#....\n.....\n");
  r = convert("narrow.txt font.h --to u8x8");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("u8x8 draws whole 8x8 tiles; the glyphs are 5x2"), std::string::npos) << r.err;
}

TEST_F(display_fonts, the_micropython_module_draws_every_glyph_back_under_python3) {
  const drawing font = font_as_text(default_font().string());
  write_text("reader.py", mpy_reader);
  for (const std::string options : {"", "--first 32 --count 96", "--proportional"}) {
    SCOPED_TRACE(options);
    ASSERT_EQ(convert(default_font().string() + " font.py --to mpy " + options).status, 0);
    const run_result ran = run_shell("python3 reader.py 8");
    ASSERT_EQ(ran.status, 0) << ran.err;
    const drawing back = blocks_of(ran.out);
    const bool ascii = options.find("--first") != std::string::npos;
    EXPECT_EQ(back.fields, ascii ? "32 127 8 8" : "0 255 8 8");
    expect_drawn(font, back, ascii ? 32 : 0, ascii ? 127 : 255);
  }
}

TEST_F(display_fonts, x11s_5x7_draws_back_from_the_classic_adafruit_font_shifted_by_one_from_176_gfxfont_and_micropython) {
  SKIP_UNLESS_INSTALLED(x11_fonts, pcf2bdf_tool);
  ASSERT_EQ(run_shell(std::string("pcf2bdf -o 5x7.bdf ") + x11_fonts.file_or_program).status, 0);
  const drawing font = font_as_text("5x7.bdf");
  ASSERT_EQ(font.glyphs.at('A').size(), 7u * 6u);  // 7 rows of 5 pixels and a line end
  const run_result r = convert("5x7.bdf glcdfont.h --to glcdfont");
  ASSERT_EQ(r.status, 0) << r.err;
  fs::rename("glcdfont.h", "font.h");
  expect_drawn(font, drawn_by_c(glcdfont_reader, "-DH=7 -DCP437=1"), 0, 255);
  // Without cp437(true) the library draws code c from glyph c + 1 for every c from 176 on.
  const drawing classic = drawn_by_c(glcdfont_reader, "-DH=7 -DCP437=0");
  for (int code = 0; code < 255; ++code) {
    const int shown = code >= 176 ? code + 1 : code;
    EXPECT_EQ(classic.glyphs.at(code), font.glyphs.at(shown)) << code;
  }
  // The same 5x7 glyphs as a proportional GFXfont on the BDF's own baseline (FONT_ASCENT 6), and
  // as a MicroPython module.
  ASSERT_EQ(convert("5x7.bdf font.h --to gfx --proportional --name FONT").status, 0);
  EXPECT_NE(read_text("font.h").find("the baseline runs under cell row 5"), std::string::npos);
  expect_drawn(font, drawn_by_c(gfx_reader, "-DW=5 -DH=7 -DASCENT=6"), 0, 255);
  ASSERT_EQ(convert("5x7.bdf font.py --to mpy").status, 0);
  write_text("reader.py", mpy_reader);
  const run_result ran = run_shell("python3 reader.py 5");
  ASSERT_EQ(ran.status, 0) << ran.err;
  expect_drawn(font, blocks_of(ran.out), 0, 255);
}

// A module as font_to_py writes a proportional font, written by hand: 2 rows, max_width 10 (two bytes
// a row), 'A' and 'B' after the fallback glyph, one byte given as a printable character.
constexpr char hand_module[] = R"(# Code generated by font_to_py.py.
version = '0.33'

def height():
    return 2

def max_width():
    return 10

def hmap():
    return True

def reverse():
    return False

def monospaced():
    return False

def min_ch():
    return 65

def max_ch():
    return 66

_font =\
b'\x03\x00\xa0\x40'\
b'\x0a\x00\x80@\x00\xc0'\
b'\x01\x00\x80\x00'

_index =\
b'\x00\x00\x04\x00'\
b'\x0a\x00'

_mvfont = memoryview(_font)
)";

TEST_F(display_fonts, a_micropython_module_reads_back_from_its_text_and_other_modules_are_refused_in_one_line) {
  write_text("hand.py", hand_module);
  write_text("expected.txt", "= 65\n#........#\n........##\n= 66\n#.........\n..........\n");
  ASSERT_EQ(convert("expected.txt expected_too.txt").status, 0);
  const run_result read = convert("hand.py back.txt");
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read_text("back.txt"), read_text("expected_too.txt"));
  const std::string module = hand_module;
  const auto changed = [&](const std::string& from, const std::string& to) {
    return module.substr(0, module.find(from)) + to + module.substr(module.find(from) + from.size());
  };
  const std::pair<std::string, std::string> refused[] = {
      {changed("return True", "return False"), "its glyphs are not horizontally mapped (hmap() is not True)"},
      {changed("    return False\n\ndef mono", "    return True\n\ndef mono"), "its bits are reversed (reverse() is not False)"},
      {changed("_index =", "_sparse =\\\nb'\\x41\\x00'\n_index ="), "a sparse module (_sparse), which is not read"},
      {changed("def height", "def tall"), "no height() returning a number"},
      {changed("b'\\x01\\x00", "b'\\x01\\q"), "line 28: an escape a bytes literal cannot hold"},
      {changed("b'\\x0a\\x00'", "b'\\xff\\x00'"), "the glyph of 0x42 'B' lies outside _font or is wider than max_width()"},
      {"import os\nos.remove('x')\n", "no height() returning a number"},
  };
  for (const auto& [text, why] : refused) {
    SCOPED_TRACE(why);
    write_text("other.py", text);
    const run_result r = convert("other.py back.fnt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "glyph13-convert: other.py: not a MicroPython font module in font_to_py's layout: " + why + "\n");
  }
}

// The default font's glyphs cut to their 5 left columns, as a text grid.
std::string five_columns_of_the_default_font() {
  const bytes fnt = file_bytes(default_font());
  std::string text;
  for (int code = 0; code < 256; ++code) {
    text += "= " + std::to_string(code) + "\n";
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 5; ++column) text += fnt[code * 8 + row] & (0x80 >> column) ? '#' : '.';
      text += "\n";
    }
  }
  return text;
}

TEST_F(display_fonts, u8x8_gfxfont_and_glcdfont_read_back_every_glyph_they_wrote) {
  struct read_case {
    std::string input, options;
    int first, last;
  };
  write_text("five.txt", five_columns_of_the_default_font());
  std::vector<read_case> cases = {{default_font().string(), "--to u8x8 --first 32 --count 96", 32, 127},
                                  {default_font().string(), "--to gfx --proportional --first 32 --count 96", 32, 127},
                                  {"five.txt", "--to glcdfont", 0, 255}};
  if (installed(console_setup_linux)) {
    cases.push_back({"/usr/share/consolefonts/Lat15-VGA16.psf.gz", "--to u8x8", 0, 255});  // two tiles down
  }
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.input + " " + c.options);
    const drawing font = font_as_text(c.input);
    const run_result r = convert(c.input + " written.h " + c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string from = "--from " + c.options.substr(std::string("--to ").size(), c.options.find(' ', 5) - 5);
    const drawing back = font_as_text("written.h", from);
    for (int code = c.first; code <= c.last; ++code) EXPECT_EQ(back.glyphs.at(code), font.glyphs.at(code)) << code;
  }
}

TEST_F(display_fonts, u8x8_gfxfont_and_glcdfont_read_the_libraries_documented_form_and_refuse_what_is_not_theirs) {
  // u8x8 as the library documents it: first 65, last 65, 1 x 1 tiles; column 0 holds rows 0 and 7, column 7 row 1.
  write_text("u8x8.h", "const uint8_t one[12] U8X8_FONT_SECTION(\"one\") = {\n  65, 65, 1, 1,\n"
                       "  0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02 };\n");
  const std::string one_a = "#.......\n.......#\n........\n........\n........\n........\n........\n#.......\n";
  EXPECT_EQ(font_as_text("u8x8.h", "--from u8x8").glyphs.at('A'), one_a);
  EXPECT_EQ(font_as_text("u8x8.h", "--from u8x8 --first 66").glyphs.at('B'), one_a);  // --first moves the glyphs
  // glcdfont: 5 column bytes from code 0, bit 0 the top pixel; code 1's column 4 holds rows 0 and 6.
  write_text("glcdfont.c", "static const unsigned char font[] PROGMEM = {\n  0, 0, 0, 0, 0,\n  0x01, 0, 0, 0, 0x41\n};\n");
  EXPECT_EQ(font_as_text("glcdfont.c", "--from glcdfont").glyphs.at(1), "#...#\n.....\n.....\n.....\n.....\n.....\n....#\n.....\n");
  // GFXfont: 'A' a 2 x 2 box (bits 1001) from the baseline's row 2 up, 'B' one pixel at x 1 on the row above the
  // baseline; the line advance 3 rows; the cell as tall as that and as wide as the widest box reaches.
  write_text("tiny.h", "const uint8_t TinyBitmaps[] PROGMEM = { 0x90, 0x80 };\n"
                       "const GFXglyph TinyGlyphs[] PROGMEM = { { 0, 2, 2, 3, 0, -2 }, { 1, 1, 1, 2, 1, -1 } };\n"
                       "const GFXfont Tiny PROGMEM = { (uint8_t *)TinyBitmaps, (GFXglyph *)TinyGlyphs, 0x41, 0x42, 3 };\n");
  const drawing tiny = font_as_text("tiny.h", "--from gfx");
  EXPECT_EQ(tiny.glyphs.at('A'), "#.\n.#\n..\n");
  EXPECT_EQ(tiny.glyphs.at('B'), "..\n.#\n..\n");
  struct refusal {
    const char* file;
    const char* text;
    const char* from;
    const char* message;
  };
  const refusal refusals[] = {
      {"short.h", "const uint8_t f[] = { 65, 66, 1, 1, 0, 0 };", "u8x8", "short.h: line 1: not a u8x8 tile font: its header calls for 20 bytes; the array has 6"},
      {"wide.h", "const uint8_t f[] = { 65, 65, 3, 1 };", "u8x8", "wide.h: line 1: not a u8x8 tile font: codes 65 to 65 of 3x1 tiles (glyphs of at most 2x4 tiles)"},
      {"string.h", "const uint8_t f[] = \" \\377\\1\\1\";", "u8x8", "string.h: no array with an initializer '= {' in it"},
      {"odd.c", "const unsigned char font[] = { 1, 2, 3 };", "glcdfont", "odd.c: line 1: not a glcdfont: 5 bytes a glyph for at most 256 glyphs; the array has 3"},
      {"few.h", "const uint8_t FBitmaps[] = { 0 }; const GFXglyph FGlyphs[] = { { 0, 1, 1, 1, 0, -1 } };\n"
                "const GFXfont F = { (uint8_t *)FBitmaps, (GFXglyph *)FGlyphs, 65, 66, 8 };", "gfx",
       "few.h: not a GFXfont of ours or fontconvert's: FGlyphs has 6 numbers; 2 glyphs of 6 fields were expected"},
      {"out.h", "const uint8_t FBitmaps[] = { 0 }; const GFXglyph FGlyphs[] = { { 0, 1, 1, 1, 0, 2 } };\n"
                "const GFXfont F = { (uint8_t *)FBitmaps, (GFXglyph *)FGlyphs, 65, 65, 2 };", "gfx",
       "out.h: not a GFXfont of ours or fontconvert's: a glyph's box lies outside a cell of 2 rows and 16 pixels, or its bits outside the bitmap"},
      {"none.h", "const uint8_t f[] = { 0 };", "gfx", "none.h: no GFXfont in it"},
  };
  for (const refusal& x : refusals) {
    write_text(x.file, x.text);
    const run_result r = convert(std::string(x.file) + " out.fnt --from " + x.from);
    EXPECT_EQ(r.status, 1) << x.file;
    EXPECT_EQ(r.err, std::string("glyph13-convert: ") + x.message + "\n");
  }
}

TEST_F(display_fonts, bytes_worked_out_by_hand_from_the_documented_layouts) {
  // One glyph at 'A': its top-left pixel, the pixel of the second row at the right, and the bottom row's left.
  write_text("one.txt", "= 65\n#.......\n.......#\n........\n........\n........\n........\n........\n#.......\n");
  ASSERT_EQ(convert("one.txt u8x8.h --to u8x8 --first 65 --count 1 --name one").status, 0);
  // u8x8: first 65, last 65, 1 x 1 tiles; column 0 holds rows 0 and 7 (bits 0 and 7), column 7 row 1.
  EXPECT_NE(read_text("u8x8.h").find("    0x41, 0x41, 0x01, 0x01,\n"), std::string::npos);
  EXPECT_NE(read_text("u8x8.h").find("    0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,\n"), std::string::npos);
  ASSERT_EQ(convert("one.txt gfx.h --to gfx --first 65 --count 1 --name one --proportional").status, 0);
  // GFXfont: an 8 x 8 ink box, 64 bits row after row: 0x80, 0x01, then five blank rows, then 0x80;
  // advance 9, offsets 0 and -8 (the baseline under the bottom row).
  const std::string gfx = read_text("gfx.h");
  EXPECT_NE(gfx.find("    0x80, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,\n"), std::string::npos) << gfx;
  EXPECT_NE(gfx.find("{0, 8, 8, 9, 0, -8},"), std::string::npos) << gfx;
  EXPECT_NE(gfx.find("{(uint8_t *)oneBitmaps, (GFXglyph *)oneGlyphs, 65, 65, 8};"), std::string::npos) << gfx;
  ASSERT_EQ(convert("one.txt mpy.py --to mpy --first 65 --count 1").status, 0);
  // font_to_py: the fallback glyph ('A' itself, '?' being out of range), then 'A': width 8, 0, then its rows.
  const std::string mpy = read_text("mpy.py");
  EXPECT_NE(mpy.find("b'\\x08\\x00\\x80\\x01\\x00\\x00\\x00\\x00\\x00\\x80"), std::string::npos) << mpy;
  EXPECT_NE(mpy.find("_index =\\\nb'\\x00\\x00\\x0a\\x00\\x14\\x00'\n"), std::string::npos) << mpy;
}

}  // namespace
