// SPDX-License-Identifier: MIT
// Round trips that lose nothing: fnt to every font format and back gives the same 2048 bytes, and
// pal to every palette format and back the same 768 bytes, for the default files and for files
// with every bit at random. "Every format" is every row of the formats table: a row without a
// trip here fails.
#include <functional>

#include "convert_support.h"
#include "glyph13/convert.h"

using namespace convert_test;

namespace {

struct trip {
  const char* file;     // the file in between
  const char* options;  // given both ways, unless back is given
  const char* back = "";  // given on the way back in place of options (--from a format the name does not tell)
};

// The format of the file in between, as the converter tells it: --to, else its name; a PNG beside
// a palette is a swatch.
glyph13::format format_between(const trip& t, glyph13::kind k) {
  const std::string options = t.options, to = "--to ";
  const size_t at = options.find(to);
  glyph13::options opt;
  opt.output = t.file;
  if (at != std::string::npos) {
    opt.to = glyph13::format_named(options.substr(at + to.size(), options.find(' ', at + to.size()) - at - to.size()))
                 .value_or(glyph13::format::unknown);
  }
  glyph13::format from = k == glyph13::kind::font ? glyph13::format::fnt : glyph13::format::pal, between;
  glyph13::report ignored;
  if (!glyph13::output_format(opt, between, ignored)) return glyph13::format::unknown;
  glyph13::settle_png(from, between);
  return between;
}

// Each trip through each format row of kind k that can be read back, the rows in the table's order;
// a row with no trip fails, and so does a trip through no row of that kind. The rows written only
// (display libraries' sources) are drawn back by their own readers in display_fonts_test.cpp, and
// there too make their trips the rows whose glyphs are narrower than 8 pixels (glcdfont).
void each_trip(glyph13::kind k, std::span<const trip> trips, const std::function<void(const trip&)>& make) {
  size_t all_made = 0;
  for (const glyph13::format_entry& row : glyph13::format_table) {
    if (row.k != k || (k == glyph13::kind::font && (row.read_font == nullptr || row.write_font == nullptr || row.max_width < 8))) {
      continue;  // written only, read only (through FreeType), or narrower than 8
    }
    size_t made = 0;
    for (const trip& t : trips) {
      if (format_between(t, k) != row.f) continue;
      SCOPED_TRACE(std::string(row.name) + ": " + t.file + " " + t.options);
      make(t);
      ++made;
    }
    EXPECT_GT(made, 0) << "the format " << row.name << " has no round trip";
    all_made += made;
  }
  EXPECT_EQ(all_made, trips.size()) << "a trip goes through no format of its kind";
}

constexpr trip font_trips[] = {
    {"a.psf", ""},
    {"a.psf", "--psf2"},
    {"a.psf.gz", ""},
    {"a.psf", "--codepage none"},
    {"a.bdf", ""},
    {"a.bdf", "--codepage none"},
    {"a.png", ""},
    {"a.png", "--scale 3 --grid"},
    {"a.png", "--ink dark --scale 2"},
    {"a.h", ""},
    {"a.h", "--layout row-msb"},
    {"a.h", "--layout column"},
    {"a.h", "--layout column-msb"},
    {"a.h", "--to u8x8", "--from u8x8"},
    {"a.h", "--to gfx", "--from gfx"},
    {"a.h", "--to gfx --baseline 5", "--from gfx"},
    {"a.py", ""},
    {"a.yaff", ""},
    {"a.yaff", "--codepage none"},
    {"a.txt", ""},
    {"a.f08", ""},
    {"a.bin", "--bit-order lsb"},
    {"a.rom", "--layout column"},
    {"a.chr", "--layout column-msb"},
    {"a.fnt", ""},
    {"a.64c", "--codepage none"},
};

class convert_round_trips : public in_folder {};

TEST_F(convert_round_trips, fnt_to_every_font_format_and_back_gives_the_same_2048_bytes) {
  const std::vector<bytes> fonts = {file_bytes(default_font()), random_font(1), random_font(2)};
  ASSERT_EQ(fonts[0].size(), 2048u);
  for (const bytes& font : fonts) {
    write_bytes("in.fnt", font);
    each_trip(glyph13::kind::font, font_trips, [&font](const trip& t) {
      fs::remove("back.fnt");
      const run_result there = convert(std::string("in.fnt ") + t.file + " " + t.options);
      ASSERT_EQ(there.status, 0) << there.err;
      EXPECT_EQ(there.err, "");
      const run_result back = convert(std::string(t.file) + " back.fnt " + (*t.back ? t.back : t.options));
      ASSERT_EQ(back.status, 0) << back.err;
      EXPECT_EQ(back.err, "");
      EXPECT_EQ(file_bytes("back.fnt"), font);
    });
  }
}

TEST_F(convert_round_trips, standard_input_and_output_carry_the_same_bytes_as_files) {
  write_bytes("in.fnt", random_font(3));
  ASSERT_EQ(convert("in.fnt - --to psf > a.psf").status, 0);
  ASSERT_EQ(convert("- back.fnt < a.psf").status, 0);  // the format told by its first bytes
  EXPECT_EQ(file_bytes("back.fnt"), file_bytes("in.fnt"));
  ASSERT_EQ(convert("- - --from fnt --to yaff < in.fnt > a.yaff").status, 0);
  ASSERT_EQ(convert("- - --from yaff --to fnt < a.yaff > back2.fnt").status, 0);
  EXPECT_EQ(file_bytes("back2.fnt"), file_bytes("in.fnt"));
}

constexpr trip palette_trips[] = {
    {"a.gpl", ""}, {"a.pal", "--to jasc"}, {"a.png", ""}, {"a.png", "--scale 3"}, {"a.pal", ""},
};

TEST_F(convert_round_trips, pal_to_every_palette_format_and_back_gives_the_same_768_bytes) {
  bytes every_value(768);
  for (size_t i = 0; i < every_value.size(); ++i) every_value[i] = static_cast<uint8_t>(i * 7 % 64);
  for (const bytes& pal : {file_bytes(default_palette()), every_value}) {
    ASSERT_EQ(pal.size(), 768u);
    write_bytes("in.pal", pal);
    each_trip(glyph13::kind::palette, palette_trips, [&pal](const trip& t) {
      const std::string back_options = std::string(t.options) == "--to jasc" ? "" : t.options;
      ASSERT_EQ(convert(std::string("in.pal ") + t.file + " " + t.options).status, 0);
      const run_result back = convert(std::string(t.file) + " back.pal " + back_options);
      ASSERT_EQ(back.status, 0) << back.err;
      EXPECT_EQ(file_bytes("back.pal"), pal);
    });
  }
}

TEST_F(convert_round_trips, six_bit_values_become_eight_bit_rounded_and_back_to_the_nearest) {
  bytes pal(768, 0);
  const uint8_t six[] = {0, 1, 31, 32, 62, 63};
  for (size_t i = 0; i < sizeof six; ++i) pal[i] = six[i];
  write_bytes("in.pal", pal);
  ASSERT_EQ(convert("in.pal a.pal --to jasc").status, 0);
  const std::string text = read_text("a.pal");
  const std::string start = "JASC-PAL\r\n0100\r\n256\r\n0 4 125\r\n130 251 255\r\n0 0 0\r\n";
  EXPECT_EQ(text.substr(0, start.size()), start);
  // 8-bit values from elsewhere go to the nearest 6-bit value: 2 -> 0, 3 -> 1, 252 -> 62, 254 -> 63.
  write_text("b.gpl", "GIMP Palette\nName: x\n#\n2 3 252\n254 128 127\n");
  const run_result r = convert("b.gpl b.pal");
  ASSERT_EQ(r.status, 0);
  const bytes back = file_bytes("b.pal");
  EXPECT_EQ(bytes(back.begin(), back.begin() + 6), (bytes{0, 1, 62, 63, 32, 31}));
  EXPECT_NE(r.err.find("2 entries; entries 2 to 255 are black"), std::string::npos) << r.err;
}

}  // namespace
