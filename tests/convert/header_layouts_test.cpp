// SPDX-License-Identifier: MIT
// C headers from other projects, which name no layout: the layout read from the glyphs themselves
// (rows or columns, either bit order), or refused with the options to pass; 96 glyphs at code 32.
#include "glyph13/convert.h"
#include "convert_support.h"

using namespace glyph13;
using namespace convert_test;

namespace {

// Builds C headers from a known font and converts them back without a layout option, so the
// converter has to work the layout out from the glyphs. One test expects every glyph back at its
// own code; the other feeds in glyphs that fit several layouts and expects a refusal. Both run the
// converter on files they write themselves and check its status and output.
class convert_header_layouts : public in_folder {};

// A C array of the glyphs of codes first to end of the font in the layout, in the style given.
std::string array_of(const bytes& fnt, long first, long end, byte_run run, bit_order order, bool flat) {
  std::string text = flat ? "static const unsigned char fontdata_8x8[] = {\n" : "const uint8_t font8x8[][8] = {\n";
  for (long code = first; code < end; ++code) {
    uint8_t cell[8];
    // The font bytes hold 8 rows a glyph with bit 0 leftmost, so code 65 starts at byte 520; only
    // the output takes the requested layout.
    glyph_to_bytes(glyph_from_bytes(&fnt[8 * code], byte_run::row, bit_order::lsb), run, order, cell);
    // The flat style puts the decimal code in a C comment, which must not be read as a glyph byte.
    text += flat ? "\t/* " + std::to_string(code) + " */\n" : "  {";
    for (int i = 0; i < 8; ++i) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", cell[i]);
      text += (flat ? "\t" : " ") + std::string(hex) + ",";
    }
    text += flat ? "\n" : " },\n";
  }
  return text + "};\n";
}

TEST_F(convert_header_layouts, reads_a_kernel_row_msb_table_an_ssd1306_column_array_and_96_glyphs_at_32) {
  SKIP_UNLESS_INSTALLED(console_setup_linux);
  ASSERT_EQ(convert("/usr/share/consolefonts/Lat15-VGA8.psf.gz font.fnt").status, 0);
  const bytes fnt = file_bytes("font.fnt");
  struct header_case {
    const char* what;
    // end is exclusive: 32 to 128 is 96 glyphs.
    long first, end;
    byte_run run;
    bit_order order;
    bool flat;
  };
  const header_case cases[] = {
      {"a kernel-style table, rows, bit 7 leftmost", 0, 256, byte_run::row, bit_order::msb, true},
      {"an SSD1306-style array, columns, bit 0 the top", 0, 128, byte_run::column, bit_order::lsb, false},
      {"96 glyphs of printable ASCII, columns, bit 7 the top", 32, 128, byte_run::column, bit_order::msb, false},
      {"96 glyphs of printable ASCII, rows, bit 0 leftmost", 32, 128, byte_run::row, bit_order::lsb, false},
  };
  for (const header_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_text("font.h", array_of(fnt, c.first, c.end, c.run, c.order, c.flat));
    const run_result r = convert("font.h back.fnt");
    ASSERT_EQ(r.status, 0) << r.err;
    // Codes the array leaves out must come back blank: for 32 to 128 only bytes 256 to 1023 are
    // filled.
    bytes want(2048, 0);
    std::copy(fnt.begin() + 8 * c.first, fnt.begin() + 8 * c.end, want.begin() + 8 * c.first);
    EXPECT_EQ(file_bytes("back.fnt"), want);
  }
}

TEST_F(convert_header_layouts, refuses_an_array_whose_glyphs_do_not_tell_and_names_the_layouts) {
  std::string text = "const uint8_t blocks[128][8] = {\n";
  // 0xff and 0 read the same in either bit order, and four of each make a half block by rows or by
  // columns, so nothing favours one layout.
  for (int k = 0; k < 128; ++k) text += k % 2 ? "  {0xff,0xff,0xff,0xff,0,0,0,0},\n" : "  {0,0,0,0,0,0,0,0},\n";
  write_text("blocks.h", text + "};\n");
  const run_result r = convert("blocks.h out.fnt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyph13-convert: blocks.h: line 1: the array's glyphs do not say which layout they are in: pass --layout "
                   "row-msb, row-lsb, column-lsb, column-msb\n");
  EXPECT_FALSE(fs::exists("out.fnt"));
  // The same file converts once the layout is given, so the refusal came from the ambiguity and
  // not from the array's syntax.
  EXPECT_EQ(convert("blocks.h out.fnt --layout column-msb").status, 0);
}

}  // namespace
