// SPDX-License-Identifier: MIT
// Bad inputs and bad options: each gets one line naming the file, the offset or line, and what was
// wrong, and exit status 1, and the output file is left as it was. What a format cannot hold is
// said in a note, and the conversion goes on.
#include <png.h>

#include "convert_support.h"

using namespace convert_test;

namespace {

// Builds a PSF1 file: two magic bytes, the mode, the glyph height, then blank glyph data. The
// height and the data length are set apart on purpose, so a caller can make them disagree: psf1(0,
// 8, 100) promises 256 glyphs of 8 bytes but ends at offset 104, the offset the short.psf message
// names.
bytes psf1(uint8_t mode, uint8_t height, size_t glyph_bytes) {
  bytes b = {0x36, 0x04, mode, height};
  b.resize(4 + glyph_bytes, 0);
  return b;
}

// Returns a whole PSF2 file, header and blank glyphs. After the magic come seven 32-bit words:
// version 0, header size 32, flags 0, 256 glyphs, bytes a glyph, height, width. The bytes a glyph
// are given as the height, one byte a row, which suits widths up to 8; the 17-pixel case is
// refused at offset 28, the width word.
bytes psf2_header(uint32_t width, uint32_t height) {
  bytes b = {0x72, 0xB5, 0x4A, 0x86};
  for (uint32_t v : {0u, 32u, 0u, 256u, height, height, width}) {
    // PSF2 words are little-endian whatever the host is: 256 goes out as 00 01 00 00.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Four magic bytes and seven words make 32 bytes, so the resize only adds zeros after them; a
  // height of 12 gives 32 + 3072 = 3104 bytes.
  b.resize(32 + 256 * height, 0);
  return b;
}

std::string bdf_with(const std::string& glyph) {
  return "STARTFONT 2.1\nFONT x\nSIZE 8 72 72\nFONTBOUNDINGBOX 8 8 0 -1\nCHARS 1\n" + glyph + "ENDFONT\n";
}

// A 256x256 gray sheet (16x16 cells of 8x8 pixels of 2x2) with one pixel of cell 0 out of its block.
void write_uneven_sheet(const std::string& name) {
  std::vector<uint8_t> pixels(256 * 256, 0);
  // Index 1 is x 1, y 0. Its 2x2 block has three other pixels, all black, so the block has no
  // single colour and cannot be scaled down to one glyph pixel.
  pixels[1] = 255;
  png_image image{};
  // The simplified libpng API refuses an image whose version field is not set; the braces above
  // zero the rest, its opaque pointer included, as it requires.
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = 256;
  image.format = PNG_FORMAT_GRAY;
  // A row stride of 0 tells libpng that the rows follow each other without padding, and a gray
  // image needs no colour map.
  png_image_write_to_file(&image, name.c_str(), 0, pixels.data(), 0, nullptr);
}

class convert_errors : public in_folder {};

// One refused conversion. The file name counts as much as the contents, since its ending tells the
// format unless the arguments do, and most messages repeat it.
struct bad_case {
  const char* file;
  // A std::string, as many of these inputs are binary: built with a length or from iterators, it
  // keeps zero bytes that would end a C string.
  std::string contents;
  // The first word must be the output file, because the test cuts it off at the first space to
  // seed and check that file.
  const char* arguments;  // after the input file
  const char* message;    // the whole line after "glyph13-convert: "
};

TEST_F(convert_errors, each_bad_input_gets_one_line_naming_where_and_what_and_nothing_is_written) {
  bytes unicode_cut = psf1(2, 8, 2048);
  // Mode 2 announces a Unicode table, which starts at 4 + 2048 = 2052. Glyph 0 gets U+0041 and the
  // end mark FFFF, four bytes in all; the lone 0x42 at 2056 is half of a 16-bit entry, hence the
  // offset in the cut.psf message.
  unicode_cut.insert(unicode_cut.end(), {0x41, 0x00, 0xFF, 0xFF, 0x42});
  const bytes wide = psf2_header(17, 8), tall = psf1(0, 16, 4096), few = psf1(0, 8, 100), narrow = psf2_header(6, 12);
  std::string emoji = "0x41:\nu+1F600:\n", glyph_a = "= 65\n";
  for (int r = 0; r < 8; ++r) emoji += "    ........\n", glyph_a += "........\n";
  // A PNG header that claims far more pixels than its few bytes can hold.
  const std::filesystem::path huge_file = std::filesystem::path(GLYPH13_SOURCE_DIR) / "tests/regressions/convert_png_fuzz/huge_header.png";
  const bytes huge_bytes = file_bytes(huge_file);
  std::string huge_png(huge_bytes.begin(), huge_bytes.end());
  // The cases with in.fnt give a complete blank font of 256 x 8 = 2048 bytes, so what is refused
  // there is the output or an option, not the input. When a case's contents change, work out its
  // offset or line number again.
  const bad_case cases[] = {
      {"zero.psf", std::string(2048, '\0'), "out.fnt", "zero.psf: offset 0: not a PSF font (no PSF1 or PSF2 magic number)"},
      {"short.psf", std::string(few.begin(), few.end()), "out.fnt",
       "short.psf: offset 104: the glyphs end early: 256 glyphs of 8 bytes need 2048 bytes after the header"},
      {"cut.psf", std::string(unicode_cut.begin(), unicode_cut.end()), "out.fnt",
       "cut.psf: offset 2056: the Unicode table ends early"},
      {"wide.psf", std::string(wide.begin(), wide.end()), "out.fnt",
       "wide.psf: offset 28: the glyphs are 17 pixels wide; glyph13 holds 16"},
      {"tall.psf", std::string(tall.begin(), tall.end()), "out.fnt",
       "out.fnt: the glyphs are 8x16; fnt holds 8 rows: pass --rows 8 to keep 8 of them (--cut N keeps rows N to N+7)"},
      {"narrow.psf", std::string(narrow.begin(), narrow.end()), "out.fnt",
       "out.fnt: the glyphs are 6x12; fnt holds 8 rows: pass --rows 8 to keep 8 of them (--cut N keeps rows N to N+7)"},
      {"outside.bdf", bdf_with("STARTCHAR wide\nENCODING 65\nBBX 9 8 0 -1\nBITMAP\n"), "out.fnt",
       "outside.bdf: line 6: glyph 'wide' reaches outside the 8x8 cell of the font"},
      {"broken.psf.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x01\x02", 12), "out.fnt",
       "broken.psf.gz: offset 12: the gzip data ends early"},
      {"wide.bdf", bdf_with("STARTCHAR wide\nENCODING 65\nBBX 17 8 0 -1\nBITMAP\n"), "out.fnt",
       "wide.bdf: line 6: glyph 'wide' is 17x8 pixels; glyph13 holds 16x32"},
      {"hex.bdf", bdf_with("STARTCHAR A\nENCODING 65\nBBX 8 8 0 -1\nBITMAP\n00\n0G\n"), "out.fnt",
       "hex.bdf: line 11: '0G' is not a bitmap row of 8 pixels in hexadecimal"},
      {"open.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTCHAR A\nENCODING 65\n", "out.fnt",
       "open.bdf: line 4: the file ends inside glyph 'A'"},
      {"value.h", "static const uint8_t f[1][8] = {\n  {1, 2, 3, 4, 5, 6, 7, 300},\n};\n", "out.fnt",
       "value.h: line 2: '300' is not a byte value 0-255"},
      {"junk.h", "const unsigned char f[] = {1, \x01};\n", "out.fnt", "junk.h: line 1: '\\x01' is not a byte value 0-255"},
      {"empty.png", "", "out.fnt", "empty.png: an empty file, not a PNG image"},
      {"text.png", "GIF89a", "out.fnt", "text.png: offset 0: not a PNG image (no PNG signature)"},
      {"count.h", "const unsigned char f[] = {1, 2, 3};\n", "out.fnt",
       "count.h: line 1: the array has 3 values, no whole number of 8-byte glyphs"},
      {"row.txt", "= 65\n........\n..#.x...\n", "out.fnt", "row.txt: line 3: row 1 of code 65 is not 8 '#' or '.'"},
      {"twice.txt", glyph_a + "\n" + glyph_a, "out.fnt", "twice.txt: line 11: code 65 was given at line 1"},
      {"rows.yaff", "0x41:\n    ........\n    ..@@....\n\n0x42:\n    ..@@....\n", "out.fnt",
       "rows.yaff: line 6: the glyph has 1 row; the glyphs before it have 2"},
      {"value.gpl", "GIMP Palette\nName: x\n0 0 0\n1 2 256\n", "out.pal",
       "value.gpl: line 4: expected red, green and blue values 0-255"},
      {"cut.pal", "JASC-PAL\r\n0100\r\n4\r\n0 0 0\r\n", "out.gpl", "cut.pal: line 4: the file ends after 1 entry of 4"},
      {"odd.bin", std::string(3000, '\0'), "out.fnt",
       "odd.bin: 3000 bytes are no whole font of the usual sizes (768, 1024, 2048, 3584 or 4096 bytes): pass --count (and "
       "--offset or --height)"},
      {"few.bin", std::string(1000, '\0'), "out.fnt --count 256",
       "few.bin: offset 1000: the file ends here; 256 glyphs of 8 rows from offset 0 need 2048 bytes"},
      {"huge.bdf", bdf_with("STARTCHAR A\nENCODING 65\nBBX 8 8 0 -9223372036854775807\nBITMAP\n"), "out.fnt",
       "huge.bdf: line 8: BBX -9223372036854775807 is out of range (at most 16777216 either way)"},
      {"ascent.bdf", "STARTFONT 2.1\nSTARTPROPERTIES 1\nFONT_ASCENT 9223372036854775807\nENDPROPERTIES\n", "out.fnt",
       "ascent.bdf: line 3: FONT_ASCENT 9223372036854775807 is out of range (at most 16777216 either way)"},
      {"box.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 99999999999999999999 8 0 -1\n", "out.fnt",
       "box.bdf: line 2: FONTBOUNDINGBOX 99999999999999999999 is out of range (at most 16777216 either way)"},
      {"none.bdf", "STARTFONT 2.1\nFONTBOUNDINGBOX 8 8 0 -1\nCHARS 0\nENDFONT\n", "out.fnt", "none.bdf: no glyph in it (no STARTCHAR)"},
      {"huge.txt", "= 99999999999999999999\n", "out.fnt", "huge.txt: line 1: expected '= CODE' with a decimal CODE 0-65535"},
      {"huge.yaff", "0x99999999999999999999:\n    ........\n", "out.fnt",
       "huge.yaff: line 1: '0x99999999999999999999' is not a codepoint label"},
      {"huge.pal", "JASC-PAL\r\n0100\r\n99999999999999999999\r\n", "out.gpl", "huge.pal: line 3: expected the number of colours"},
      {"empty.txt", "", "out.fnt", "empty.txt: no glyph in it (no '= CODE' block)"},
      {"comments.txt", "# a comment\n\n# and another\n", "out.fnt", "comments.txt: no glyph in it (no '= CODE' block)"},
      {"empty.yaff", "", "out.fnt", "empty.yaff: no glyph in it (no label with rows of '@' and '.')"},
      {"prose.yaff", "This is a letter, not a font.\nIt has two lines.\n", "out.fnt",
       "prose.yaff: no glyph in it (no label with rows of '@' and '.')"},
      {"in.fnt", std::string(2048, '\0'), "out.pal", "cannot convert a font (fnt) to a palette (pal)"},
      {"in.fnt", std::string(2048, '\0'), "out.psf --grid", "--grid means nothing for fnt to psf"},
      {"in.fnt", std::string(2048, '\0'), "out.bin --offset 8", "--offset means nothing for writing raw (only for reading it)"},
      {"in.fnt", std::string(2048, '\0'), "out.psf --bit-order middle", "--bit-order middle: expected msb or lsb"},
      {"in.fnt", std::string(2048, '\0'), "out.psf --rows 9", "--rows 9: expected 8"},
      {"in.fnt", std::string(2048, '\0'), "out.psf --frobnicate", "--frobnicate: no such option (see --help)"},
      {"in.fnt", std::string(2048, '\0'), "out.xyz", "out.xyz: its format cannot be told from its name: pass --to FMT"},
      {"in.fnt", std::string(2048, '\0'), "no/such/folder/out.psf",
       "no/such/folder/out.psf: cannot be written: its folder does not exist"},
      {"emoji.yaff", emoji, "out.psf", "out.psf: code 0x41 'A' stands for U+1F600, which PSF1 cannot hold: pass --psf2"},
      {"huge.png", huge_png, "out.fnt", "huge.png: a damaged PNG image (8000x8000 pixels in 66 bytes)"},
      {"font.pcf", std::string("\x01" "fcp\x0D\0\0\0", 8), "out.fnt",
       "font.pcf: FreeType reads no font in it"},
      {"font.ttf", std::string("\0\x01\0\0\0\x0A", 6), "out.fnt", "font.ttf: FreeType reads no font in it"},
      {"font.dfont", "true\0\x01", "out.fnt",
       "font.dfont: a TrueType font, which glyph13-convert does not read: --from ttf --size N reads it"},
      {"font.woff", "wOFF\x01", "out.fnt", "font.woff: a WOFF web font, which glyph13-convert does not read: no --from reads it"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.file);
    write_text(c.file, c.contents);
    // Without a space find gives npos, and substr then takes the whole string, so "out.fnt" alone
    // works as well as "out.fnt --count 256".
    const std::string out = std::string(c.arguments).substr(0, std::string(c.arguments).find(' '));
    // An older output is put in place first, so the check below can tell a file left alone from
    // one emptied or rewritten. A path with a slash is left out: its folder must not exist for
    // that case.
    if (out.find('/') == std::string::npos) write_text(out, "old");
    const run_result r = convert(std::string(c.file) + " " + c.arguments);
    EXPECT_EQ(r.status, 1);
    // Compared whole, not searched for: a second line or an extra note on standard error fails the
    // case too.
    EXPECT_EQ(r.err, std::string("glyph13-convert: ") + c.message + "\n");
    EXPECT_EQ(r.out, "");
    if (out.find('/') == std::string::npos) {
      EXPECT_EQ(read_text(out), "old");
    }
    // rfind from position 0 matches only at the start of the name. A leftover whose name begins
    // with .glyph13- therefore fails the case, even when the output itself is untouched.
    for (const std::string& name : names()) EXPECT_EQ(name.rfind(".glyph13-", 0), std::string::npos) << name;
    fs::remove(c.file);
  }
}

TEST_F(convert_errors, a_picture_that_is_not_a_two_colour_sheet_names_the_ambiguous_cell) {
  // A .pal is 256 entries of red, green and blue, each 0 to 63, so 63 becomes FF in the picture.
  // Entry n starts at byte 3n and is drawn as square n of the 16x16 sheet.
  bytes pal(768, 0);
  pal[65 * 3] = 63;                       // cell 65 red
  // Two green squares against one red make 128 green pixels to 64 red ones at scale 8, so red is
  // the odd colour out.
  pal[66 * 3 + 1] = pal[67 * 3 + 1] = 63;  // cells 66 and 67 green: green and black are the two colours
  write_bytes("three.pal", pal);
  ASSERT_EQ(convert("three.pal three.png --scale 8").status, 0);  // 16x16 squares of 8 pixels: 128x128
  // Cell 65 is 4 x 16 + 1, so row 4, column 1; with 8-pixel cells its first pixel is (8, 32), the
  // one the message must name.
  run_result r = convert("three.png out.fnt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyph13-convert: three.png: cell 65 (0x41 'A', row 4, column 1) is ambiguous: pixel (8, 32) is "
                   "#FF0000FF, neither of the sheet's two colours #000000FF and #00FF00FF\n");
  write_uneven_sheet("uneven.png");
  r = convert("uneven.png out.fnt");
  EXPECT_EQ(r.err, "glyph13-convert: uneven.png: cell 0 (0x00, row 0, column 0) is ambiguous: pixel (1, 0) is not the "
                   "colour of the rest of its 2x2 block\n");
  // At scale 12 the sheet is 16 x 12 = 192 pixels a side, between 128 and 256 and also no gridded
  // size (145, 273), so it is refused for its size before any cell matters.
  ASSERT_EQ(convert("three.pal odd.png --scale 12").status, 0);
  r = convert("odd.png out.fnt");
  EXPECT_EQ(r.err, "glyph13-convert: odd.png: the image is 192x192; a font sheet is 16x16 cells of 8x8 pixels: 128x128, "
                   "N times that, or that with a grid (128N+17 a side)\n");
  bytes high(768, 0);
  // Byte 5 is entry 1 (5 / 3), channel 2, which is blue; 64 is the smallest value past the 6-bit
  // range.
  high[5] = 64;
  write_bytes("high.pal", high);
  r = convert("high.pal out.gpl");
  EXPECT_EQ(r.err, "glyph13-convert: high.pal: offset 5: entry 1 blue is 64, above 63: 8-bit colours cannot carry it; "
                   "only a .pal keeps it\n");
}

// One conversion that succeeds but must report a loss. Unlike a refused case, its line need not be
// the only one on standard error.
struct note_case {
  const char* arguments;
  const char* note;  // a line of standard error after "glyph13-convert: "
};

TEST_F(convert_errors, what_a_format_cannot_hold_is_said_and_the_conversion_goes_on) {
  // 1000 bytes are 125 whole glyphs, codes 0 to 124, and 0xFF gives each of them ink. That ink is
  // needed by the --count 96 case: codes 0 to 31 lie outside 32 to 127, which makes the 32 glyphs
  // its note counts.
  write_bytes("short.fnt", bytes(1000, 0xFF));
  write_bytes("long.fnt", bytes(2100, 0));
  write_bytes("long.bin", bytes(2100, 0));
  // 4096 bytes are 256 glyphs of 16 rows, with ink in every row, so keeping rows 4 to 11 is bound
  // to drop some; blank outer rows would lose nothing worth a note.
  write_bytes("tall.f16", bytes(4096, 0x18));
  // Mode 0 means no Unicode table, which is what the two plain.psf notes are about.
  write_bytes("plain.psf", psf1(0, 8, 2048));
  // The label holds two code points for one glyph, a letter with a combining accent, while a BDF
  // glyph has a single ENCODING. Eight rows follow it.
  write_text("seq.yaff", "0x41:\nu+0041, u+0301:\n" + std::string("    ........\n") + "    ........\n    ........\n"
                         "    ........\n    ........\n    ........\n    ........\n    ........\n");
  const note_case cases[] = {
      {"short.fnt out.psf", "short.fnt: 1000 bytes, short of 2048: codes from 125 on are (partly) empty, as the editor reads it"},
      {"long.fnt out.psf", "long.fnt: the 52 bytes after the first 2048 are not read"},
      {"long.bin out.fnt --count 256", "long.bin: the 52 bytes after the glyphs are not read"},
      {"/usr/share/consolefonts/Uni2-VGA8.psf.gz out.png",
       "/usr/share/consolefonts/Uni2-VGA8.psf.gz: its own Unicode table is not kept: png has none (psf, bdf and yaff keep it)"},
      {"/usr/share/consolefonts/Uni2-VGA8.psf.gz out.fnt",
       "/usr/share/consolefonts/Uni2-VGA8.psf.gz: 256 glyphs with ink fall past code 255 and are dropped"},
      {"tall.f16 out.fnt --rows 8 --cut 4", "tall.f16: kept rows 4 to 11 of the 8x16 glyphs; the ink in the other rows is dropped"},
      {"short.fnt out.bin --count 96", "out.bin: 32 glyphs with ink outside codes 32 to 127 are not written"},
      {"seq.yaff out.bdf", "out.bdf: BDF holds no character sequences: 1 is dropped"},
      {"plain.psf out.bdf", "plain.psf: has no Unicode table, so out.bdf keeps its raw codes (--codepage 437 gives it code page 437's)"},
      {"plain.psf out.yaff", "plain.psf: has no Unicode table, so out.yaff keeps its raw codes (--codepage 437 gives it code page 437's)"},
  };
  // The cases of a Debian console font need console-setup-linux.
  const std::string fonts_missing = missing({console_setup_linux});
  for (const note_case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Only the cases that read a console font are passed over when the fonts are missing; the
    // others still run and can fail.
    if (std::string(c.arguments).rfind("/usr/share/consolefonts/", 0) == 0 && !fonts_missing.empty()) continue;
    const run_result r = convert(c.arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    // Searched for with its prefix and line end, so the note must be a complete line, while other
    // notes may stand beside it.
    EXPECT_NE(r.err.find(std::string("glyph13-convert: ") + c.note + "\n"), std::string::npos) << r.err;
  }
  // The skip comes after the loop so that it hides none of the cases that need no package.
  if (!fonts_missing.empty()) GTEST_SKIP() << "the cases of a Debian console font " << fonts_missing;
}

TEST_F(convert_errors, a_file_behind_a_folder_that_cannot_be_searched_is_denied_not_missing) {
  fs::create_directory("locked");
  // The file does exist, so "does not exist" would be a false answer; only the search right on its
  // folder is lacking.
  write_bytes("locked/in.fnt", bytes(2048, 0));
  // The other user that root switches to must still get into the test's own folder, or the run
  // would fail there instead of at locked.
  fs::permissions(".", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions("locked", fs::perms::none);
  // Root may search any folder: the run takes another user's rights then.
  const std::string as_user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // Run through the shell directly, so that setpriv can stand before the program. The output "-"
  // has no ending to tell a format, so --to psf gives it.
  const run_result r = run_shell(as_user + GLYPH13_CONVERT + " locked/in.fnt - --to psf");
  // The rights come back before the checks, so a failed one cannot leave behind a folder that its
  // owner is unable to search or empty.
  fs::permissions("locked", fs::perms::owner_all);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "glyph13-convert: locked/in.fnt: permission denied (a folder on its path cannot be searched)\n");
}

// Holds the help text and the --to message to exact lists of formats, so a new format has to be
// added to both. The orders differ: the help puts fonts before palettes, the message has the
// palettes between txt and u8x8.
TEST_F(convert_errors, help_names_every_format_the_file_names_that_tell_it_and_what_ink_means_when_reading) {
  const run_result r = convert("--help");
  EXPECT_EQ(r.status, 0);
  for (const char* part : {"fonts: fnt raw psf bdf png h yaff txt u8x8 gfx glcdfont mpy charset pcf otb ttf fon winfnt; palettes: pal gpl jasc swatch\n",
                           "raw .f08 .f14 .f16 .bin .rom .chr; psf .psf .psfu;", "reading a sheet, which colour is ink",
                           "  --offset N             raw input: where the glyphs start\n"}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }
  // This test writes no in.fnt, yet the expected line speaks only of --to: an unknown format has
  // to be refused before the input is looked for.
  const run_result bad = convert("in.fnt out.fnt --to nothing");
  EXPECT_EQ(bad.err, "glyph13-convert: --to nothing: expected one of fnt raw psf bdf png h yaff txt pal gpl jasc swatch u8x8 gfx glcdfont mpy charset pcf otb ttf fon winfnt\n");
}

}  // namespace
