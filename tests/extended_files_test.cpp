// SPDX-License-Identifier: MIT
// The extended mode on files given by name, in any format glyph13-convert reads: each is saved back
// in its own format with what it held beside the glyphs; what cannot be read ends the start with
// the converter's message and status 1; the status area shows the names. Run through the replay
// runner in this process, on fixtures made here byte by byte.
#include <zlib.h>

#include "glyph13/convert.h"
#include "replay_script.h"
#include "test_support.h"

using test::file_bytes;
using test::write_file;
namespace fs = std::filesystem;

namespace {

using bytes = std::vector<uint8_t>;

void put_u16(bytes& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void put_u32(bytes& b, unsigned v) {
  put_u16(b, v & 0xFFFF);
  put_u16(b, v >> 16);
}

// Glyph k's row r in a PSF (leftmost pixel in the high bit): k and r mixed, so that every glyph differs.
uint8_t psf_row(int k, int r) { return static_cast<uint8_t>(k * 7 + r * 31 + (k >> 8)); }

// A PSF1 of 256 glyphs with a Unicode table: each glyph its code and U+2500 + code, glyph 65 also
// the sequence U+0041 U+030A.
bytes psf1_with_table() {
  bytes b = {0x36, 0x04, 0x06, 8};
  for (int k = 0; k < 256; ++k) {
    for (int r = 0; r < 8; ++r) b.push_back(psf_row(k, r));
  }
  for (int k = 0; k < 256; ++k) {
    put_u16(b, k);
    put_u16(b, 0x2500 + k);
    if (k == 65) {
      put_u16(b, 0xFFFE);
      put_u16(b, 0x41);
      put_u16(b, 0x30A);
    }
    put_u16(b, 0xFFFF);
  }
  return b;
}

// A PSF2 of 512 glyphs with a UTF-8 table, a header of 32 bytes.
bytes psf2_of_512() {
  bytes b = {0x72, 0xB5, 0x4A, 0x86};
  for (unsigned field : {0u, 32u, 1u, 512u, 8u, 8u, 8u}) put_u32(b, field);
  for (int k = 0; k < 512; ++k) {
    for (int r = 0; r < 8; ++r) b.push_back(psf_row(k, r));
  }
  for (int k = 0; k < 512; ++k) {
    const unsigned u = 0x400 + k;  // two UTF-8 bytes each
    b.push_back(static_cast<uint8_t>(0xC0 | u >> 6));
    b.push_back(static_cast<uint8_t>(0x80 | (u & 0x3F)));
    b.push_back(0xFF);
  }
  return b;
}

bytes gzip_of(const bytes& data) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  bytes out(deflateBound(&z, data.size()) + 32);
  z.next_in = const_cast<uint8_t*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

bytes gunzip_of(const bytes& data) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  bytes out(1 << 20);
  z.next_in = const_cast<uint8_t*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

class extended_files : public test::fresh_machine {
 protected:
  static int run(const std::string& script, const char* font_name, const char* palette_name = nullptr) {
    std::string error;
    EXPECT_TRUE(read_replay_script(script, error)) << error;
    fs::create_directory("out");
    return run_replay_script("out", nullptr, replay_extended, font_name, palette_name);
  }
  static uint8_t at(const std::vector<uint8_t>& raw, int px, int py) { return raw.at(320 * py + px); }
  // Some pixel of the 8x8 cell at (px, py) is not black.
  static bool cell_inked(const std::vector<uint8_t>& raw, int px, int py) {
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        if (at(raw, px + c, py + r) != 0) return true;
      }
    }
    return false;
  }
};

// Space at (0, 0) of glyph 0 flips the leftmost pixel of its top row: the PSF's high bit.
TEST_F(extended_files, a_psf_with_a_unicode_table_edited_and_saved_keeps_its_table_byte_for_byte) {
  const bytes original = psf1_with_table();
  write_file("font.psf", original);
  ASSERT_EQ(run("key 32\nkey 115\n", "font.psf"), 0);
  bytes expected = original;
  expected[4] ^= 0x80;
  EXPECT_EQ(file_bytes("font.psf"), expected);
}

TEST_F(extended_files, a_psf_of_512_glyphs_keeps_the_glyphs_past_255_and_their_table) {
  const bytes original = psf2_of_512();
  write_file("big.psf", original);
  ASSERT_EQ(run("key 46\nkey 32\nkey 115\n", "big.psf"), 0);  // glyph 1
  bytes expected = original;
  expected[32 + 8] ^= 0x80;
  EXPECT_EQ(file_bytes("big.psf"), expected);
}

TEST_F(extended_files, a_packed_psf_is_saved_packed) {
  const bytes original = psf1_with_table();
  write_file("font.psf.gz", gzip_of(original));
  ASSERT_EQ(run("key 32\nkey 115\n", "font.psf.gz"), 0);
  bytes expected = original;
  expected[4] ^= 0x80;
  EXPECT_EQ(gunzip_of(file_bytes("font.psf.gz")), expected);
}

TEST_F(extended_files, formats_written_whole_are_saved_back_in_their_own_format) {
  struct kept {
    const char* name;
    std::string starts;  // the first bytes of the format
  };
  for (const kept& k : {kept{"font.fnt", ""}, {"font.f08", ""}, {"font.yaff", "# glyph13 font"},
                        {"font.txt", "# glyph13 font"}, {"font.png", "\x89PNG"}, {"font.h", "// font"},
                        {"font.bdf", "STARTFONT 2.1\n"}}) {
    const std::string name = k.name;
    ASSERT_EQ(test::run_command(std::string(GLYPH13_CONVERT) + " fnt8x8.fnt " + name).status, 0) << name;
    ASSERT_EQ(run("key 32\nkey 115\n", k.name), 0) << name;
    EXPECT_EQ(headless_printed(), "") << name;
    const bytes saved = file_bytes(name);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + static_cast<long>(k.starts.size())), k.starts) << name;
    if (k.starts.empty()) {
      EXPECT_EQ(saved.size(), 2048u) << name << ": the glyphs alone";
    }
    ASSERT_EQ(test::run_command(std::string(GLYPH13_CONVERT) + " " + name + " back.fnt").status, 0) << name;
    bytes expected = file_bytes("fnt8x8.fnt");
    expected[0] ^= 1;
    EXPECT_EQ(file_bytes("back.fnt"), expected) << name;
  }
}

bool spoiled = false;
void spoil_the_font_once(const replay_answer&) {
  if (spoiled) return;
  write_file("font.psf", bytes{'j', 'u', 'n', 'k'});
  spoiled = true;
}

TEST_F(extended_files, a_load_that_fails_keeps_the_font_and_all_it_held) {
  const bytes original = psf1_with_table();
  write_file("font.psf", original);
  spoiled = false;
  std::string error;
  // Another program changed the file: the save asks before it overwrites it, and y says so.
  ASSERT_TRUE(read_replay_script("key 32\nkey 108\nkey 115\nkey 121\n", error));
  fs::create_directory("out");
  ASSERT_EQ(run_replay_script("out", spoil_the_font_once, replay_extended, "font.psf"), 0);
  EXPECT_NE(headless_printed().find("font.psf: offset 0: not a PSF font"), std::string::npos) << headless_printed();
  bytes expected = original;
  expected[4] ^= 0x80;  // the change survived the failed load, and the save wrote the whole PSF again
  EXPECT_EQ(file_bytes("font.psf"), expected);
}

TEST_F(extended_files, a_raw_font_whose_layout_was_guessed_is_saved_as_name_fnt_beside_it) {
  const bytes half(1024, 0x18);  // 128 glyphs of 8 rows
  write_file("half.bin", half);
  ASSERT_EQ(run("key 32\nkey 115\ndump saved\n", "half.bin"), 0);
  EXPECT_EQ(file_bytes("half.bin"), half) << "the raw file stays as it was";
  ASSERT_TRUE(fs::exists("half.bin.fnt"));
  const bytes saved = file_bytes("half.bin.fnt");
  ASSERT_EQ(saved.size(), 2048u);
  EXPECT_EQ(saved[0], 0x18 ^ 0x01);
  EXPECT_NE(headless_printed().find("saved as half.bin.fnt"), std::string::npos) << headless_printed();
}

// A font read through FreeType is never written back: a PCF opened by name is saved as NAME.fnt.
TEST_F(extended_files, a_pcf_font_opened_by_name_is_saved_as_name_fnt_beside_it) {
  ASSERT_EQ(test::run_command(std::string(GLYPH13_CONVERT) + " fnt8x8.fnt font.bdf").status, 0);
  if (test::run_command("bdftopcf -o font.pcf font.bdf").status != 0) GTEST_SKIP() << "needs bdftopcf (xfonts-utils)";
  const bytes pcf = file_bytes("font.pcf");
  ASSERT_EQ(run("key 32\nkey 115\n", "font.pcf"), 0);
  EXPECT_EQ(file_bytes("font.pcf"), pcf) << "the PCF stays as it was";
  bytes expected = file_bytes("fnt8x8.fnt");
  expected[0] ^= 1;
  EXPECT_EQ(file_bytes("font.pcf.fnt"), expected);
  EXPECT_NE(headless_printed().find("saved as font.pcf.fnt"), std::string::npos) << headless_printed();
}

TEST_F(extended_files, a_file_that_cannot_be_read_ends_before_the_graphics_mode_with_the_converters_message) {
  write_file("junk.psf", bytes{1, 2, 3});
  write_file("font.psf", psf1_with_table());
  write_file("colours.gpl", bytes{'x'});
  struct start {
    const char* font;
    const char* palette;
    const char* message;
  };
  for (start s : {start{"none.psf", nullptr, "none.psf: no such file\n"},
                  {"junk.psf", nullptr, "junk.psf: offset 0: not a PSF font (no PSF1 or PSF2 magic number)\n"},
                  {"mode13h.pal", nullptr, "mode13h.pal: a palette (pal), not a font\n"},
                  {"font.psf", "colours.gpl", "colours.gpl: line 1: not a GIMP palette (no 'GIMP Palette' line)\n"}}) {
    EXPECT_EQ(run("key 32\n", s.font, s.palette), 1) << s.font;
    EXPECT_EQ(headless_printed(), s.message);
    EXPECT_EQ(headless_mode_entries(), 0);
    EXPECT_EQ(headless_releases(), headless_allocations());
  }
}

TEST_F(extended_files, a_palette_by_name_is_saved_back_in_its_format) {
  write_file("font.psf", psf1_with_table());
  ASSERT_EQ(run("key 112\n", nullptr, nullptr), 0);  // nothing given: mode13h.pal as the classic editor
  std::string gpl = "GIMP Palette\nName: test\n";
  for (int i = 0; i < 256; ++i) gpl += "0 0 0\n";
  write_file("colours.gpl", bytes(gpl.begin(), gpl.end()));
  // Colour 7, red dragged to 45.
  ASSERT_EQ(run("mouse 141 150 1\npasses 1\nmouse 300 190\npasses 1\nkey 112\n", "font.psf", "colours.gpl"), 0);
  const bytes saved = file_bytes("colours.gpl");
  const std::string text(saved.begin(), saved.end());
  EXPECT_EQ(text.rfind("GIMP Palette\n", 0), 0u);
  EXPECT_NE(text.find("182   0   0"), std::string::npos) << text;  // 45 of 63 is 182 of 255
}

// A BDF of other tools: properties of its own, a glyph with a box smaller than the cell, and
// glyphs that have no place among the 256 codes.
std::string foreign_bdf() {
  std::string text =
      "STARTFONT 2.1\n"
      "COMMENT drawn by hand\n"
      "FONT -tester-fixture-Medium-R-Normal--8-80-75-75-C-80-ISO10646-1\n"
      "SIZE 8 75 75\n"
      "FONTBOUNDINGBOX 8 8 0 -1\n"
      "STARTPROPERTIES 4\n"
      "FOUNDRY \"tester\"\n"
      "COPYRIGHT \"kept as it is\"\n"
      "FONT_ASCENT 7\n"
      "FONT_DESCENT 1\n"
      "ENDPROPERTIES\n"
      "CHARS 3\n"
      "STARTCHAR A\n"
      "ENCODING 65\n"
      "SWIDTH 500 0\n"
      "DWIDTH 8 0\n"
      "BBX 5 7 1 0\n"
      "BITMAP\n"
      "20\n50\n88\nF8\n88\n88\n88\n"
      "ENDCHAR\n"
      "STARTCHAR B\n"
      "ENCODING 66\n"
      "SWIDTH 500 0\n"
      "DWIDTH 8 0\n"
      "BBX 5 7 1 0\n"
      "BITMAP\n"
      "F0\n88\n88\nF0\n88\n88\nF0\n"
      "ENDCHAR\n"
      "STARTCHAR uni0416\n"
      "ENCODING 1046\n"
      "SWIDTH 500 0\n"
      "DWIDTH 8 0\n"
      "BBX 7 7 0 0\n"
      "BITMAP\n"
      "92\n54\n38\n10\n38\n54\n92\n"
      "ENDCHAR\n"
      "ENDFONT\n";
  return text;
}

TEST_F(extended_files, a_bdf_keeps_its_properties_and_other_glyphs_and_changes_only_the_glyphs_changed) {
  const std::string original = foreign_bdf();
  write_file("font.bdf", bytes(original.begin(), original.end()));
  // Character 65 is row 4, column 1 of the map; its top left pixel is set on.
  ASSERT_EQ(run("mouse 203 35 1\npasses 1\nmouse 300 190\npasses 1\nkey 32\nkey 115\n", "font.bdf"), 0);
  const bytes saved = file_bytes("font.bdf");
  std::string expected = original;
  const std::string a_before = "BBX 5 7 1 0\nBITMAP\n20\n50\n88\nF8\n88\n88\n88\n";
  // In the 8x8 cell (BBX 8 8 0 -1) the A is one column right of the cell's left, its top on row 0.
  const std::string a_after = "BBX 8 8 0 -1\nBITMAP\n90\n28\n44\n7C\n44\n44\n44\n00\n";
  expected.replace(expected.find(a_before), a_before.size(), a_after);
  EXPECT_EQ(std::string(saved.begin(), saved.end()), expected);
}

TEST_F(extended_files, the_status_area_shows_the_names_given_shortened_to_fit) {
  write_file("font.psf", psf1_with_table());
  fs::create_directory("sub");
  write_file("sub/a-rather-long-font-name.psf", psf1_with_table());
  ASSERT_EQ(run("dump short\n", "font.psf"), 0);
  const std::vector<uint8_t> short_name = file_bytes("out/short.raw");
  // The status line's rows from (192, 176): the font's name, then the palette's.
  EXPECT_TRUE(cell_inked(short_name, 248, 176));  // "font.psf" ends where its mark's cell begins, at 256
  EXPECT_FALSE(cell_inked(short_name, 256, 176));
  EXPECT_TRUE(cell_inked(short_name, 272, 184));  // "mode13h.pal", not given
  EXPECT_FALSE(cell_inked(short_name, 280, 184));
  ASSERT_EQ(run("key 32\ndump long\n", "sub/a-rather-long-font-name.psf"), 0);
  const std::vector<uint8_t> long_name = file_bytes("out/long.raw");
  EXPECT_TRUE(cell_inked(long_name, 192, 176));  // "a-rathe~ame.psf": 15 cells from x 192
  EXPECT_TRUE(cell_inked(long_name, 312, 176));  // and the mark of the change
}

}  // namespace

// ---- Saved as they were: a save by name changes only what the user changed ----

namespace {

std::string text_of(const bytes& b) { return std::string(b.begin(), b.end()); }
bytes bytes_of(const std::string& s) { return bytes(s.begin(), s.end()); }

// A PSF1 of 512 glyphs with a table: glyph k is U+0400 + k.
bytes psf1_of_512() {
  bytes b = {0x36, 0x04, 0x03, 8};
  for (int k = 0; k < 512; ++k) {
    for (int r = 0; r < 8; ++r) b.push_back(psf_row(k, r));
  }
  for (int k = 0; k < 512; ++k) {
    put_u16(b, 0x400 + k);
    put_u16(b, 0xFFFF);
  }
  return b;
}

// Space, then s, twice: glyph 0's top left pixel flipped and saved, then flipped back and saved.
constexpr char flip_and_save_twice[] = "key 32\nkey 115\nkey 32\nkey 115\n";

TEST_F(extended_files, every_save_changes_only_the_glyphs_changed_and_keeps_the_files_packing) {
  struct saved_case {
    const char* name;
    bytes original;
    bool packed;
  };
  for (const saved_case& c : {saved_case{"p1.psf", psf1_of_512(), false}, {"p2.psf", psf2_of_512(), false},
                              {"t1.psf.gz", psf1_with_table(), true}, {"p2.psf.gz", psf2_of_512(), true}}) {
    write_file(c.name, c.packed ? gzip_of(c.original) : c.original);
    ASSERT_EQ(run("key 32\nkey 115\n", c.name), 0) << c.name;
    const std::size_t header = c.original[0] == 0x36 ? 4 : 32;
    bytes expected = c.original;
    expected[header] ^= 0x80;
    const bytes once = file_bytes(c.name);
    EXPECT_EQ(c.packed ? gunzip_of(once) : once, expected) << c.name;
    ASSERT_EQ(run(flip_and_save_twice, c.name), 0) << c.name;  // the second save of a run, too
    const bytes twice = file_bytes(c.name);
    EXPECT_EQ(twice.size() >= 2 && twice[0] == 0x1F && twice[1] == 0x8B, c.packed) << c.name;
    EXPECT_EQ(c.packed ? gunzip_of(twice) : twice, expected) << c.name;
  }
}

TEST_F(extended_files, a_raw_fonts_companion_never_overwrites_a_file_of_its_name) {
  const bytes half(1024, 0x18), mine(2048, 0x42);
  write_file("half.bin", half);
  write_file("half.bin.fnt", mine);
  ASSERT_EQ(run("key 32\nkey 115\nkey 32\nkey 115\n", "half.bin"), 0);
  EXPECT_EQ(file_bytes("half.bin"), half);
  EXPECT_EQ(file_bytes("half.bin.fnt"), mine) << "the other file of the name stays";
  const bytes saved = file_bytes("half.bin.1.fnt");
  ASSERT_EQ(saved.size(), 2048u);
  EXPECT_EQ(saved[0], 0x18) << "the second save went to the companion, now the font's file";
  EXPECT_FALSE(fs::exists("half.bin.2.fnt"));
  EXPECT_EQ(headless_printed(), "half.bin cannot be written back in its layout: saved as half.bin.1.fnt "
                                "(half.bin.fnt is another file, kept as it is)\n");
}

// foreign_bdf with a line between its glyphs and one after its end.
std::string bdf_with_lines_between() {
  std::string text = foreign_bdf();
  text.insert(text.find("STARTCHAR B"), "COMMENT between the glyphs\n");
  return text + "COMMENT after the end\n";
}

TEST_F(extended_files, a_bdf_is_kept_whole_through_a_save_or_refused_at_load) {
  // Glyph 1 drawn: a code the file has no glyph for, written before the ENDFONT the reading stops at.
  std::string text = bdf_with_lines_between();
  text.replace(text.rfind("ENDFONT\n"), 8, "ENDFONT\tnow\nSTARTCHAR late\nENCODING 67\nBBX 8 8 0 -1\nBITMAP\n" +
                                               std::string("FF\n00\n00\n00\n00\n00\n00\n00\nENDCHAR\nENDFONT\n"));
  write_file("font.bdf", bytes_of(text));
  ASSERT_EQ(run("key 46\nkey 32\nkey 115\n", "font.bdf"), 0);
  const std::string saved = text_of(file_bytes("font.bdf"));
  const std::size_t added = saved.find("STARTCHAR uni263A\nENCODING 9786\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 -1\n");
  ASSERT_NE(added, std::string::npos) << saved;
  EXPECT_LT(added, saved.find("ENDFONT\tnow"));
  std::string unchanged = saved;
  unchanged.erase(added, unchanged.find("ENDCHAR\n", added) + 8 - added);
  EXPECT_EQ(unchanged, std::string(text).replace(text.find("CHARS 3"), 7, "CHARS 4"));
  ASSERT_EQ(test::run_command(std::string(GLYPH13_CONVERT) + " font.bdf back.fnt").status, 0);
  EXPECT_EQ(file_bytes("back.fnt").at(8), 0x01) << "glyph 1 reads back";

  // A line after a glyph's bitmap would be lost on a save: such a file is refused at once.
  std::string late = foreign_bdf();
  late.replace(late.find("88\nENDCHAR\nSTARTCHAR B"), 10, "88\nENCODING 65\nENDCHAR\n");
  write_file("late.bdf", bytes_of(late));
  EXPECT_EQ(run("key 32\n", "late.bdf"), 1);
  EXPECT_EQ(headless_printed(), "late.bdf: line 26: glyph 'A' has ENCODING after its bitmap, before ENDCHAR\n");
}

TEST_F(extended_files, a_new_glyph_of_a_font_specific_bdf_takes_its_code_and_the_fonts_advance) {
  std::string text = foreign_bdf();
  text.replace(text.find("ISO10646-1"), 10, "FontSpecific-0");
  for (std::size_t at; (at = text.find("DWIDTH 8 0")) != std::string::npos;) text.replace(at, 10, "DWIDTH 6 0");
  write_file("font.bdf", bytes_of(text));
  ASSERT_EQ(run("key 32\nkey 115\n", "font.bdf"), 0);  // glyph 0, which the file has not
  const std::string saved = text_of(file_bytes("font.bdf"));
  EXPECT_NE(saved.find("STARTCHAR code0\nENCODING 0\nSWIDTH 500 0\nDWIDTH 6 0\nBBX 8 8 0 -1\nBITMAP\n80\n"),
            std::string::npos)
      << saved;
}

TEST_F(extended_files, a_narrow_bdf_is_never_widened) {
  std::string text = foreign_bdf();
  text.replace(text.find("FONTBOUNDINGBOX 8 8 0 -1"), 24, "FONTBOUNDINGBOX 5 8 0 -1");
  text.erase(text.find("STARTCHAR uni0416"), text.find("ENDFONT") - text.find("STARTCHAR uni0416"));
  for (std::size_t at; (at = text.find("BBX 5 7 1 0")) != std::string::npos;) text.replace(at, 11, "BBX 5 7 0 0");
  write_file("narrow.bdf", bytes_of(text));
  // The editor holds the font at its own size: a pixel drawn in and saved leaves it 5 wide.
  EXPECT_EQ(run("key 32\nkey 115\n", "narrow.bdf"), 0);
  const std::string saved = text_of(file_bytes("narrow.bdf"));
  EXPECT_NE(saved, text);
  EXPECT_NE(saved.find("FONTBOUNDINGBOX 5 8 0 -1\n"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("BBX 8"), std::string::npos) << saved;
  write_file("narrow.bdf", bytes_of(text));
  // The library's rewrite, which saves a BDF by name, keeps the font's own box.
  glyph13::input in{"narrow.bdf", file_bytes("narrow.bdf"), false};
  glyph13::options opt;
  glyph13::font_data f;
  glyph13::report r;
  ASSERT_TRUE(glyph13::read_bdf(in, opt, f, r)) << r.error;
  f.glyphs[65][0] ^= 1;
  std::string out;
  ASSERT_TRUE(glyph13::rewrite_bdf(in, opt, f, out, r)) << r.error;
  EXPECT_NE(out.find("BBX 5 8 0 -1\nBITMAP\nA0\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("BBX 8"), std::string::npos) << out;
}

TEST_F(extended_files, a_file_past_the_size_caps_is_refused_before_it_is_read) {
  struct capped {
    const char* font;
    const char* palette;
    off_t size;
    const char* message;
  };
  for (const capped& c : {capped{"huge.bdf", nullptr, (64 << 20) + 1, "huge.bdf: more than 64 MiB; no font or palette file comes near that\n"},
                          {"huge.fnt", nullptr, off_t{1} << 31, "huge.fnt: more than 64 MiB; no font or palette file comes near that\n"},
                          {"font.psf", "huge.pal", (1 << 20) + 1, "huge.pal: more than 1 MiB; no font or palette file comes near that\n"}}) {
    write_file("font.psf", psf1_with_table());
    const std::string big = c.palette != nullptr ? c.palette : c.font;
    write_file(big, bytes{});
    fs::resize_file(big, static_cast<std::uintmax_t>(c.size));  // sparse: no room taken on the disk
    EXPECT_EQ(run("key 32\n", c.font, c.palette), 1) << big;
    EXPECT_EQ(headless_printed(), c.message);
    fs::remove(big);
  }
}

TEST_F(extended_files, the_page_refuses_files_past_the_same_caps_before_reading_them) {
  const bytes page = file_bytes(fs::path(GLYPH13_SOURCE_DIR) / "web" / "index.html");
  const std::string caps = "const largestFile = { font: " + std::to_string(glyph13::largest_font_file >> 20) +
                           " << 20, palette: " + std::to_string(glyph13::largest_palette_file >> 20) + " << 20 };";
  EXPECT_NE(text_of(page).find(caps), std::string::npos) << caps;
}

TEST_F(extended_files, the_messages_say_what_is_true) {
  bytes none = {0x72, 0xB5, 0x4A, 0x86};
  for (unsigned field : {0u, 32u, 0u, 0u, 8u, 8u, 8u}) put_u32(none, field);
  write_file("none.psf", none);
  EXPECT_EQ(run("key 32\n", "none.psf"), 1);
  EXPECT_EQ(headless_printed(), "none.psf: offset 16: PSF2 glyph count 0: no glyph in it\n");
  write_file("big.psf", psf2_of_512());
  ASSERT_EQ(run("key 32\nkey 115\n", "big.psf"), 0);
  EXPECT_EQ(headless_printed(), "") << "glyphs 256-511 and their table are kept, so nothing is said to be dropped";
  // A save refused by what stands in the file's place says so.
  fs::create_directory("folder.psf");
  mkfifo("fifo.psf", 0644);
  glyph13::report r;
  if (geteuid() != 0) {  // root may write a write-protected file
    write_file("kept.psf", psf1_with_table());
    chmod("kept.psf", 0444);
    EXPECT_FALSE(glyph13::save_output("kept.psf", "x", r));
    EXPECT_EQ(r.error, "kept.psf: cannot be written: permission denied (the file is write-protected)");
  }
  for (const auto& [name, message] : {std::pair<const char*, const char*>{"folder.psf", "folder.psf: cannot be written: a folder has the name"},
                                      {"fifo.psf", "fifo.psf: cannot be written: not a regular file (a FIFO, a device or a socket has the name)"},
                                      {"none/font.psf", "none/font.psf: cannot be written: its folder does not exist"}}) {
    EXPECT_FALSE(glyph13::save_output(name, "x", r));
    EXPECT_EQ(r.error, message);
  }
}

}  // namespace

namespace {

TEST_F(extended_files, a_sheet_is_saved_in_the_layout_it_was_drawn_in) {
  for (const std::string layout : {"--scale 2 --grid", "--scale 3 --ink dark", ""}) {
    ASSERT_EQ(test::run_command(std::string(GLYPH13_CONVERT) + " fnt8x8.fnt sheet.png " + layout).status, 0);
    ASSERT_EQ(test::run_command(std::string(GLYPH13_CONVERT) + " fnt8x8.fnt edited.fnt").status, 0);
    ASSERT_EQ(run("key 32\nkey 115\n", "sheet.png"), 0) << layout;
    bytes edited = file_bytes("edited.fnt");
    edited[0] ^= 1;
    write_file("edited.fnt", edited);
    ASSERT_EQ(test::run_command(std::string(GLYPH13_CONVERT) + " edited.fnt expected.png " + layout).status, 0);
    EXPECT_EQ(file_bytes("sheet.png"), file_bytes("expected.png")) << layout;
  }
}

}  // namespace
