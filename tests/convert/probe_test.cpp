// SPDX-License-Identifier: MIT
// --probe on headerless blobs: the Debian console fonts stored MSB-first, LSB-first and by
// columns, a font behind a header, a font of printable ASCII alone, and data that is no font.
#include "glyph13/convert.h"
#include "convert_support.h"

// The library's names, unqualified: these tests are written against them.
using namespace glyph13;

using namespace convert_test;

namespace {

// The options of the probe's last line, "best: OPTIONS".
std::string best(const run_result& r) {
  const size_t at = r.out.rfind("best: ");
  return at == std::string::npos ? "" : r.out.substr(at + 6, r.out.find('\n', at) - at - 6);
}

class convert_probe : public in_folder {};

TEST_F(convert_probe, picks_the_bit_order_and_layout_of_each_debian_font_stored_as_a_blob) {
  SKIP_UNLESS_INSTALLED(console_setup_linux);
  struct blob {
    const char* options;  // how the blob is written from the font
    const char* best;     // what the probe must say
  };
  constexpr blob blobs[] = {
      {"--to raw", "--from raw --bit-order msb --count 256 --offset 0"},
      {"--to raw --bit-order lsb", "--from raw --bit-order lsb --count 256 --offset 0"},
      {"--to raw --layout column", "--from raw --layout column --bit-order lsb --count 256 --offset 0"},
  };
  const std::vector<fs::path> fonts = debian_fonts();
  ASSERT_GE(fonts.size(), 10u) << "console-setup-linux is not installed";
  for (const fs::path& font : fonts) {
    ASSERT_EQ(convert(font.string() + " font.fnt").status, 0);
    for (const blob& b : blobs) {
      SCOPED_TRACE(font.string() + " " + b.options);
      ASSERT_EQ(convert(std::string("font.fnt blob ") + b.options).status, 0);
      const run_result r = convert("--probe blob");
      ASSERT_EQ(r.status, 0) << r.out << r.err;
      ASSERT_EQ(best(r), b.best) << r.out;
      // The line works as it stands.
      ASSERT_EQ(convert("blob back.fnt " + best(r)).status, 0);
      EXPECT_EQ(file_bytes("back.fnt"), file_bytes("font.fnt"));
    }
  }
}

TEST_F(convert_probe, finds_a_font_behind_a_header_or_of_printable_ascii_alone_and_draws_it) {
  SKIP_UNLESS_INSTALLED(console_setup_linux);
  ASSERT_EQ(convert("/usr/share/consolefonts/Lat15-VGA8.psf.gz font.f08").status, 0);
  bytes with_header = {'H', 'D', 'R', '!'};
  const bytes font = file_bytes("font.f08");
  with_header.insert(with_header.end(), font.begin(), font.end());
  write_bytes("header.bin", with_header);
  const run_result r = convert("--probe header.bin");
  EXPECT_EQ(best(r), "--from raw --bit-order msb --count 256 --offset 4");
  EXPECT_NE(r.out.find("score"), std::string::npos);
  // The picture of each reading shows A R g 4 & side by side in '#' and '.'.
  EXPECT_NE(r.out.find("    A         R         g         4         &"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  ..###...  ######..  ........  ...###..  ..###..."), std::string::npos) << r.out;

  write_bytes("ascii.bin", bytes(font.begin() + 32 * 8, font.begin() + 128 * 8));
  EXPECT_EQ(best(convert("--probe ascii.bin")), "--from raw --bit-order msb --count 96 --offset 0");
}

TEST_F(convert_probe, says_so_when_nothing_reads_as_a_font) {
  std::mt19937 random(5);
  bytes noise(4096);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  write_bytes("noise.bin", noise);
  const run_result r = convert("--probe noise.bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(best(r).rfind("none", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "glyph13-convert: noise.bin: nothing in it reads as an 8x8 font\n");
}

// Blobs cut from the Debian 8x8 fonts as they come in ROMs and files: each layout, headers and
// tails of many lengths (most not multiples of 8), 256, 128 or 96 glyphs. The probe never names
// wrong options (it answers or says it is not sure), and names the right ones for at least 90% of
// them (docs/convert.md gives the figure).
TEST_F(convert_probe, names_no_wrong_options_and_the_right_ones_for_at_least_90_percent_of_generated_blobs) {
  struct layout_case {
    byte_run run;
    bit_order order;
    const char* options;
  };
  const layout_case layouts[] = {{byte_run::row, bit_order::msb, "--bit-order msb"},
                                 {byte_run::row, bit_order::lsb, "--bit-order lsb"},
                                 {byte_run::column, bit_order::lsb, "--layout column --bit-order lsb"},
                                 {byte_run::column, bit_order::msb, "--layout column --bit-order msb"}};
  const long headers[] = {0, 3, 4, 7, 13, 32, 100}, tails[] = {0, 5, 333};
  const struct { long count, first; } sets[] = {{256, 0}, {128, 0}, {96, 32}};
  std::mt19937 random(17);
  long right = 0, total = 0, wrong = 0;
  std::string wrong_lines;
  for (const fs::path& path : debian_8x8_fonts()) {
    if (path.filename().string().rfind("brl-", 0) == 0) continue;  // braille: no letters to recognise
    input file;
    report r;
    font_data font;
    ASSERT_TRUE(load_input(path.string(), file, r) && read_psf(file, options{}, font, r)) << r.error;
    for (const layout_case& l : layouts) {
      for (long header : headers) {
        for (long tail : tails) {
          for (const auto& set : sets) {
            input blob;
            blob.name = "blob";
            for (long i = 0; i < header; ++i) blob.bytes.push_back(static_cast<uint8_t>(random()));
            for (long code = set.first; code < set.first + set.count; ++code) {
              uint8_t bytes[8];
              glyph_to_bytes(font.glyphs[code], l.run, l.order, bytes);
              blob.bytes.insert(blob.bytes.end(), bytes, bytes + 8);
            }
            for (long i = 0; i < tail; ++i) blob.bytes.push_back(static_cast<uint8_t>(random()));
            const std::string expected = std::string("\nbest: --from raw ") + l.options + " --count " +
                                         std::to_string(set.count) + " --offset " + std::to_string(header) + "\n";
            // A font whose codes 0-31 are blank is the same font from code 32 on.
            bool low_blank = set.first == 0;
            for (long code = 0; code < 32; ++code) low_blank = low_blank && is_blank(font.glyphs[code]);
            const long rest = set.count - 32;
            const std::string same_font = std::string("\nbest: --from raw ") + l.options + " --count " + std::to_string(rest) +
                                          (rest == 96 ? "" : " --first 32") + " --offset " + std::to_string(header + 256) + "\n";
            std::string text;
            report r;
            const bool answered = probe(blob, text, r);
            ++total;
            if (text.find(expected) != std::string::npos || (low_blank && text.find(same_font) != std::string::npos)) {
              ++right;
            } else if (answered) {
              ++wrong;
              wrong_lines += path.filename().string() + " " + l.options + " header " + std::to_string(header) + " tail " +
                             std::to_string(tail) + " count " + std::to_string(set.count) + ": " + text.substr(text.rfind("best:"));
            }
          }
        }
      }
    }
  }
  std::printf("probe: %ld of %ld blobs right (%.1f%%), %ld wrong\n", right, total, 100.0 * right / total, wrong);
  EXPECT_EQ(wrong, 0) << wrong_lines;
  EXPECT_GE(right * 100, total * 90);
}

// A Debian font's 256 glyphs as rows, bit 7 leftmost, each moved a pixel to the right: a blank
// column on the left, as the X11 clean fonts keep it.
bytes font_with_blank_left_column() {
  input file;
  report r;
  font_data font;
  load_input("/usr/share/consolefonts/Lat15-VGA8.psf.gz", file, r);
  read_psf(file, options{}, font, r);
  bytes rows(2048);
  for (int code = 0; code < 256; ++code) {
    glyph g = font.glyphs[code];
    for (int row = 0; row < 8; ++row) g[row] = static_cast<glyph_row>(g[row] << 1 & 0xFF);  // bit 0 is the leftmost pixel
    glyph_to_bytes(g, byte_run::row, bit_order::msb, &rows[8 * static_cast<size_t>(code)]);
  }
  return rows;
}

// Random bytes with the codes first to end of font stored at offset, in the layout: the glyphs of
// rows (bit 7 leftmost) turned into columns (bit 0 the top pixel) when columns is set.
bytes blob_with(const bytes& font, long first, long end, long offset, bool columns) {
  std::mt19937 random(offset);
  bytes blob(static_cast<size_t>(offset + 8 * (end - first) + 3000));
  for (uint8_t& b : blob) b = static_cast<uint8_t>(random());
  for (long code = first; code < end; ++code) {
    const glyph g = glyph_from_bytes(&font[8 * code], byte_run::row, bit_order::msb);
    glyph_to_bytes(g, columns ? byte_run::column : byte_run::row, columns ? bit_order::lsb : bit_order::msb,
                   &blob[static_cast<size_t>(offset + 8 * (code - first))]);
  }
  return blob;
}

// Each fault of the probe on fonts it was not tuned on, and what it says now: the right options,
// or that it is not sure, naming the offsets that decide. Its scores are shares.
TEST_F(convert_probe, answers_right_or_not_at_all_for_a_blank_left_column_and_fonts_of_128_or_96_glyphs) {
  SKIP_UNLESS_INSTALLED(console_setup_linux);
  ASSERT_EQ(convert("/usr/share/consolefonts/Lat15-VGA8.psf.gz font.fnt").status, 0);
  ASSERT_EQ(convert("font.fnt font.raw --to raw --bit-order msb").status, 0);
  const bytes lat15 = file_bytes("font.raw"), shifted = font_with_blank_left_column();
  struct blob_case {
    const char* what;
    const bytes& font;
    long first, end;
    bool columns;
    const char* said;  // the best line, or the start of the not-sure line
  };
  const blob_case cases[] = {
      {"blank left column, rows", shifted, 0, 256, false, "--from raw --bit-order msb --count 256 --offset 4001"},
      {"blank left column, columns: the font's ends show the edge", shifted, 0, 256, true,
       "--from raw --layout column --bit-order lsb --count 256 --offset 4001"},
      {"128 glyphs in a bigger file", lat15, 0, 128, false, "--from raw --bit-order msb --count 128 --offset 4001"},
      {"96 glyphs in a bigger file", lat15, 32, 128, false, "--from raw --bit-order msb --count 96 --offset 4001"},
      {"96 glyphs by columns", lat15, 32, 128, true, "--from raw --layout column --bit-order lsb --count 96 --offset 4001"},
  };
  for (const blob_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes("blob", blob_with(c.font, c.first, c.end, 4001, c.columns));
    const run_result r = convert("--probe blob");
    EXPECT_EQ(best(r).rfind(c.said, 0), 0u) << r.out;
    EXPECT_EQ(r.status, best(r).rfind("none", 0) == 0 ? 1 : 0) << r.err;
    for (size_t at = r.out.find("score"); at != std::string::npos; at = r.out.find("score", at + 1)) {
      EXPECT_LE(std::stoi(r.out.substr(at + 6)), 100) << r.out;
    }
    if (r.status != 0) {
      EXPECT_NE(r.err.find("not sure: "), std::string::npos) << r.err;
      continue;
    }
    // The line works as it stands and gives the font's glyphs at their codes, the others empty.
    ASSERT_EQ(convert("blob back.fnt " + best(r)).status, 0);
    const bytes back = file_bytes("back.fnt");
    for (long code = 0; code < 256; ++code) {
      const bool stored = code >= c.first && code < c.end;
      const glyph want = stored ? glyph_from_bytes(&c.font[8 * code], byte_run::row, bit_order::msb) : glyph{};
      ASSERT_EQ(glyph_from_bytes(&back[8 * code], byte_run::row, bit_order::lsb), want) << "code " << code;
    }
  }
  write_bytes("blob", blob_with(lat15, 32, 128, 4001, false));
  EXPECT_NE(convert("--probe blob").out.find("the glyphs are codes 32-127"), std::string::npos);
  // The ends cannot tell when the first and last glyph are blank and so are the bytes beside.
  bytes blob = blob_with(shifted, 0, 256, 4001, true);
  std::fill_n(blob.begin() + 4000, 9, 0);
  std::fill_n(blob.begin() + 4001 + 8 * 255, 9, 0);
  write_bytes("blob", blob);
  const run_result r = convert("--probe blob");
  EXPECT_EQ(best(r).rfind("none (not sure: its glyphs' edges could be at --offset 4257 or 4258", 0), 0u) << r.out;
}

// An X11 font read through FreeType, stored as the codes first to end in the layout inside random
// bytes: the probe's best line, and whether it reads the font back at its codes, the others empty.
std::pair<std::string, bool> probe_x11_font(const std::string& name, long first, long end, const std::string& layout) {
  EXPECT_EQ(convert("/usr/share/fonts/X11/misc/" + name + ".pcf.gz font.fnt").status, 0);
  EXPECT_EQ(convert("font.fnt font.raw --to raw " + layout).status, 0);
  const bytes fnt = file_bytes("font.fnt"), raw = file_bytes("font.raw");
  std::mt19937 random(7);
  bytes blob(9000);
  for (uint8_t& b : blob) b = static_cast<uint8_t>(random());
  std::copy(raw.begin() + 8 * first, raw.begin() + 8 * end, blob.begin() + 3001);
  write_bytes("blob", blob);
  const std::string line = best(convert("--probe blob"));
  if (line.rfind("none", 0) == 0 || convert("blob back.fnt " + line).status != 0) return {line, false};
  bytes want(2048);
  std::copy(fnt.begin() + 8 * first, fnt.begin() + 8 * end, want.begin() + 8 * first);
  return {line, file_bytes("back.fnt") == want};
}

// Fonts unlike the default one: an italic font (its mirror image must not read as well), and the
// X11 fonts whose codes 0-31 are the DEC line-drawing and scan-line glyphs, which run into their
// neighbours and are in many pieces, but look like the font's own dash, bar and underscore.
TEST_F(convert_probe, reads_an_italic_font_and_counts_line_drawing_glyphs_like_the_fonts_letters) {
  SKIP_UNLESS_INSTALLED(xfonts_base);
  const struct {
    const char* name;
    long first, end;
    const char* layout;
  } cases[] = {
      {"clI8x8", 32, 128, "--bit-order lsb"},
      {"clI8x8", 32, 128, "--layout column --bit-order msb"},
      {"5x8-ISO8859-1", 0, 128, "--bit-order msb"},
      {"5x8-ISO8859-1", 0, 256, "--layout column --bit-order lsb"},
  };
  for (const auto& c : cases) {
    const auto [line, right] = probe_x11_font(c.name, c.first, c.end, c.layout);
    EXPECT_TRUE(right) << c.name << " " << c.layout << ": " << line;
  }
}

}  // namespace
