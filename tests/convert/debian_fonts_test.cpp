// Real fonts not written by us: the 8x8 console fonts of Debian's console-setup-linux convert to
// fnt and back with every bitmap intact, and PSF, yaff and PSF2 carry their Unicode tables.
#include "convert_support.h"

using namespace convert_test;

namespace {

class convert_debian_fonts : public in_folder {
 protected:
  // The font as Debian ships it, unpacked by gzip rather than by the converter.
  static psf_font original(const fs::path& font) {
    const run_result r = run_shell("gzip -dc " + font.string() + " > original.psf");
    EXPECT_EQ(r.status, 0) << r.err;
    return parse_psf(read_bytes("original.psf"));
  }
  static std::vector<bytes> first_256(const std::vector<bytes>& glyphs) {
    return {glyphs.begin(), glyphs.begin() + std::min<size_t>(glyphs.size(), 256)};
  }
};

TEST_F(convert_debian_fonts, each_8x8_console_font_converts_to_fnt_and_back_with_its_bitmaps) {
  const std::vector<fs::path> fonts = debian_fonts();
  ASSERT_GE(fonts.size(), 10u) << "console-setup-linux is not installed";
  for (const fs::path& font : fonts) {
    SCOPED_TRACE(font.string());
    const psf_font psf = original(font);
    ASSERT_EQ(psf.height, 8);
    const run_result in = convert(font.string() + " a.fnt");
    ASSERT_EQ(in.status, 0) << in.err;
    EXPECT_NE(in.err.find("its own Unicode table is not kept: fnt has none"), std::string::npos) << in.err;
    if (psf.count > 256) {
      EXPECT_NE(in.err.find("fall past code 255 and are dropped"), std::string::npos) << in.err;
    }
    EXPECT_EQ(fnt_as_psf_glyphs(read_bytes("a.fnt")), first_256(psf.glyphs));
    ASSERT_EQ(convert("a.fnt back.psf").status, 0);
    EXPECT_EQ(parse_psf(read_bytes("back.psf")).glyphs, first_256(psf.glyphs));
  }
}

TEST_F(convert_debian_fonts, psf_yaff_and_psf2_carry_the_unicode_table_of_each_font) {
  for (const fs::path& font : debian_fonts()) {
    SCOPED_TRACE(font.string());
    const psf_font psf = original(font);
    const std::vector<std::set<std::u32string>> table(psf.table.begin(), psf.table.begin() + 256);
    ASSERT_EQ(convert(font.string() + " a.psf").status, 0);
    const psf_font ours = parse_psf(read_bytes("a.psf"));
    EXPECT_EQ(ours.version, 1);
    EXPECT_EQ(ours.glyphs, first_256(psf.glyphs));
    EXPECT_EQ(ours.table, table);
    ASSERT_EQ(convert(font.string() + " a.yaff").status, 0);
    ASSERT_EQ(convert("a.yaff b.psf").status, 0);
    EXPECT_EQ(read_bytes("b.psf"), read_bytes("a.psf"));
    ASSERT_EQ(convert("a.yaff c.psfu.gz --psf2").status, 0);
    ASSERT_EQ(run_shell("gzip -dc c.psfu.gz > c.psf").status, 0);
    const psf_font two = parse_psf(read_bytes("c.psf"));
    EXPECT_EQ(two.version, 2);
    EXPECT_EQ(two.glyphs, ours.glyphs);
    EXPECT_EQ(two.table, table);
  }
}

}  // namespace
