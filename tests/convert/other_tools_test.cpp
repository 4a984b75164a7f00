// SPDX-License-Identifier: MIT
// Our output as other programs read it, and theirs as we read it: FreeType loads our BDF and draws
// each glyph as we wrote it, and we place the glyphs of BDFs made by otf2bdf and pcf2bdf, and of
// BDFs written in their and FontForge's styles (glyphs above the ascent, blank ones below the cell, no
// registry; TerminusTTF and KAPL through otf2bdf), where FreeType draws them; Debian's bdf2psf turns our BDF into a console font with the
// same glyphs as our own PSF; a C++ compiler takes our header; and our code page 437 is the C library's.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include <iconv.h>

#include "glyph13/convert.h"
#include "convert_support.h"

// The library's names, unqualified: these tests are written against them.
using namespace glyph13;

using namespace convert_test;

namespace {

class convert_other_tools : public in_folder {};

// The glyph FreeType draws for a character, as 8 row bytes with the leftmost pixel in bit 7.
bytes freetype_glyph(FT_Face face, char32_t u) {
  if (FT_Load_Char(face, u, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return {};
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  if (bitmap.width != 8 || bitmap.rows != 8 || face->glyph->bitmap_top != 7) return {};
  bytes rows;
  for (unsigned r = 0; r < 8; ++r) rows.push_back(bitmap.buffer[r * bitmap.pitch]);
  return rows;
}

TEST_F(convert_other_tools, freetype_loads_our_bdf_and_finds_every_glyph_by_its_unicode_character) {
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  const bytes font = random_font(7);
  write_bytes("in.fnt", font);
  ASSERT_EQ(convert("in.fnt a.bdf").status, 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(library, "a.bdf", 0, &face), 0);
  EXPECT_EQ(face->num_glyphs, 257);  // FreeType's BDF driver puts an empty glyph of its own first
  EXPECT_TRUE(FT_IS_FIXED_WIDTH(face));
  ASSERT_EQ(face->num_fixed_sizes, 1);
  EXPECT_EQ(face->available_sizes[0].height, 8);
  ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
  const std::vector<bytes> glyphs = fnt_as_psf_glyphs(font);
  for (int code = 1; code < 256; ++code) EXPECT_EQ(freetype_glyph(face, cp437_unicode(code)), glyphs[code]) << code;
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

// A foreign BDF, written out as it stands or made by the tool itself, and the left edge of the 8x8
// cell it describes (the origin, or the left of a font bounding box that reaches left of it); the
// cell's top is FONT_ASCENT above the baseline.
struct foreign_bdf {
  const char* style;
  std::string text;     // the file; empty when the command makes it
  const char* command;  // makes in.bdf
  long cell_left;
};

// A BDF font's cell, from the origin: its left column and top row, its size.
struct drawn_cell {
  long left, top, width, height;
};

// The BDF's glyphs as FreeType draws them, placed in the cell: the code (the character under code
// page 437 for a Unicode font, the charcode itself otherwise) and its rows, bit c pixel column c.
std::map<int, glyph> freetype_glyphs(FT_Face face, const drawn_cell& at) {
  BDF_PropertyRec registry;
  const bool unicode = FT_Get_BDF_Property(face, "CHARSET_REGISTRY", &registry) == 0 &&
                       std::string(registry.u.atom) == "ISO10646";
  std::map<int, glyph> cells;
  FT_UInt index;
  for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index)) {
    EXPECT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
    const FT_GlyphSlot g = face->glyph;
    glyph cell{};
    for (unsigned y = 0; y < g->bitmap.rows; ++y) {
      for (unsigned x = 0; x < g->bitmap.width; ++x) {
        if (!(g->bitmap.buffer[y * g->bitmap.pitch + x / 8] >> (7 - x % 8) & 1)) continue;
        const long row = at.top - g->bitmap_top + y, column = g->bitmap_left - at.left + x;
        EXPECT_TRUE(row >= 0 && row < at.height && column >= 0 && column < at.width) << c;
        cell[row] |= static_cast<glyph_row>(1 << column);
      }
    }
    const std::optional<int> code = unicode ? cp437_code(static_cast<char32_t>(c)) : std::optional<int>(c);
    if (code) cells[*code] = cell;
  }
  return cells;
}

// The same in an 8x8 cell whose top is FONT_ASCENT above the baseline, as 8 bytes a glyph.
std::map<int, bytes> freetype_cells(FT_Face face, long cell_left) {
  BDF_PropertyRec ascent;
  EXPECT_EQ(FT_Get_BDF_Property(face, "FONT_ASCENT", &ascent), 0);
  std::map<int, bytes> cells;
  for (const auto& [code, g] : freetype_glyphs(face, {cell_left, ascent.u.integer, 8, 8})) cells[code] = bytes(g.begin(), g.begin() + 8);
  return cells;
}

// Writes the foreign BDF to in.bdf, or has its tool make it; false when the tool is missing or failed.
bool lay_down(const foreign_bdf& f, const std::string& tools_missing) {
  if (!f.text.empty()) {
    write_text("in.bdf", f.text);
    return true;
  }
  if (!tools_missing.empty()) return false;
  const run_result made = run_shell(f.command);
  EXPECT_EQ(made.status, 0) << f.command << ": " << made.err;
  return made.status == 0;
}

// otf2bdf on an outline font of Debian's fonts-dejavu-core, printable ASCII at 7 pixels.
#define OTF2BDF "otf2bdf -p 7 -r 72 -c C -l '32_126' /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"

TEST_F(convert_other_tools, glyphs_of_bdfs_from_other_tools_land_where_freetype_draws_them) {
  const std::string head = "STARTFONT 2.1\n", size = "SIZE 8 75 75\n";
  const foreign_bdf fonts[] = {
      // FontForge trims the font's bounding box to the ink: no glyph uses column 0.
      {"FontForge", head + "FONT -FontForge-Trim-Medium-R-Normal--8-80-75-75-C-80-ISO10646-1\n" + size + "FONTBOUNDINGBOX 7 8 1 -1\n"
       "STARTPROPERTIES 4\nFONT_ASCENT 7\nFONT_DESCENT 1\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
       "ENDPROPERTIES\nCHARS 3\n"
       "STARTCHAR uni263A\nENCODING 9786\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 6 2 1 5\nBITMAP\n60\nFC\nENDCHAR\n"
       "STARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 5 7 1 0\nBITMAP\n20\n50\n88\n88\nF8\n88\n88\nENDCHAR\n"
       "STARTCHAR underscore\nENCODING 95\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 7 1 1 -1\nBITMAP\nFE\nENDCHAR\nENDFONT\n",
       "", 0},
      // Written as pcf2bdf writes the PCF's ink metrics: full-height boxes of varying width, a Latin-1 registry.
      {"pcf2bdf", head + "FONT -misc-fixed-medium-r-normal--8-80-75-75-c-80-iso8859-1\n" + size + "FONTBOUNDINGBOX 8 8 0 -1\n"
       "STARTPROPERTIES 4\nFONT_ASCENT 7\nFONT_DESCENT 1\nCHARSET_REGISTRY \"ISO8859\"\nCHARSET_ENCODING \"1\"\n"
       "ENDPROPERTIES\nCHARS 2\n"
       "STARTCHAR bar\nENCODING 124\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 1 8 3 -1\nBITMAP\n80\n80\n80\n80\n80\n80\n80\n80\nENDCHAR\n"
       "STARTCHAR eacute\nENCODING 233\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 6 6 1 0\nBITMAP\n10\n20\n78\nFC\n80\n78\nENDCHAR\nENDFONT\n",
       "", 0},
      // Written as otf2bdf boxes each glyph tightly; its font box reaches one column left of the origin.
      {"otf2bdf", head + "FONT -FreeType-Outline-Medium-R-Normal--8-80-75-75-P-80-ISO10646-1\n" + size + "FONTBOUNDINGBOX 8 8 -1 -2\n"
       "STARTPROPERTIES 4\nFONT_ASCENT 6\nFONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
       "ENDPROPERTIES\nCHARS 2\n"
       "STARTCHAR g\nENCODING 103\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 5 6 0 -2\nBITMAP\n78\n88\n88\n78\n08\n70\nENDCHAR\n"
       "STARTCHAR j\nENCODING 106\nSWIDTH 375 0\nDWIDTH 4 0\nBBX 3 8 -1 -2\nBITMAP\n20\n00\n20\n20\n20\n20\n20\nC0\nENDCHAR\nENDFONT\n",
       "", -1},
      // The tools themselves: otf2bdf renders DejaVu Sans Mono at 7 pixels, tightly boxed (its exit
      // status is not 0 even when it succeeds: the file tells); bdftopcf compiles that to PCF and
      // pcf2bdf turns it back into BDF.
      {"otf2bdf run", "", OTF2BDF " -o in.bdf || test -s in.bdf", 0},
      {"pcf2bdf run", "", "{ " OTF2BDF " -o otf.bdf || test -s otf.bdf; } && bdftopcf -o in.pcf otf.bdf && pcf2bdf -o in.bdf in.pcf",
       0},
  };
  // The runs of the tools need them; the BDFs written in their styles do not.
  const std::string tools_missing = missing({otf2bdf_tool, fonts_dejavu_core, xfonts_utils, pcf2bdf_tool});
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const foreign_bdf& f : fonts) {
    SCOPED_TRACE(f.style);
    if (!lay_down(f, tools_missing)) continue;
    const run_result r = convert("in.bdf out.fnt");
    ASSERT_EQ(r.status, 0) << r.err;
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, "in.bdf", 0, &face), 0);
    const std::map<int, bytes> cells = freetype_cells(face, f.cell_left);
    EXPECT_GE(cells.size(), 2u);
    EXPECT_EQ(r.err.find("reaches outside"), std::string::npos);
    const bytes fnt = file_bytes("out.fnt");
    for (const auto& [code, cell] : cells) EXPECT_EQ(bytes(fnt.begin() + 8 * code, fnt.begin() + 8 * code + 8), cell) << code;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  if (!tools_missing.empty()) GTEST_SKIP() << "the runs of otf2bdf and pcf2bdf " << tools_missing;
}

// A bdf2psf character set: the Unicode characters of code page 437, one a line.
void write_cp437_set(const fs::path& name) {
  std::string text;
  char line[16];
  for (int code = 0; code < 256; ++code) {
    std::snprintf(line, sizeof line, "U+%04X\n", static_cast<unsigned>(cp437_unicode(code)));
    text += line;
  }
  write_text(name, text);
}

// The number after a BDF keyword at the start of a line (the first of them for FONTBOUNDINGBOX).
long bdf_value(const std::string& text, const std::string& key, int index) {
  std::istringstream line(text.substr(text.find("\n" + key + " ") + key.size() + 2));
  long v = 0;
  for (int i = 0; i <= index; ++i) line >> v;
  return v;
}

// The cell a BDF describes: its top FONT_ASCENT above the baseline, or the top of the font's box
// where that reaches higher; its bottom the box's; from the origin, or the box's left where that
// reaches left of it, to the box's right.
drawn_cell bdf_cell(const std::string& text) {
  const long w = bdf_value(text, "FONTBOUNDINGBOX", 0), h = bdf_value(text, "FONTBOUNDINGBOX", 1);
  const long x = bdf_value(text, "FONTBOUNDINGBOX", 2), y = bdf_value(text, "FONTBOUNDINGBOX", 3);
  const long top = std::max(bdf_value(text, "FONT_ASCENT", 0), y + h), left = std::min(x, 0L);
  return {left, top, x + w - left, top - y};
}

// otf2bdf on a pixel font of Debian's at a small size.
std::string otf2bdf_run(const std::string& font, int pixels) {
  return "otf2bdf -p " + std::to_string(pixels) + " -r 72 " + font + " -o in.bdf || test -s in.bdf";
}

TEST_F(convert_other_tools, bdfs_with_glyphs_above_the_ascent_blank_ones_below_the_cell_or_no_registry_read_as_freetype_draws) {
  const std::string head = "STARTFONT 2.1\n", size = "SIZE 8 72 72\n";
  const std::string runs[] = {otf2bdf_run(fonts_terminus.file_or_program, 7), otf2bdf_run(fonts_terminus.file_or_program, 8),
                              otf2bdf_run(xfonts_kapl.file_or_program, 7), otf2bdf_run(xfonts_kapl.file_or_program, 8)};
  const foreign_bdf fonts[] = {
      // As otf2bdf writes small sizes of pixel fonts: 'A' reaches a row above FONT_ASCENT, inside the
      // font's box; the space is a blank 1x1 glyph below the box, where FreeType draws nothing.
      {"above the ascent", head + "FONT -x-small-medium-r-normal--7-70-72-72-c-60-iso10646-1\n" + size + "FONTBOUNDINGBOX 5 7 0 -1\nSTARTPROPERTIES 4\nFONT_ASCENT 5\nFONT_DESCENT 1\n"
       "CHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 2\n"
       "STARTCHAR A\nENCODING 65\nDWIDTH 6 0\nBBX 5 6 0 0\nBITMAP\n20\n50\n88\nF8\n88\n88\nENDCHAR\n"
       "STARTCHAR space\nENCODING 32\nDWIDTH 6 0\nBBX 1 1 0 -4\nBITMAP\n00\nENDCHAR\nENDFONT\n",
       "", 0},
      // No registry in its properties or its name: FreeType reads the ENCODINGs as the codes, 0-31 too.
      {"no registry", head + "FONT fixed8\n" + size + "FONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 7\nFONT_DESCENT 1\n"
       "ENDPROPERTIES\nCHARS 3\n"
       "STARTCHAR smiley\nENCODING 1\nBBX 8 8 0 -1\nBITMAP\n3C\n42\nA5\n81\nA5\n99\n42\n3C\nENDCHAR\n"
       "STARTCHAR arrow\nENCODING 26\nBBX 8 8 0 -1\nBITMAP\n00\n08\n04\nFE\n04\n08\n00\n00\nENDCHAR\n"
       "STARTCHAR line\nENCODING 196\nBBX 8 1 0 3\nBITMAP\nFF\nENDCHAR\nENDFONT\n",
       "", 0},
      {"TerminusTTF 7", "", runs[0].c_str(), 0},
      {"TerminusTTF 8", "", runs[1].c_str(), 0},
      {"KAPL 7", "", runs[2].c_str(), 0},
      {"KAPL 8", "", runs[3].c_str(), 0},
  };
  const std::string tools_missing = missing({otf2bdf_tool, fonts_terminus, xfonts_kapl});
  FT_Library library;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  for (const foreign_bdf& f : fonts) {
    SCOPED_TRACE(f.style);
    if (!lay_down(f, tools_missing)) continue;
    input in;
    report r;
    font_data font;
    ASSERT_TRUE(load_input("in.bdf", in, r) && read_bdf(in, options{}, font, r)) << r.error;
    std::string saved;  // saved unchanged, as the editor saves a font opened by name: the same bytes
    ASSERT_TRUE(rewrite_bdf(in, options{}, font, saved, r)) << r.error;
    EXPECT_EQ(saved, read_text("in.bdf"));
    const drawn_cell cell = bdf_cell(read_text("in.bdf"));
    EXPECT_EQ(font.width, cell.width);
    EXPECT_EQ(font.height, cell.height);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, "in.bdf", 0, &face), 0);
    const std::map<int, glyph> drawn = freetype_glyphs(face, cell);
    EXPECT_GE(drawn.size(), 2u);
    for (int code = 0; code < glyph_count; ++code) {
      EXPECT_EQ(font.glyphs[code], drawn.count(code) ? drawn.at(code) : glyph{}) << code;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  if (!tools_missing.empty()) GTEST_SKIP() << "the runs of otf2bdf " << tools_missing;
}

TEST_F(convert_other_tools, bdf2psf_makes_from_our_bdf_the_glyphs_of_our_own_psf) {
  SKIP_UNLESS_INSTALLED(bdf2psf_tool);
  for (const bytes& font : {file_bytes(default_font()), random_font(8)}) {
    write_bytes("in.fnt", font);
    ASSERT_EQ(convert("in.fnt a.bdf").status, 0);
    ASSERT_EQ(convert("in.fnt ours.psf").status, 0);
    write_cp437_set("cp437.set");
    write_text("none.equivalents", "");
    const run_result r = run_shell("bdf2psf --fb a.bdf none.equivalents cp437.set 256 theirs.psf");
    ASSERT_EQ(r.status, 0) << "bdf2psf (Debian package bdf2psf) failed: " << r.err;
    EXPECT_EQ(r.err, "");
    const std::map<char32_t, bytes> theirs = glyphs_by_unicode(parse_psf(file_bytes("theirs.psf")));
    const std::map<char32_t, bytes> ours = glyphs_by_unicode(parse_psf(file_bytes("ours.psf")));
    EXPECT_EQ(ours.size(), 256u);
    for (const auto& [u, glyph] : ours) {
      if (u == 0) continue;  // bdf2psf leaves U+0000 out of its table
      ASSERT_TRUE(theirs.count(u)) << std::hex << static_cast<unsigned>(u);
      EXPECT_EQ(theirs.at(u), glyph) << std::hex << static_cast<unsigned>(u);
    }
  }
}

TEST_F(convert_other_tools, a_debian_font_through_our_bdf_and_bdf2psf_keeps_its_glyphs) {
  SKIP_UNLESS_INSTALLED(console_setup_linux, bdf2psf_tool);
  const fs::path font = console_setup_linux.file_or_program;
  ASSERT_EQ(convert(font.string() + " a.bdf").status, 0);
  ASSERT_EQ(convert(font.string() + " ours.psf").status, 0);
  const run_result r = run_shell(
      "bdf2psf a.bdf /usr/share/bdf2psf/standard.equivalents /usr/share/bdf2psf/fontsets/Lat15.256 256 theirs.psf");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::map<char32_t, bytes> theirs = glyphs_by_unicode(parse_psf(file_bytes("theirs.psf")));
  const std::map<char32_t, bytes> ours = glyphs_by_unicode(parse_psf(file_bytes("ours.psf")));
  size_t same = 0;
  for (const auto& [u, glyph] : theirs) {
    if (!ours.count(u)) continue;  // a character bdf2psf drew through an equivalence
    EXPECT_EQ(glyph, ours.at(u)) << std::hex << static_cast<unsigned>(u);
    ++same;
  }
  EXPECT_GT(same, 200u);
}

TEST_F(convert_other_tools, a_compiler_takes_our_header_in_each_layout_and_gets_the_font_bytes) {
  const bytes font = random_font(9);
  write_bytes("in.fnt", font);
  write_text("dump.cpp",
             "#include <cstdio>\n#include \"font.h\"\n"
             "int main() { std::fwrite(my_font, 1, sizeof my_font, stdout); }\n");
  struct layout_case {
    const char* layout;
    bool columns, msb;
  };
  for (const layout_case& c : {layout_case{"row-lsb", false, false}, layout_case{"row-msb", false, true},
                               layout_case{"column", true, false}}) {
    SCOPED_TRACE(c.layout);
    ASSERT_EQ(convert(std::string("in.fnt font.h --name my_font --layout ") + c.layout).status, 0);
    const run_result built = run_shell(std::string(GLYPH13_CXX) + " -Wall -Werror -o dump dump.cpp && ./dump > got.bin");
    ASSERT_EQ(built.status, 0) << built.err;
    const bytes got = file_bytes("got.bin");
    ASSERT_EQ(got.size(), 2048u);
    for (int k = 0; k < 256; ++k) {
      for (int r = 0; r < 8; ++r) {
        for (int col = 0; col < 8; ++col) {
          const bool set = font[8 * k + r] >> col & 1;
          const uint8_t byte = got[8 * k + (c.columns ? col : r)];
          const int bit = c.columns ? r : c.msb ? 7 - col : col;
          ASSERT_EQ(set, (byte >> bit & 1) != 0) << "glyph " << k << " row " << r << " column " << col;
        }
      }
    }
  }
}

TEST(convert_code_page, code_page_437_is_the_c_librarys_ibm437_for_the_printable_codes) {
  iconv_t cd = iconv_open("UTF-32LE", "IBM437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int code = 32; code < 256; ++code) {
    if (code == 127) continue;  // the C library keeps DEL a control, the PC drew a house
    char in[1] = {static_cast<char>(code)};
    char out[4];
    char *from = in, *to = out;
    size_t in_left = 1, out_left = 4;
    ASSERT_NE(iconv(cd, &from, &in_left, &to, &out_left), static_cast<size_t>(-1)) << code;
    const char32_t u = static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8 | static_cast<uint8_t>(out[2]) << 16;
    EXPECT_EQ(cp437_unicode(code), u) << code;
    EXPECT_EQ(cp437_code(u), code);
  }
  iconv_close(cd);
}

}  // namespace
