// SPDX-License-Identifier: MIT
// Real fonts not written by us: the 8x8 console fonts of Debian's console-setup-linux convert to
// fnt and back with every bitmap intact, and PSF, yaff, PSF2 and BDF carry their Unicode tables;
// with console-data's 8x8 fonts, BDF goes there and back exactly, and a font without a table keeps
// its raw codes. Every console font of every size, our own PSF of it goes through BDF and yaff
// back to the same bytes, with the original's glyphs, size and table.
#include <thread>

#include "../../fuzz/convert_checks.h"
#include "convert_support.h"

using namespace convert_test;

namespace {

class convert_debian_fonts : public in_folder {
 protected:
  // The font as Debian ships it, unpacked by gzip rather than by the converter.
  static psf_font original(const fs::path& font) {
    const run_result r = run_shell("gzip -dc " + font.string() + " > original.psf");
    EXPECT_EQ(r.status, 0) << r.err;
    return parse_psf(file_bytes("original.psf"));
  }
  static std::vector<bytes> first_256(const std::vector<bytes>& glyphs) {
    return {glyphs.begin(), glyphs.begin() + std::min<size_t>(glyphs.size(), 256)};
  }
};

TEST_F(convert_debian_fonts, each_8x8_console_font_converts_to_fnt_and_back_with_its_bitmaps) {
  SKIP_UNLESS_INSTALLED(console_setup_linux);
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
    EXPECT_EQ(fnt_as_psf_glyphs(file_bytes("a.fnt")), first_256(psf.glyphs));
    ASSERT_EQ(convert("a.fnt back.psf").status, 0);
    EXPECT_EQ(parse_psf(file_bytes("back.psf")).glyphs, first_256(psf.glyphs));
  }
}

TEST_F(convert_debian_fonts, psf_yaff_and_psf2_carry_the_unicode_table_of_each_font) {
  SKIP_UNLESS_INSTALLED(console_setup_linux);
  for (const fs::path& font : debian_fonts()) {
    SCOPED_TRACE(font.string());
    const psf_font psf = original(font);
    const std::vector<std::set<std::u32string>>& table = psf.table;
    ASSERT_EQ(convert(font.string() + " a.psf").status, 0);
    const psf_font ours = parse_psf(file_bytes("a.psf"));
    EXPECT_EQ(ours.version, 1);
    EXPECT_EQ(ours.glyphs, psf.glyphs);
    EXPECT_EQ(ours.table, table);
    ASSERT_EQ(convert(font.string() + " a.yaff").status, 0);
    ASSERT_EQ(convert("a.yaff b.psf").status, 0);
    EXPECT_EQ(file_bytes("b.psf"), file_bytes("a.psf"));
    ASSERT_EQ(convert("a.yaff c.psfu.gz --psf2").status, 0);
    ASSERT_EQ(run_shell("gzip -dc c.psfu.gz > c.psf").status, 0);
    const psf_font two = parse_psf(file_bytes("c.psf"));
    EXPECT_EQ(two.version, 2);
    EXPECT_EQ(two.glyphs, ours.glyphs);
    EXPECT_EQ(two.table, table);
  }
}

TEST_F(convert_debian_fonts, psf_to_bdf_and_back_to_psf_fnt_and_bdf_is_exact_for_each_font) {
  SKIP_UNLESS_INSTALLED(console_setup_linux, console_data);
  fs::create_directory("again");
  const std::vector<fs::path> fonts = debian_8x8_fonts();
  ASSERT_GE(fonts.size(), 45u) << "console-setup-linux and console-data are not installed";
  for (const fs::path& font : fonts) {
    SCOPED_TRACE(font.string());
    ASSERT_EQ(convert(font.string() + " a.psf").status, 0);
    ASSERT_EQ(convert(font.string() + " a.fnt").status, 0);
    ASSERT_EQ(convert(font.string() + " a.bdf").status, 0);
    const run_result back = convert("a.bdf b.psf");
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(file_bytes("b.psf"), file_bytes("a.psf"));
    ASSERT_EQ(convert("a.bdf b.fnt").status, 0);
    EXPECT_EQ(file_bytes("b.fnt"), file_bytes("a.fnt"));
    ASSERT_EQ(convert("a.bdf again/a.bdf").status, 0);
    EXPECT_EQ(file_bytes("again/a.bdf"), file_bytes("a.bdf"));
  }
}

TEST_F(convert_debian_fonts, a_font_without_a_table_keeps_its_raw_codes_in_bdf_and_psf2) {
  SKIP_UNLESS_INSTALLED(console_data);
  // console-data's Cyrillic font of the KOI8-R order comes without a table: code 193 is 'а'.
  const std::string koi8r = "/usr/share/consolefonts/koi8r-8x8.psf.gz";
  ASSERT_EQ(convert(koi8r + " koi8r.psf").status, 0);
  ASSERT_TRUE(parse_psf(file_bytes("koi8r.psf")).table.empty());
  const run_result r = convert(koi8r + " koi8r.bdf");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("has no Unicode table, so koi8r.bdf keeps its raw codes (--codepage 437 gives it code page 437's)"),
            std::string::npos) << r.err;
  const std::string bdf = read_text("koi8r.bdf");
  EXPECT_NE(bdf.find("CHARSET_REGISTRY \"FontSpecific\""), std::string::npos);
  EXPECT_NE(bdf.find("STARTCHAR code193\nENCODING 193\n"), std::string::npos);
  ASSERT_EQ(convert("koi8r.psf koi8r2.psf --psf2").status, 0);
  EXPECT_TRUE(parse_psf(file_bytes("koi8r2.psf")).table.empty());
  ASSERT_EQ(convert("koi8r.psf with437.psf --codepage 437").status, 0);
  EXPECT_EQ(parse_psf(file_bytes("with437.psf")).table.size(), 256u);
}

// Every console font: those of console-setup-linux and console-data, PSF1 and PSF2 alike.
std::vector<fs::path> every_console_font() {
  std::vector<fs::path> fonts;
  for (const auto& entry : fs::directory_iterator("/usr/share/consolefonts")) {
    const std::string name = entry.path().filename();
    if (name.find(".psf") != std::string::npos) fonts.push_back(entry.path());
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

// One conversion in this process, as glyph13-convert makes it between PSF, BDF and yaff, whose
// tables pass unchanged; the notes go into notes.
bool convert_here(const input& in, format from, format to, bool psf2, std::string& out, std::string& notes) {
  options opt;
  opt.input = in.name;
  opt.output = "out";
  opt.name = "font";
  opt.psf2 = psf2;
  font_data font;
  report r;
  const bool ok = entry_of(from).read_font(in, opt, font, r) && entry_of(to).write_font(font, opt, out, r);
  for (const std::string& n : r.notes) notes += n + "\n";
  if (!ok) notes += r.error + "\n";
  return ok;
}

input as_bytes(const std::string& name, const std::string& text) {
  return convert_checks::as_input(reinterpret_cast<const uint8_t*>(text.data()), text.size(), name);
}

// What is wrong with one font's trips: our own PSF of the original (PSF2 for a PSF2) against the
// original, and the PSF from its BDF and from its yaff against our own; empty when nothing is.
std::string font_problem(const fs::path& font) {
  input original;
  report r;
  if (!load_input(font.string(), original, r)) return r.error;
  const bool psf2 = is_psf2(original.bytes);
  std::string own, bdf, yaff, from_bdf, from_yaff, notes;
  if (!convert_here(original, format::psf, format::psf, psf2, own, notes)) return "own psf: " + notes;
  const psf_font was = parse_psf(original.bytes), ours = parse_psf(bytes(own.begin(), own.end()));
  if (ours.width != was.width || ours.height != was.height) return "the size changed";
  if (ours.glyphs != was.glyphs) return "the glyphs changed";
  if (ours.table != was.table) return "the Unicode table changed";
  const input own_in = as_bytes("own.psf", own);
  if (!convert_here(own_in, format::psf, format::bdf, false, bdf, notes) ||
      !convert_here(as_bytes("a.bdf", bdf), format::bdf, format::psf, psf2, from_bdf, notes)) {
    return "bdf: " + notes;
  }
  const bool sequences = notes.find("BDF holds no character sequences") != std::string::npos;
  const psf_font back = parse_psf(bytes(from_bdf.begin(), from_bdf.end()));
  if (!sequences && from_bdf != own) return "psf -> bdf -> psf changed the bytes";
  if (sequences && (back.glyphs != ours.glyphs || glyphs_by_unicode(back) != glyphs_by_unicode(ours))) {
    return "psf -> bdf -> psf changed more than the sequences";
  }
  if (!convert_here(own_in, format::psf, format::yaff, false, yaff, notes) ||
      !convert_here(as_bytes("a.yaff", yaff), format::yaff, format::psf, psf2, from_yaff, notes)) {
    return "yaff: " + notes;
  }
  return from_yaff == own ? "" : "psf -> yaff -> psf changed the bytes";
}

TEST(convert_every_debian_font, each_console_font_goes_through_bdf_and_yaff_back_to_the_same_psf) {
  const std::vector<fs::path> fonts = every_console_font();
  ASSERT_GE(fonts.size(), 600u) << "console-setup-linux and console-data are not installed";
  std::vector<std::string> problems(fonts.size());
  std::vector<std::thread> workers;
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 4);
  for (size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (size_t i = t; i < fonts.size(); i += threads) problems[i] = font_problem(fonts[i]);
    });
  }
  for (std::thread& w : workers) w.join();
  for (size_t i = 0; i < fonts.size(); ++i) EXPECT_EQ(problems[i], "") << fonts[i];
}

class convert_debian_sizes : public in_folder {};

TEST_F(convert_debian_sizes, glyph13_convert_takes_the_8x14_and_8x16_fonts_through_psf_bdf_and_yaff_byte_for_byte) {
  for (const char* name : {"Lat15-Fixed14.psf.gz", "Lat15-Fixed16.psf.gz", "Uni2-VGA14.psf.gz", "Uni2-VGA16.psf.gz"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(run_shell(std::string("gzip -dc /usr/share/consolefonts/") + name + " > a.psf").status, 0);
    ASSERT_EQ(convert("a.psf own.psf").status, 0);
    for (const char* between : {"a.bdf", "a.yaff"}) {
      fs::remove("b.psf");
      ASSERT_EQ(convert(std::string("own.psf ") + between).status, 0);
      const run_result back = convert(std::string(between) + " b.psf");
      ASSERT_EQ(back.status, 0) << back.err;
      EXPECT_EQ(file_bytes("b.psf"), file_bytes("own.psf")) << between;
    }
    EXPECT_EQ(parse_psf(file_bytes("own.psf")).glyphs, parse_psf(file_bytes("a.psf")).glyphs);
  }
}

}  // namespace
