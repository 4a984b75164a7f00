// SPDX-License-Identifier: MIT
// Glyphs of every size from 1x1 to 16x32 stay whole: each format that carries a size gives the
// same glyphs back, byte for byte, narrow ones stay narrow, and a font that does not fit an output
// is one line naming its size and the option that makes it fit, with nothing written.
#include "convert_support.h"

using namespace convert_test;

namespace {

// A raw font of count glyphs of width x height pixels at random, rows of one or two bytes with the
// leftmost pixel in bit 7 and the bits past the width clear.
bytes random_raw(int width, int height, int count, unsigned seed) {
  std::mt19937 random(seed);
  const int row_size = (width + 7) / 8;
  bytes font;
  for (int k = 0; k < count * height; ++k) {
    for (int i = 0; i < row_size; ++i) {
      const int bits = std::min(8, width - 8 * i);
      font.push_back(static_cast<uint8_t>(random() & (0xFF00 >> bits)));
    }
  }
  return font;
}

struct font_size {
  int width, height, count;
};

constexpr font_size sizes[] = {{5, 8, 256}, {8, 14, 256}, {8, 16, 256}, {8, 16, 512}, {12, 24, 256}, {16, 32, 256},
                               {1, 1, 256}, {3, 30, 100}};

// The formats in between, with the options given both ways; psf without --psf2 only for fonts 8 wide.
struct trip {
  const char* file;
  const char* options;
  bool eight_wide_only;
};

constexpr trip trips[] = {
    {"a.psf", "", true},     {"a.psf", "--psf2", false}, {"a.bdf", "", false}, {"a.yaff", "", false},
    {"a.txt", "", false},    {"a.png", "", false},       {"a.png", "--scale 2 --grid", false},
    {"a.h", "", false},      {"a.h", "--layout row-msb", false},
};

// The options that tell a raw font its size and count.
std::string shape_options(const font_size& s) {
  return " --width " + std::to_string(s.width) + " --height " + std::to_string(s.height) + " --count " +
         std::to_string(s.count);
}

// The font's bytes, then only 0s: a format of a fixed count pads the font to 256 glyphs, and the
// glyphs read are all there.
void expect_font_padded(const bytes& again, const bytes& font) {
  ASSERT_GE(again.size(), font.size());
  EXPECT_EQ(bytes(again.begin(), again.begin() + static_cast<long>(font.size())), font);
  EXPECT_EQ(std::count(again.begin() + static_cast<long>(font.size()), again.end(), 0),
            static_cast<long>(again.size() - font.size()));
}

class convert_glyph_sizes : public in_folder {};

TEST_F(convert_glyph_sizes, every_size_goes_through_every_format_that_carries_it_and_back_byte_for_byte) {
  for (const font_size& s : sizes) {
    const std::string shape = shape_options(s);
    const bytes font = random_raw(s.width, s.height, s.count, static_cast<unsigned>(s.width * 100 + s.height));
    write_bytes("in.bin", font);
    for (const trip& t : trips) {
      if (t.eight_wide_only && s.width != 8) continue;
      SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + "x" + std::to_string(s.count) + " " + t.file +
                   " " + t.options);
      fs::remove("back.bin");
      const run_result there = convert(std::string("in.bin ") + t.file + shape + " " + t.options);
      ASSERT_EQ(there.status, 0) << there.err;
      const run_result back = convert(std::string(t.file) + " back.bin --to raw " + t.options);
      ASSERT_EQ(back.status, 0) << back.err;
      expect_font_padded(file_bytes("back.bin"), font);
    }
  }
}

TEST_F(convert_glyph_sizes, the_sizes_are_written_as_each_format_states_them) {
  write_bytes("in.bin", random_raw(5, 8, 256, 5));
  ASSERT_EQ(convert("in.bin a.bdf --width 5 --height 8 --name a").status, 0);
  const std::string bdf = read_text("a.bdf");
  EXPECT_NE(bdf.find("FONTBOUNDINGBOX 5 8 0 -1\n"), std::string::npos);
  EXPECT_NE(bdf.find("\nDWIDTH 5 0\nBBX 5 8 0 -1\n"), std::string::npos);
  // The 5x8 BDF written back is 5 wide, and so are its PSF2 and yaff.
  ASSERT_EQ(convert("a.bdf b.bdf --name a").status, 0);
  EXPECT_TRUE(read_text("b.bdf") == bdf);
  ASSERT_EQ(convert("a.bdf a.psf --psf2").status, 0);
  const psf_font psf = parse_psf(file_bytes("a.psf"));
  EXPECT_EQ(psf.width, 5);
  EXPECT_EQ(psf.height, 8);
  ASSERT_EQ(convert("a.bdf a.yaff").status, 0);
  const std::string yaff = read_text("a.yaff");
  const size_t row = yaff.find("\n0x41:\nu+0041:\n    ") + 19;
  ASSERT_LT(row, yaff.size());
  EXPECT_EQ(yaff.find('\n', row) - row, 5u);
  // A 16x32 PSF2 says so in its header, with glyphs of two bytes a row.
  write_bytes("wide.bin", random_raw(16, 32, 256, 6));
  ASSERT_EQ(convert("wide.bin wide.psf --width 16 --height 32 --psf2").status, 0);
  const psf_font wide = parse_psf(file_bytes("wide.psf"));
  EXPECT_EQ(wide.version, 2);
  EXPECT_EQ(wide.width, 16);
  EXPECT_EQ(wide.height, 32);
  EXPECT_EQ(wide.glyphs.size(), 256u);
}

TEST_F(convert_glyph_sizes, raw_f14_and_f16_files_keep_their_heights_through_psf) {
  for (const auto& [name, height] : {std::pair{"in.f14", 14}, std::pair{"in.f16", 16}}) {
    SCOPED_TRACE(name);
    const bytes font = random_raw(8, height, 256, static_cast<unsigned>(height));
    write_bytes(name, font);
    ASSERT_EQ(convert(std::string(name) + " a.psf").status, 0);
    EXPECT_EQ(parse_psf(file_bytes("a.psf")).height, height);
    const std::string back = std::string("back") + (height == 14 ? ".f14" : ".f16");
    ASSERT_EQ(convert("a.psf " + back).status, 0);
    EXPECT_EQ(file_bytes(back), font);
  }
}

struct refusal {
  int width, height;      // of in.bin
  const char* arguments;  // after in.bin
  const char* message;    // the whole line after "glyph13-convert: "
};

TEST_F(convert_glyph_sizes, a_font_that_does_not_fit_its_output_is_one_line_naming_its_size_and_the_option) {
  const refusal cases[] = {
      {8, 16, "out.fnt",
       "out.fnt: the glyphs are 8x16; fnt holds 8 rows: pass --rows 8 to keep 8 of them (--cut N keeps rows N to N+7)"},
      {10, 16, "out.psf", "out.psf: the glyphs are 10x16; PSF1 holds 8 pixels a row: pass --psf2"},
      {10, 8, "out.fnt", "out.fnt: the glyphs are 10x8; fnt holds 8 pixels a row"},
      {8, 16, "out.fnt --rows 8 --cut 9", "in.bin: --cut 9 is past the last cut of 8x16 glyphs (8)"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.arguments);
    write_bytes("in.bin", random_raw(c.width, c.height, 256, 7));
    const run_result r = convert(std::string("in.bin ") + c.arguments + " --width " + std::to_string(c.width) + " --height " +
                                 std::to_string(c.height) + " --count 256");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("glyph13-convert: ") + c.message + "\n");
    EXPECT_EQ(names(), (std::set<std::string>{"in.bin"}));
  }
}

TEST_F(convert_glyph_sizes, what_would_make_a_font_fit_makes_it_fit) {
  // --psf2 takes a 10-pixel row; --rows 8 --cut 4 keeps rows 4 to 11 of an 8x16 font.
  write_bytes("in.bin", random_raw(10, 16, 256, 8));
  ASSERT_EQ(convert("in.bin out.psf --psf2 --width 10 --height 16 --count 256").status, 0);
  EXPECT_EQ(parse_psf(file_bytes("out.psf")).width, 10);
  const bytes tall = random_raw(8, 16, 256, 9);
  write_bytes("tall.f16", tall);
  const run_result r = convert("tall.f16 out.fnt --rows 8 --cut 4");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "glyph13-convert: tall.f16: kept rows 4 to 11 of the 8x16 glyphs; the ink in the other rows is dropped\n");
  const std::vector<bytes> glyphs = fnt_as_psf_glyphs(file_bytes("out.fnt"));
  for (int k = 0; k < 256; ++k) EXPECT_EQ(glyphs[k], bytes(tall.begin() + 16 * k + 4, tall.begin() + 16 * k + 12)) << k;
  // A font narrower and shorter than the fnt's cell stands at its top left, with a note.
  write_bytes("small.bin", random_raw(5, 6, 256, 10));
  const run_result small = convert("small.bin small.fnt --width 5 --height 6 --count 256");
  ASSERT_EQ(small.status, 0) << small.err;
  EXPECT_EQ(small.err, "glyph13-convert: small.fnt: the 5x6 glyphs stand at the top left of 8x8 cells\n");
  const bytes fnt = file_bytes("small.fnt");
  const bytes raw = file_bytes("small.bin");
  for (int k = 0; k < 256; ++k) {
    for (int row = 0; row < 8; ++row) EXPECT_EQ(fnt[8 * k + row], row < 6 ? reversed(raw[6 * k + row]) : 0);
  }
}

TEST_F(convert_glyph_sizes, the_c_array_carries_every_size_in_each_of_the_four_layouts_and_names_its_first_code) {
  for (const font_size& s : sizes) {
    const std::string shape = shape_options(s);
    const bytes font = random_raw(s.width, s.height, s.count, static_cast<unsigned>(s.width * 7 + s.height));
    write_bytes("in.bin", font);
    ASSERT_EQ(convert("in.bin in.txt" + shape).status, 0);
    for (const char* layout : {"row-lsb", "row-msb", "column-lsb", "column-msb"}) {
      SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " " + layout);
      ASSERT_EQ(convert("in.txt a.h --layout " + std::string(layout)).status, 0);
      const run_result back = convert("a.h back.bin --to raw");  // the header names its size and layout
      ASSERT_EQ(back.status, 0) << back.err;
      expect_font_padded(file_bytes("back.bin"), font);  // the text grid pads a font to 256 glyphs
    }
  }
  // A column of 16 rows is two bytes, one a band of 8 rows: row 9 of column 0 is bit 1 of byte 8.
  std::string one_glyph = "= 65\n";
  for (int row = 0; row < 16; ++row) one_glyph += row == 9 ? "#.......\n" : "........\n";
  write_text("one.txt", one_glyph);
  const run_result one = convert("one.txt one.h --layout column --first 65 --count 1");
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string header = read_text("one.h");
  EXPECT_NE(header.find("[1][16] = {"), std::string::npos) << header;
  EXPECT_NE(header.find("{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00,"), std::string::npos) << header;
  EXPECT_NE(header.find("// glyph13 first code: 65 (glyph k of the array is code 65 + k)\n"), std::string::npos) << header;
  // Read back, the glyph goes to the code the header names.
  ASSERT_EQ(convert("one.h back.txt").status, 0);
  const std::string text = read_text("back.txt");
  const size_t a = text.find("= 65 "), next = text.find("= 66 ");
  ASSERT_NE(a, std::string::npos);
  EXPECT_NE(text.substr(a, next - a).find("\n#.......\n"), std::string::npos) << text.substr(a, next - a);
}

}  // namespace
