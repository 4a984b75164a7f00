// --probe on headerless blobs: the Debian console fonts stored MSB-first, LSB-first and by
// columns, a font behind a header, a font of printable ASCII alone, and data that is no font.
#include "convert_support.h"

using namespace convert_test;

namespace {

class convert_probe : public in_folder {
 protected:
  // The options of the probe's last line, "best: OPTIONS".
  static std::string best(const run_result& r) {
    const size_t at = r.out.rfind("best: ");
    return at == std::string::npos ? "" : r.out.substr(at + 6, r.out.find('\n', at) - at - 6);
  }
};

TEST_F(convert_probe, picks_the_bit_order_and_layout_of_each_debian_font_stored_as_a_blob) {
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
      EXPECT_EQ(read_bytes("back.fnt"), read_bytes("font.fnt"));
    }
  }
}

TEST_F(convert_probe, finds_a_font_behind_a_header_or_of_printable_ascii_alone_and_draws_it) {
  ASSERT_EQ(convert("/usr/share/consolefonts/Lat15-VGA8.psf.gz font.f08").status, 0);
  bytes with_header = {'H', 'D', 'R', '!'};
  const bytes font = read_bytes("font.f08");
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

}  // namespace
