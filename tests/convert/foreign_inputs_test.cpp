// SPDX-License-Identifier: MIT
// Inputs written by other hands than ours: a BDF with tight glyph boxes, unencoded glyphs and a
// registry of the font's own, a BDF whose registry is in its name alone, a Unicode BDF and yaff
// placed by the code page their notes name, a BDF taller than 32 rows, a DOS .fnt of bit 7
// leftmost, a yaff with comments, properties, tags and character labels, a C header of 128 glyphs
// in another style, an 8x16 ROM cut to 8 rows, and font sheets that ImageMagick made dark on light
// or in colours.
#include "convert_support.h"

using namespace convert_test;

namespace {

class convert_foreign_inputs : public in_folder {
 protected:
  // Glyph code of an .fnt as rows of '#' and '.', leftmost pixel first.
  static std::string drawn(const bytes& fnt, int code) {
    std::string text;
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) text += (fnt[8 * code + r] >> c & 1) ? '#' : '.';
      text += '\n';
    }
    return text;
  }
};

constexpr const char* letter_a =
    "..#.....\n"
    ".#.#....\n"
    "#...#...\n"
    "#####...\n"
    "#...#...\n"
    "#...#...\n"
    "........\n"
    "........\n";

TEST_F(convert_foreign_inputs, a_bdf_with_tight_boxes_places_each_glyph_by_its_box_in_the_cell) {
  // 'A' is 5x6 standing on the baseline, one row above the bottom of the 8-row cell; ENCODING 66
  // is a 2x2 box at the far right and bottom of the cell; an unencoded glyph is dropped.
  write_text("tight.bdf",
             "STARTFONT 2.1\nCOMMENT from elsewhere\nFONT -x-tight-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
             "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -2\nSTARTPROPERTIES 2\nFONT_ASCENT 6\nFONT_DESCENT 2\n"
             "ENDPROPERTIES\nCHARS 3\n"
             "STARTCHAR A\nENCODING 65\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 5 6 0 0\nBITMAP\n20\n50\n88\nF8\n88\n88\nENDCHAR\n"
             "STARTCHAR dot\nENCODING 66\nBBX 2 2 6 -2\nBITMAP\nC0\n40\nENDCHAR\n"
             "STARTCHAR extra\nENCODING -1\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n");
  const run_result r = convert("tight.bdf out.fnt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("1 glyph has no place among the 256 codes of code page 437 and is dropped"), std::string::npos);
  const bytes fnt = file_bytes("out.fnt");
  EXPECT_EQ(drawn(fnt, 65), letter_a);
  EXPECT_EQ(drawn(fnt, 66), "........\n........\n........\n........\n........\n........\n......##\n.......#\n");

  // Under a registry other than ISO10646 the encoding is the code itself, so code 0x82 stays 0x82 (code page 437 would
  // have taken it for U+0082, which it has no place for).
  write_text("own.bdf",
             "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 2\nCHARSET_REGISTRY \"FontSpecific\"\n"
             "CHARSET_ENCODING \"0\"\nENDPROPERTIES\nCHARS 1\n"
             "STARTCHAR x\nENCODING 130\nBBX 8 8 0 -1\nBITMAP\nFF\n00\n00\n00\n00\n00\n00\n01\nENDCHAR\nENDFONT\n");
  ASSERT_EQ(convert("own.bdf out2.fnt").status, 0);
  EXPECT_EQ(drawn(file_bytes("out2.fnt"), 130), "########\n........\n........\n........\n........\n........\n........\n.......#\n");
}

TEST_F(convert_foreign_inputs, a_bdf_without_properties_takes_its_registry_from_the_font_name) {
  // A KOI8-R font whose name alone gives its registry: ENCODING 193 is KOI8-R's code 193 and stays
  // there (read as Unicode it would be U+00C1, which code page 437 has no place for).
  write_text("koi8.bdf",
             "STARTFONT 2.1\nFONT -misc-fixed-medium-r-normal--8-80-75-75-c-80-koi8-r\nSIZE 8 75 75\n"
             "FONTBOUNDINGBOX 8 8 0 -1\nCHARS 1\n"
             "STARTCHAR a\nENCODING 193\nBBX 8 8 0 -1\nBITMAP\n81\n00\n00\n00\n00\n00\n00\n00\nENDCHAR\nENDFONT\n");
  const run_result r = convert("koi8.bdf koi8.fnt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(drawn(file_bytes("koi8.fnt"), 193).substr(0, 9), "#......#\n") << r.err;
}

TEST_F(convert_foreign_inputs, the_code_page_places_a_unicode_bdfs_glyphs_and_its_notes_name_the_one_used) {
  // U+2500 is code page 437's 196; U+00C4 is code 196 by its code point (--codepage none), 142 by code page 437.
  write_text("uni.bdf",
             "STARTFONT 2.1\nFONT -x-uni-medium-r-normal--8-80-75-75-c-80-iso10646-1\nFONTBOUNDINGBOX 8 8 0 -1\nCHARS 2\n"
             "STARTCHAR uni2500\nENCODING 9472\nBBX 8 1 0 3\nBITMAP\nFF\nENDCHAR\n"
             "STARTCHAR Adieresis\nENCODING 196\nBBX 8 8 0 -1\nBITMAP\n48\n00\n30\n48\n78\n48\n48\n00\nENDCHAR\nENDFONT\n");
  const std::string line = "........\n........\n........\n########\n........\n........\n........\n........\n";
  const std::string a_umlaut = ".#..#...\n........\n..##....\n.#..#...\n.####...\n.#..#...\n.#..#...\n........\n";
  struct placing {
    const char* options;
    int line_code, a_umlaut_code;  // -1: no place
    const char* note;
  };
  const placing cases[] = {
      {"", 196, 142, ""},
      {"--codepage 437", 196, 142, ""},
      {"--codepage none", -1, 196, "uni.bdf: 1 glyph has no place among the 256 codes by their code points (--codepage none) and is dropped"},
  };
  for (const placing& c : cases) {
    SCOPED_TRACE(c.options);
    const run_result r = convert(std::string("uni.bdf out.fnt ") + c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    const bytes fnt = file_bytes("out.fnt");
    if (c.line_code >= 0) {
      EXPECT_EQ(drawn(fnt, c.line_code), line);
    }
    EXPECT_EQ(drawn(fnt, c.a_umlaut_code), a_umlaut);
    EXPECT_NE(r.err.find(c.note), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("of code page 437"), std::string::npos) << r.err;
  }
  // A yaff's glyphs labelled by character alone are placed by the same rule.
  std::string yaff;
  for (const auto& [label, rows] : {std::pair{"u+2500", line}, std::pair{"u+00C4", a_umlaut}}) {
    yaff += std::string(label) + ":\n";
    for (size_t at = 0; at < rows.size(); at += 9) yaff += "    " + rows.substr(at, 8) + "\n";
    yaff += "\n";
  }
  for (char& c : yaff) c = c == '#' ? '@' : c;
  write_text("uni.yaff", yaff);
  for (const placing& c : cases) {
    SCOPED_TRACE(std::string("yaff ") + c.options);
    const run_result r = convert(std::string("uni.yaff out.fnt ") + c.options);
    ASSERT_EQ(r.status, 0) << r.err;
    const bytes fnt = file_bytes("out.fnt");
    EXPECT_EQ(drawn(fnt, c.a_umlaut_code), a_umlaut);
    const std::string note = *c.note == '\0' ? "" : std::string(c.note).replace(0, 7, "uni.yaff");
    EXPECT_NE(r.err.find(note), std::string::npos) << r.err;
  }
  // A PSF's glyphs have codes of their own, their places in the file: no code page moves them.
  ASSERT_EQ(convert("uni.bdf uni.psf").status, 0);
  const run_result psf = convert("uni.psf out.fnt --codepage none");
  ASSERT_EQ(psf.status, 0) << psf.err;
  EXPECT_EQ(drawn(file_bytes("out.fnt"), 196), line);
  EXPECT_EQ(drawn(file_bytes("out.fnt"), 142), a_umlaut);
  write_text("none.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 -1\nCHARS 1\n"
                         "STARTCHAR x\nENCODING 9786\nBBX 8 8 0 -1\nBITMAP\nFF\n00\n00\n00\n00\n00\n00\n00\nENDCHAR\nENDFONT\n");
  const run_result r = convert("none.bdf none.fnt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("none.bdf: no CHARSET_REGISTRY, in its properties or its FONT name, says what its ENCODING numbers "
                       "stand for: its glyphs stand at them as codes, as FreeType reads such a font"), std::string::npos) << r.err;
}

TEST_F(convert_foreign_inputs, a_bdf_taller_than_32_rows_keeps_8_with_rows_8_as_a_psf_does) {
  std::string bdf = "STARTFONT 2.1\nFONTBOUNDINGBOX 8 40 0 -8\nSTARTPROPERTIES 2\nCHARSET_REGISTRY \"ISO10646\"\n"
                    "FONT_ASCENT 32\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nBBX 8 40 0 -8\nBITMAP\n";
  for (int row = 0; row < 40; ++row) bdf += row >= 20 && row < 28 ? "81\n" : "00\n";
  write_text("tall.bdf", bdf + "ENDCHAR\nENDFONT\n");
  const run_result refused = convert("tall.bdf tall.fnt");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "glyph13-convert: tall.bdf: the font's cell is 8x40 pixels; glyph13 holds 16x32: pass --rows 8 to keep "
                         "8 of them (--cut N keeps rows N to N+7)\n");
  const run_result r = convert("tall.bdf tall.fnt --rows 8");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("tall.bdf: kept rows 20 to 27 of the 8x40 glyphs"), std::string::npos) << r.err;
  std::string sides;
  for (int row = 0; row < 8; ++row) sides += "#......#\n";
  EXPECT_EQ(drawn(file_bytes("tall.fnt"), 65), sides);
  ASSERT_EQ(convert("tall.bdf tall2.fnt --rows 8 --cut 19").status, 0);
  EXPECT_EQ(drawn(file_bytes("tall2.fnt"), 65).substr(0, 18), "........\n#......#\n");
}

TEST_F(convert_foreign_inputs, a_dos_fnt_with_bit_7_leftmost_is_read_as_ours_with_a_note_naming_its_reading) {
  bytes dos = file_bytes(default_font());
  for (uint8_t& b : dos) {  // bit 7 the leftmost pixel
    uint8_t mirrored = 0;
    for (int bit = 0; bit < 8; ++bit) mirrored = static_cast<uint8_t>(mirrored | (b >> bit & 1) << (7 - bit));
    b = mirrored;
  }
  write_bytes("dos.fnt", dos);
  const run_result r = convert("dos.fnt back.fnt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file_bytes("back.fnt"), dos);  // a .fnt is read as our own 2048 bytes, whatever it looks like
  EXPECT_NE(r.err.find("dos.fnt: its glyphs look mirrored, as a font with bit 7 the leftmost pixel draws them: "
                       "read it with --from raw --bit-order msb"), std::string::npos) << r.err;
  ASSERT_EQ(convert("dos.fnt --from raw --bit-order msb ours.fnt").status, 0);
  EXPECT_EQ(file_bytes("ours.fnt"), file_bytes(default_font()));
  // Our own font says nothing of the kind.
  fs::copy_file(default_font(), "own.fnt");
  EXPECT_EQ(convert("own.fnt own.psf").err.find("mirrored"), std::string::npos);
}

TEST_F(convert_foreign_inputs, a_yaff_with_comments_properties_tags_and_character_labels_reads_its_glyphs) {
  std::string a_rows, b_rows;
  for (const char* row = letter_a; *row != '\0'; row += 9) {
    a_rows += "    " + std::string(row, 8) + "\n";
    b_rows += "\t" + std::string(row, 8) + "\n";
  }
  for (char& c : a_rows) c = c == '#' ? '@' : c;
  for (char& c : b_rows) c = c == '#' ? '@' : c;
  write_text("other.yaff",
             "# a global comment\n\nname: Other 8px\nnotice:\n    Free to use.\n    Two lines.\n\n"
             "# the letter A by its character\n'A':\nlatin_a:\n" + a_rows +
             "\n    shift-up: -1\n\n"
             "# code 0x01 and 2 by codepoint, and a Greek alpha that has no place\n0x01:\n2:\n" + b_rows +
             "\nu+03B1, u+0301:\n    -\n");
  const run_result r = convert("other.yaff out.fnt");
  ASSERT_EQ(r.status, 0) << r.err;
  const bytes fnt = file_bytes("out.fnt");
  EXPECT_EQ(drawn(fnt, 65), letter_a);
  EXPECT_EQ(drawn(fnt, 1), letter_a);
  EXPECT_EQ(drawn(fnt, 2), letter_a);
  EXPECT_NE(r.err.find("1 glyph has no place among the 256 codes of code page 437 and is dropped"), std::string::npos) << r.err;
}

TEST_F(convert_foreign_inputs, a_c_header_of_128_glyphs_in_another_style_fills_the_first_codes) {
  std::string header = "/* font8x8 in rows, bit 0 leftmost */\n#pragma once\nunsigned char font8x8_basic[128][8] = {\n";
  for (int k = 0; k < 128; ++k) {
    header += "    { ";
    for (int r = 0; r < 8; ++r) header += (k == 65 ? std::to_string(r + 1) : r == 0 ? "0x00" : "00") + (r < 7 ? "," : "");
    header += "},   // U+00" + std::to_string(k) + "\n";
  }
  header += "};\n";
  write_text("basic.h", header);
  // Its glyphs are no letters, so they cannot say their layout: the options say it.
  const run_result refused = convert("basic.h out.fnt");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("pass --layout row-msb, row-lsb"), std::string::npos) << refused.err;
  ASSERT_EQ(convert("basic.h out.fnt --layout row-lsb").status, 0);
  const bytes fnt = file_bytes("out.fnt");
  EXPECT_EQ(bytes(fnt.begin() + 8 * 65, fnt.begin() + 8 * 66), (bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(bytes(fnt.begin() + 1024, fnt.end()), bytes(1024, 0));
}

TEST_F(convert_foreign_inputs, an_8x16_rom_is_cut_to_the_8_rows_with_the_most_ink_or_at_cut) {
  bytes rom(4096, 0);
  for (int k = 0; k < 256; ++k) {
    for (int r = 3; r < 11; ++r) rom[16 * k + r] = 0x80;  // rows 3-10: the leftmost pixel
    rom[16 * k + 14] = 0x01;                              // row 14: the rightmost
  }
  write_bytes("vga.rom", rom);
  run_result r = convert("vga.rom out.fnt");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("out.fnt: the glyphs are 8x16; fnt holds 8 rows: pass --rows 8"), std::string::npos) << r.err;
  r = convert("vga.rom out.fnt --rows 8");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("kept rows 3 to 10"), std::string::npos) << r.err;
  EXPECT_EQ(drawn(file_bytes("out.fnt"), 200), "#.......\n#.......\n#.......\n#.......\n#.......\n#.......\n#.......\n#.......\n");
  ASSERT_EQ(convert("vga.rom out.fnt --rows 8 --cut 7").status, 0);
  EXPECT_EQ(drawn(file_bytes("out.fnt"), 0), "#.......\n#.......\n#.......\n#.......\n........\n........\n........\n.......#\n");
}

TEST_F(convert_foreign_inputs, a_sheet_takes_its_paper_from_the_sheet_itself_whatever_its_colours) {
  SKIP_UNLESS_INSTALLED(imagemagick);
  struct sheet_case {
    const char* font;     // default, or random: no empty cell and half the pixels ink
    const char* recolour; // ImageMagick's options from our white-on-black sheet (-strip drops our mark)
    const char* ink;      // --ink given when reading, or ""
    bool inverted;        // the font comes back inverted
    const char* refusal;  // the end of the one line of a refusal, or "" when it reads
  };
  const char* const unsure = "which colour is ink cannot be told: pass --ink light or --ink dark";
  const sheet_case cases[] = {
      {"default", "-negate", "", false, ""},
      {"default", "-strip -negate", "", false, ""},
      {"default", "+level-colors green,red", "", false, ""},
      {"default", "+level-colors white,black", "", false, ""},
      {"default", "-negate", "--ink light", true, ""},
      {"default", "-negate", "--ink dark", false, ""},
      {"random", "-negate", "--ink dark", false, ""},
      {"random", "-negate", "", false, ""},
      {"random", "-strip -negate", "--ink dark", false, ""},
      {"random", "-strip -negate", "", false, unsure},
      {"random", "-strip", "", false, unsure},
  };
  write_bytes("random.fnt", random_font(21));
  fs::copy_file(default_font(), "default.fnt");
  for (const sheet_case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + c.recolour + " " + c.ink);
    ASSERT_EQ(convert(std::string(c.font) + ".fnt ours.png --scale 2").status, 0);
    ASSERT_EQ(run_shell(std::string("convert ours.png ") + c.recolour + " theirs.png").status, 0);
    fs::remove("back.fnt");
    const run_result r = convert(std::string("theirs.png back.fnt ") + c.ink);
    if (*c.refusal != '\0') {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err.rfind("glyph13-convert: theirs.png: no cell is empty and ", 0), 0u) << r.err;
      EXPECT_EQ(r.err.find(std::string(c.refusal) + "\n"), r.err.size() - std::string(c.refusal).size() - 1) << r.err;
      EXPECT_FALSE(fs::exists("back.fnt"));
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    const bytes font = file_bytes(std::string(c.font) + ".fnt");
    bytes inverse = font;
    for (uint8_t& b : inverse) b = static_cast<uint8_t>(~b);
    EXPECT_EQ(file_bytes("back.fnt"), c.inverted ? inverse : font);
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
