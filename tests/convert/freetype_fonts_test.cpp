// SPDX-License-Identifier: MIT
// The fonts read through FreeType: every X11 PCF font that fits reads as pcf2bdf's BDF of it reads
// through our own BDF reader, our BDF reader reads each of those BDFs as FreeType reads it, an
// OpenType bitmap font and pixel TrueType fonts come out as FreeType draws them here in the test,
// Windows font resources and a .FON written here from their documented layout are read through
// FreeType, while a DOS font of 2048 bytes named .fnt stays the editor's own fnt.
#include <ft2build.h>
#include FT_FREETYPE_H

#include "glyph13/convert.h"
#include "glyph13/freetype.h"
#include "convert_support.h"

// The library's names, unqualified: these tests are written against them.
using namespace glyph13;

using namespace convert_test;

namespace {

class freetype_fonts : public in_folder {};

inline constexpr test_package xfonts_75dpi{"xfonts-75dpi", "/usr/share/fonts/X11/75dpi/helvR08.pcf.gz"};
inline constexpr test_package misaki{"fonts-misaki", "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf"};

// The X11 PCF fonts of the folders xfonts-base and xfonts-75dpi fill (misc/ holds the misc fonts).
std::vector<fs::path> x11_fonts() {
  std::vector<fs::path> fonts;
  for (const char* folder : {"/usr/share/fonts/X11/misc", "/usr/share/fonts/X11/75dpi"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().string().find(".pcf") != std::string::npos) fonts.push_back(entry.path());
    }
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

bool read_with(bool (*reader)(const input&, const options&, font_data&, report&), const fs::path& file,
               const options& opt, font_data& font, std::string& error) {
  input in;
  report r;
  const bool ok = load_input(file.string(), in, r) && reader(in, opt, font, r);
  error = r.error;
  return ok;
}

long ascent_of(const font_data& font) {
  for (const font_property& p : font.properties) {
    if (p.name == "FONT_ASCENT") return std::stol(p.value);
  }
  return font.height;
}

// The rows above the baseline in our BDF reader's cell of a BDF file: FONT_ASCENT, or the top of
// the font's bounding box where that reaches higher.
long bdf_cell_ascent(const fs::path& bdf) {
  std::istringstream lines(read_text(bdf));
  long ascent = 0, box_w = 0, box_h = 0, box_x = 0, box_y = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "FONT_ASCENT") words >> ascent;
    if (keyword == "FONTBOUNDINGBOX") words >> box_w >> box_h >> box_x >> box_y;
    if (keyword == "ENDPROPERTIES") break;
  }
  return std::max(ascent, box_y + box_h);
}

// The first difference of two fonts' drawings, each glyph's ink placed on the baseline, which lies
// under row ascent_a - 1 of a and ascent_b - 1 of b (the cells may differ in blank rows the fonts'
// ascent and descent give); empty when they draw alike.
std::string drawn_difference(const font_data& a, long ascent_a, const font_data& b, long ascent_b) {
  if (a.width != b.width) return "widths " + std::to_string(a.width) + " and " + std::to_string(b.width);
  if (glyph_total(a) != glyph_total(b)) return "glyph counts " + std::to_string(glyph_total(a)) + " and " + std::to_string(glyph_total(b));
  const long shift = ascent_b - ascent_a;  // a's row y is b's row y + shift
  for (long code = 0; code < glyph_total(a); ++code) {
    for (long y = -max_glyph_height; y < 2 * max_glyph_height; ++y) {
      const long ya = y, yb = y + shift;
      const glyph_row ra = ya >= 0 && ya < a.height ? a.glyphs[code][ya] : 0;
      const glyph_row rb = yb >= 0 && yb < b.height ? b.glyphs[code][yb] : 0;
      if (ra != rb) return "code " + std::to_string(code) + ", row " + std::to_string(ya);
    }
  }
  return "";
}

// The X11 fonts of a size glyph13 holds, each also as pcf2bdf writes it (NAME.bdf), and the
// options they are read with: a font without a registry at its own codes.
struct x11_font {
  fs::path pcf, bdf;
  options opt;
};

std::vector<x11_font> x11_fonts_that_fit() {
  std::vector<x11_font> fonts;
  for (const fs::path& pcf : x11_fonts()) {
    const std::string bdf = pcf.filename().string() + ".bdf";
    if (run_shell("gzip -dcf '" + pcf.string() + "' > in.pcf && pcf2bdf -o '" + bdf + "' in.pcf").status != 0) continue;
    options opt;
    if (read_text(bdf).find("CHARSET_REGISTRY") == std::string::npos) opt.table = codepage::none;
    font_data font;
    std::string error;
    if (read_with(read_bdf, bdf, opt, font, error)) fonts.push_back({pcf, bdf, opt});
  }
  return fonts;
}

// Each X11 font that fits, read from its pcf2bdf BDF by our BDF reader, draws as FreeType's reading
// of the file that file_of names (the PCF, or that same BDF).
void expect_our_bdf_reader_draws_as_freetype(const fs::path& (*file_of)(const x11_font&)) {
  const std::vector<x11_font> fonts = x11_fonts_that_fit();
  EXPECT_GE(fonts.size(), 400u);  // of some 780: the others are larger than 16x32
  for (const x11_font& f : fonts) {
    font_data ours, freetype;
    std::string error;
    ASSERT_TRUE(read_with(read_bdf, f.bdf, f.opt, ours, error)) << error;
    ASSERT_TRUE(read_with(read_freetype, file_of(f), f.opt, freetype, error)) << file_of(f) << ": " << error;
    EXPECT_EQ(drawn_difference(ours, bdf_cell_ascent(f.bdf), freetype, ascent_of(freetype)), "") << f.pcf;
  }
}

TEST_F(freetype_fonts, every_x11_pcf_that_fits_reads_as_pcf2bdf_and_our_bdf_reader_read_it) {
  SKIP_UNLESS_INSTALLED(xfonts_base, xfonts_75dpi, pcf2bdf_tool);
  expect_our_bdf_reader_draws_as_freetype([](const x11_font& f) -> const fs::path& { return f.pcf; });
}

TEST_F(freetype_fonts, our_bdf_reader_reads_every_x11_bdf_as_freetype_reads_it) {
  SKIP_UNLESS_INSTALLED(xfonts_base, xfonts_75dpi, pcf2bdf_tool);
  expect_our_bdf_reader_draws_as_freetype([](const x11_font& f) -> const fs::path& { return f.bdf; });
}

// ---- Fonts as FreeType draws them here ----

struct freetype_drawing {  // a face at a pixel size, drawn by FreeType in monochrome
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~freetype_drawing() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

// The glyph FreeType draws for the character u, its origin at column left, its baseline under row
// ascent - 1; empty when the font has no glyph for u.
std::optional<glyph> drawn_glyph(FT_Face face, char32_t u, long left, long ascent) {
  if (FT_Get_Char_Index(face, u) == 0 || FT_Load_Char(face, u, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return std::nullopt;
  const FT_Bitmap& b = face->glyph->bitmap;
  glyph g{};
  for (unsigned y = 0; y < b.rows; ++y) {
    for (unsigned x = 0; x < b.width; ++x) {
      if ((b.buffer[y * b.pitch + x / 8] >> (7 - x % 8) & 1) == 0) continue;
      g.at(ascent - face->glyph->bitmap_top + y) |= static_cast<glyph_row>(1 << (face->glyph->bitmap_left - left + x));
    }
  }
  return g;
}

// Every code of code page 437 in the font read by the converter at --size pixels is what FreeType
// draws for its character; true when the font came out as FreeType draws it.
void expect_drawn_as_freetype_draws(const fs::path& file, long pixels, bool strike) {
  SCOPED_TRACE(file.string() + " at " + std::to_string(pixels));
  const run_result run = convert("--size " + std::to_string(pixels) + " '" + file.string() + "' out.yaff");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("drawn in monochrome") == std::string::npos, strike) << run.err;
  input in;
  report r;
  font_data font;
  options opt;
  opt.size = pixels;
  ASSERT_TRUE(load_input(file.string(), in, r) && read_freetype(in, opt, font, r)) << r.error;
  freetype_drawing d;
  ASSERT_EQ(FT_Init_FreeType(&d.library), 0);
  ASSERT_EQ(FT_New_Face(d.library, file.c_str(), 0, &d.face), 0);
  ASSERT_EQ(FT_Set_Pixel_Sizes(d.face, 0, static_cast<FT_UInt>(pixels)), 0);
  const long ascent = ascent_of(font);
  EXPECT_GE(ascent, d.face->size->metrics.ascender >> 6);
  EXPECT_GE(font.height - ascent, -d.face->size->metrics.descender >> 6);
  long left = 0, drawn = 0;
  for (int code = 0; code < 256; ++code) {
    if (FT_Load_Char(d.face, cp437_unicode(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 && d.face->glyph->bitmap.rows > 0) {
      left = std::min<long>(left, d.face->glyph->bitmap_left);
    }
  }
  for (int code = 0; code < 256; ++code) {
    const std::optional<glyph> g = drawn_glyph(d.face, cp437_unicode(code), left, ascent);
    if (!g) continue;
    ++drawn;
    EXPECT_EQ(font.glyphs[code], *g) << "code " << code;
  }
  EXPECT_GE(drawn, 95);
}

TEST_F(freetype_fonts, an_opentype_bitmap_font_reads_at_each_strike_as_freetype_draws_it) {
  SKIP_UNLESS_INSTALLED(terminus_otb);
  for (long pixels : {12, 16, 32}) expect_drawn_as_freetype_draws(terminus_otb.file_or_program, pixels, true);
  fs::remove("out.yaff");
  const run_result without_size = convert(std::string(terminus_otb.file_or_program) + " out.yaff");
  EXPECT_EQ(without_size.status, 1);
  EXPECT_NE(without_size.err.find("12, 14, 16"), std::string::npos) << without_size.err;
  EXPECT_NE(without_size.err.find("pass --size N"), std::string::npos) << without_size.err;
  EXPECT_FALSE(fs::exists("out.yaff"));
}

TEST_F(freetype_fonts, a_pixel_truetype_font_reads_as_freetype_draws_it_its_strike_taken_else_outlines_drawn) {
  SKIP_UNLESS_INSTALLED(misaki, fonts_dejavu_core);
  expect_drawn_as_freetype_draws(misaki.file_or_program, 8, true);
  expect_drawn_as_freetype_draws(fonts_dejavu_core.file_or_program, 12, false);
  const run_result without_size = convert(std::string(fonts_dejavu_core.file_or_program) + " out.yaff");
  EXPECT_EQ(without_size.status, 1);
  EXPECT_NE(without_size.err.find("pass --size N"), std::string::npos) << without_size.err;
}

TEST_F(freetype_fonts, a_size_larger_than_the_model_holds_is_one_line_and_exit_1) {
  SKIP_UNLESS_INSTALLED(fonts_dejavu_core);
  const run_result run = convert("--size 40 " + std::string(fonts_dejavu_core.file_or_program) + " out.yaff");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("glyph13 holds 16x32"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_FALSE(fs::exists("out.yaff"));
}

// A font whose glyph A reaches two rows above its ascent and one below its descent, and whose
// blank glyph B lies far below the baseline: the cell holds A whole and nothing of B.
TEST_F(freetype_fonts, a_glyph_past_the_ascent_and_descent_is_kept_whole_and_a_blank_one_takes_no_room) {
  write_text("tall.bdf",
             "STARTFONT 2.1\nFONT -test-tall-Medium-R-Normal--7-70-75-75-C-40-ISO10646-1\nSIZE 7 75 75\n"
             "FONTBOUNDINGBOX 4 10 0 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 6\nFONT_DESCENT 1\nENDPROPERTIES\nCHARS 2\n"
             "STARTCHAR A\nENCODING 65\nSWIDTH 571 0\nDWIDTH 4 0\nBBX 4 10 0 -2\nBITMAP\n"
             "F0\n80\n80\n80\n80\n80\n80\n80\n80\nF0\nENDCHAR\n"
             "STARTCHAR B\nENCODING 66\nSWIDTH 571 0\nDWIDTH 4 0\nBBX 1 1 0 -20\nBITMAP\n00\nENDCHAR\nENDFONT\n");
  font_data font;
  std::string error;
  ASSERT_TRUE(read_with(read_freetype, "tall.bdf", options{}, font, error)) << error;
  EXPECT_EQ(size_text(font), "4x10");
  EXPECT_EQ(ascent_of(font), 8);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(font.glyphs['A'][y], y == 0 || y == 9 ? 0xF : 0x1) << "row " << y;
  EXPECT_TRUE(is_blank(font.glyphs['B']));
}

// A file named as a font FreeType reads but holding none is told by its name, and refused in one
// line by FreeType's reading, not sent to --from.
TEST_F(freetype_fonts, a_damaged_pcf_otb_ttf_or_fon_is_refused_in_one_line_that_sends_to_no_option) {
  for (const char* name : {"bad.pcf", "bad.pcf.gz", "bad.otb", "bad.ttf", "bad.otf", "bad.fon"}) {
    bytes junk(300, 0x5A);
    if (std::string(name).find(".gz") != std::string::npos) {
      write_bytes("plain", junk);
      ASSERT_EQ(run_shell("gzip -c plain > bad.pcf.gz").status, 0);
    } else {
      write_bytes(name, junk);
    }
    const run_result run = convert(std::string(name) + " out.yaff");
    EXPECT_EQ(run.status, 1) << name;
    EXPECT_EQ(run.err, std::string("glyph13-convert: ") + name + ": FreeType reads no font in it\n") << name;
  }
}

// ---- Windows font resources and DOS fonts ----

void put_le(bytes& b, size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The rows of code c's glyph in the Windows fonts written here: row (c % height) full, on the
// others the pixel at column (c % width); bit c of a row is column c.
glyph_row test_row(int c, int y, int width, int height) {
  return y == c % height ? static_cast<glyph_row>((1 << width) - 1) : static_cast<glyph_row>(1 << (c % width));
}

// A Windows 3 raster font resource (a version 2 header) of width x height glyphs (width up to 8)
// for the codes 32-127, at a point size that is height pixels at 96 dots an inch.
bytes windows_font_resource(int width, int height) {
  constexpr int first = 32, last = 127, chars = last - first + 1;
  constexpr size_t header = 118, bits = header + 4 * (chars + 1);
  const size_t face = bits + static_cast<size_t>(height * (chars + 1));
  bytes b(face + 5, 0);
  put_le(b, 0, 0x200, 2);
  put_le(b, 2, static_cast<uint32_t>(b.size()), 4);
  put_le(b, 68, static_cast<uint32_t>(height * 72 / 96), 2);  // points
  put_le(b, 70, 96, 2);                                      // vertical and horizontal resolution
  put_le(b, 72, 96, 2);
  put_le(b, 74, static_cast<uint32_t>(height - 2), 2);       // ascent
  put_le(b, 83, 400, 2);                                     // weight
  b[85] = 255;                                               // the OEM character set
  put_le(b, 86, static_cast<uint32_t>(width), 2);            // pixel width and height
  put_le(b, 88, static_cast<uint32_t>(height), 2);
  put_le(b, 91, static_cast<uint32_t>(width), 2);            // average and largest width
  put_le(b, 93, static_cast<uint32_t>(width), 2);
  b[95] = first, b[96] = last, b[97] = '?' - first, b[98] = ' ' - first;
  put_le(b, 99, 2, 2);                                       // bytes a row of the whole strike
  put_le(b, 105, static_cast<uint32_t>(face), 4);
  put_le(b, 113, static_cast<uint32_t>(bits), 4);
  for (int k = 0; k <= chars; ++k) {  // one more entry: the absolute space
    const size_t glyph_bits = bits + static_cast<size_t>(height * k);
    put_le(b, header + 4 * k, static_cast<uint32_t>(width), 2);
    put_le(b, header + 4 * k + 2, static_cast<uint32_t>(glyph_bits), 2);
    for (int y = 0; y < height && k < chars; ++y) {
      b[glyph_bits + y] = static_cast<uint8_t>(reverse_bits(static_cast<uint8_t>(test_row(first + k, y, width, height))));
    }
  }
  std::copy_n("Test", 5, b.begin() + static_cast<long>(face));
  return b;
}

// A Windows .FON: an MZ stub, an NE header and its resource table of RT_FONT resources, the fonts after it.
bytes windows_font_file(const std::vector<bytes>& fonts) {
  constexpr size_t ne = 64, table = ne + 64;
  const size_t table_size = 2 + 8 + 12 * fonts.size() + 2;
  bytes b(table + table_size, 0);
  b[0] = 'M', b[1] = 'Z';
  put_le(b, 0x3C, ne, 4);
  b[ne] = 'N', b[ne + 1] = 'E';
  put_le(b, ne + 36, table - ne, 2);               // the resource table, from the NE header
  put_le(b, ne + 38, table + table_size - ne, 2);  // and the resident names after it
  put_le(b, table + 2, 0x8008, 2);                 // RT_FONT, no alignment shift
  put_le(b, table + 4, static_cast<uint32_t>(fonts.size()), 2);
  for (size_t i = 0; i < fonts.size(); ++i) {
    put_le(b, table + 10 + 12 * i, static_cast<uint32_t>(b.size()), 2);
    put_le(b, table + 12 + 12 * i, static_cast<uint32_t>(fonts[i].size()), 2);
    b.insert(b.end(), fonts[i].begin(), fonts[i].end());
  }
  return b;
}

void expect_test_glyphs(const font_data& font, int width, int height) {
  ASSERT_EQ(size_text(font), std::to_string(width) + "x" + std::to_string(height));
  for (int c = 32; c <= 127; ++c) {
    for (int y = 0; y < height; ++y) EXPECT_EQ(font.glyphs[c][y], test_row(c, y, width, height)) << "code " << c << ", row " << y;
  }
  EXPECT_TRUE(is_blank(font.glyphs[31]));
}

TEST_F(freetype_fonts, a_windows_font_resource_named_fnt_is_read_through_freetype_as_its_header_tells) {
  const bytes resource = windows_font_resource(6, 9);
  ASSERT_TRUE(is_windows_font_resource(resource));
  write_bytes("WIN.FNT", resource);
  const run_result run = convert("WIN.FNT out.yaff");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("WIN.FNT: at the codes of its Windows character set 255"), std::string::npos) << run.err;
  input in;
  report r;
  font_data font;
  ASSERT_TRUE(load_input("WIN.FNT", in, r)) << r.error;
  options named;
  named.input = "WIN.FNT";
  format f;
  ASSERT_TRUE(input_format(named, in, f, r));
  EXPECT_EQ(f, format::winfnt);
  ASSERT_TRUE(read_freetype(in, options{}, font, r)) << r.error;
  expect_test_glyphs(font, 6, 9);
}

TEST_F(freetype_fonts, a_windows_fon_of_two_sizes_is_read_at_the_size_asked_for) {
  write_bytes("TWO.FON", windows_font_file({windows_font_resource(6, 9), windows_font_resource(8, 12)}));
  const run_result without_size = convert("TWO.FON out.yaff");
  EXPECT_EQ(without_size.status, 1);
  EXPECT_EQ(without_size.err, "glyph13-convert: TWO.FON: bitmap strikes of 9, 12 pixels, one to be chosen: pass --size N\n");
  for (const auto& [width, height] : {std::pair{6, 9}, std::pair{8, 12}}) {
    input in;
    report r;
    font_data font;
    options opt;
    opt.size = height;
    ASSERT_TRUE(load_input("TWO.FON", in, r) && read_freetype(in, opt, font, r)) << r.error;
    expect_test_glyphs(font, width, height);
  }
}

TEST_F(freetype_fonts, a_dos_font_of_2048_bytes_named_fnt_stays_our_fnt) {
  bytes dos = random_font(3);
  put_le(dos, 0, 0x200, 2);  // even a version-2-like start without the size field is ours
  write_bytes("DOS.FNT", dos);
  ASSERT_FALSE(is_windows_font_resource(dos));
  input in;
  report r;
  ASSERT_TRUE(load_input("DOS.FNT", in, r));
  options named;
  named.input = "DOS.FNT";
  format f;
  ASSERT_TRUE(input_format(named, in, f, r)) << r.error;
  EXPECT_EQ(f, format::fnt);
  ASSERT_EQ(convert("DOS.FNT back.fnt").status, 0);
  EXPECT_EQ(file_bytes("back.fnt"), dos);
}

}  // namespace
