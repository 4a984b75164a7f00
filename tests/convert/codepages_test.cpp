// SPDX-License-Identifier: MIT
// --codepage with any code page the C library's iconv knows: a Unicode font's glyphs put at the
// code page's codes, checked against entries of code page 866 and 1251 known by heart; the IBM
// code pages keep code page 437's pictures at 1-31 and 127; bytes a code page leaves undefined get
// no character; the note names the code page.
#include "glyph13/codepage_tables.h"
#include "convert_support.h"

using namespace convert_test;

namespace {

class codepages : public in_folder {};

constexpr char cyrillic_font[] = "/usr/share/consolefonts/CyrSlav-VGA8.psf.gz";

// A code and the one character the output's table must give it.
struct known_entry {
  int code;
  char32_t u;
};

constexpr known_entry cp866[] = {
    {0x80, 0x0410}, {0x9F, 0x042F}, {0xA0, 0x0430}, {0xE0, 0x0440}, {0xF0, 0x0401}, {0xF1, 0x0451},
    {0xB0, 0x2591}, {0xC4, 0x2500}, {0xFC, 0x2116}, {'A', 'A'},     {0x01, 0x263A}, {0x7F, 0x2302},
};

TEST_F(codepages, code_page_866_puts_a_cyrillic_console_fonts_glyphs_at_its_codes_and_says_so) {
  SKIP_UNLESS_INSTALLED(console_setup_linux);
  const run_result r = convert(std::string(cyrillic_font) + " out.psf --codepage 866");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("out.psf: the glyphs are in the order of code page 866 (iconv's CP866)"), std::string::npos) << r.err;
  ASSERT_EQ(run_shell(std::string("gunzip -c ") + cyrillic_font + " > source.psf").status, 0);
  const psf_font source = parse_psf(file_bytes("source.psf")), out = parse_psf(file_bytes("out.psf"));
  const std::map<char32_t, bytes> by_unicode = glyphs_by_unicode(source);
  ASSERT_EQ(out.table.size(), 256u);
  for (const known_entry& e : cp866) {
    EXPECT_EQ(out.table[e.code], std::set<std::u32string>{std::u32string(1, e.u)}) << e.code;
    if (by_unicode.count(e.u)) {
      EXPECT_EQ(out.glyphs[e.code], by_unicode.at(e.u)) << e.code;
    }
  }
  EXPECT_TRUE(by_unicode.count(0x0410) && by_unicode.count(0x0401));
  // A BDF of the font, read by its Unicode names under code page 866, gives the same glyphs.
  ASSERT_EQ(convert(std::string(cyrillic_font) + " font.bdf").status, 0);
  ASSERT_EQ(convert("font.bdf from-bdf.fnt --codepage 866").status, 0);
  ASSERT_EQ(convert("out.psf from-psf.fnt").status, 0);
  const bytes from_bdf = file_bytes("from-bdf.fnt"), from_psf = file_bytes("from-psf.fnt");
  for (const known_entry& e : cp866) {
    if (e.code < 0x80) continue;  // the BDF reader's places of the PC's pictures are its own
    EXPECT_EQ(bytes(from_bdf.begin() + e.code * 8, from_bdf.begin() + e.code * 8 + 8),
              bytes(from_psf.begin() + e.code * 8, from_psf.begin() + e.code * 8 + 8)) << e.code;
  }
}

TEST_F(codepages, a_font_without_a_table_gets_the_code_pages_with_no_pictures_outside_ibms_and_no_entry_where_it_has_none) {
  const run_result r = convert(default_font().string() + " out.psf --codepage 1251");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("out.psf: the Unicode table is that of code page 1251 (iconv's CP1251)"), std::string::npos) << r.err;
  const psf_font out = parse_psf(file_bytes("out.psf"));
  ASSERT_EQ(out.table.size(), 256u);
  EXPECT_EQ(out.table[0xC0], std::set<std::u32string>{U"\u0410"});
  EXPECT_EQ(out.table[0xA8], std::set<std::u32string>{U"\u0401"});
  EXPECT_EQ(out.table[0x88], std::set<std::u32string>{U"\u20AC"});
  EXPECT_TRUE(out.table[0x98].empty());  // undefined in code page 1251
  EXPECT_TRUE(out.table[0x01].empty());  // a control: Windows code pages have no pictures there
  EXPECT_EQ(out.glyphs, fnt_as_psf_glyphs(file_bytes(default_font())));  // the glyphs stay where they are
  ASSERT_EQ(convert(default_font().string() + " koi.psf --codepage KOI8-R").status, 0);
  EXPECT_EQ(parse_psf(file_bytes("koi.psf")).table[0xE1], std::set<std::u32string>{U"\u0410"});
}

TEST_F(codepages, a_code_page_iconv_does_not_know_is_refused) {
  const run_result r = convert(default_font().string() + " out.psf --codepage 99999");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyph13-convert: --codepage 99999: expected 437, none or a code page iconv knows (iconv -l lists them)\n");
}

// The page's code pages, built by make_codepages as for the page, are what iconv gives at run time,
// and among them are the ones people ask for; the page's documentation names each.
TEST(page_codepages, built_at_build_time_each_equals_run_time_iconvs_table_and_the_page_docs_name_it) {
  const std::string docs = read_text(fs::path(GLYPH13_SOURCE_DIR) / "docs/web.md");
  std::set<std::string> names;
  for (const glyph13::built_codepage& page : glyph13::built_codepages()) {
    names.insert(page.iconv_name);
    const std::optional<glyph13::codepage_characters> run_time = glyph13::iconv_characters(page.iconv_name);
    ASSERT_TRUE(run_time) << page.iconv_name;
    EXPECT_EQ(page.characters, *run_time) << page.iconv_name;
    EXPECT_NE(docs.find("`" + std::string(page.iconv_name) + "`"), std::string::npos) << page.iconv_name;
  }
  for (const char* wanted : {"CP850", "CP852", "CP866", "CP1250", "CP1251", "CP1252", "KOI8-R", "KOI8-U", "ISO-8859-1",
                             "ISO-8859-5", "ISO-8859-16", "SHIFT_JIS"}) {
    EXPECT_TRUE(names.count(wanted)) << wanted;
  }
  for (int n = 1; n <= 16; ++n) {  // every ISO 8859 part there is (there is no part 12)
    EXPECT_EQ(names.count("ISO-8859-" + std::to_string(n)), n == 12 ? 0u : 1u) << n;
  }
  const auto built = glyph13::built_codepages();
  const auto built866 = std::find_if(built.begin(), built.end(),
                                     [](const glyph13::built_codepage& p) { return std::string(p.iconv_name) == "CP866"; });
  ASSERT_NE(built866, built.end());
  for (const known_entry& e : cp866) {
    if (e.code >= 0x20 && e.code != 0x7F) {  // not the PC's pictures, which the code page's use adds
      EXPECT_EQ(built866->characters[e.code], e.u) << e.code;
    }
  }
}

}  // namespace
