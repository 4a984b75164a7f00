// SPDX-License-Identifier: MIT
// The 8-bit machines' charsets: each written and read back byte for byte; 'A' and the machine's
// box-drawing characters at the machine's own codes when written from a PC font (code page 437)
// and read into a font with a table; the C64's file starts with its load address.
#include "convert_support.h"
#include "glyph13/font_model.h"

using namespace convert_test;

namespace {

class machine_charsets : public in_folder {};

struct machine_case {
  const char* machine;
  size_t size;       // bytes of the file
  size_t head;       // bytes before the glyphs
  int first;         // the code of the file's first glyph
  std::vector<std::pair<int, int>> codes;  // a machine code and the code page 437 code of its character
};

// 'A' everywhere; the C64's screen codes 1, 65 (the spade), 112 (┌), 125 (┘), 91 (┼) and 28 (£);
// the Atari's internal codes 33 ('A'), 81 (ATASCII 17, ┌), 82 (ATASCII 18, ─) and 123 (♠);
// the Spectrum's 0x60 (£).
const machine_case cases[] = {
    {"c64", 2050, 2, 0, {{1, 'A'}, {65, 0x06}, {112, 0xDA}, {125, 0xD9}, {91, 0xC5}, {28, 0x9C}}},
    {"atari", 1024, 0, 0, {{33, 'A'}, {81, 0xDA}, {82, 0xC4}, {123, 0x06}}},
    {"zx", 768, 0, 32, {{'A', 'A'}, {0x60, 0x9C}}},
    {"msx", 2048, 0, 0, {{'A', 'A'}}},
    {"cpc", 2048, 0, 0, {{'A', 'A'}}},
};

TEST_F(machine_charsets, a_pc_font_goes_to_the_machines_own_codes_and_a_charset_comes_back_byte_for_byte) {
  bytes pc = file_bytes(default_font());  // bit 0 the leftmost pixel; the machines' bit 7
  for (uint8_t& b : pc) b = glyph13::reverse_bits(b);
  for (const machine_case& c : cases) {
    SCOPED_TRACE(c.machine);
    const std::string m = std::string(" --machine ") + c.machine;
    ASSERT_EQ(convert(default_font().string() + " a.bin --to charset" + m).status, 0);
    const bytes charset = file_bytes("a.bin");
    ASSERT_EQ(charset.size(), c.size);
    for (const auto& [code, pc_code] : c.codes) {
      const size_t at = c.head + static_cast<size_t>(code - c.first) * 8;
      EXPECT_EQ(bytes(charset.begin() + at, charset.begin() + at + 8), bytes(pc.begin() + pc_code * 8, pc.begin() + pc_code * 8 + 8))
          << "machine code " << code;
    }
    // Through a Unicode font and back.
    ASSERT_EQ(convert("a.bin a.psf --from charset" + m).status, 0);
    ASSERT_EQ(convert("a.psf back.bin --to charset" + m).status, 0);
    EXPECT_EQ(file_bytes("back.bin"), charset);
  }
}

TEST_F(machine_charsets, the_c64_file_starts_with_its_load_address_3000_unless_told) {
  ASSERT_EQ(convert(default_font().string() + " a.64c").status, 0);
  bytes file = file_bytes("a.64c");
  ASSERT_EQ(file.size(), 2050u);
  EXPECT_EQ(file[0], 0x00);
  EXPECT_EQ(file[1], 0x30);
  ASSERT_EQ(convert(default_font().string() + " b.64c --load-address '$2000'").status, 0);
  file = file_bytes("b.64c");
  EXPECT_EQ(file[0], 0x00);
  EXPECT_EQ(file[1], 0x20);
  // Reverse video: screen code 129 is 'A' inverted.
  for (int row = 0; row < 8; ++row) EXPECT_EQ(file[2 + 129 * 8 + row], static_cast<uint8_t>(~file[2 + 1 * 8 + row]));
  // Any 2050 bytes read and written back are the same bytes.
  bytes any = random_font(7);
  any.insert(any.begin(), {0x00, 0x38});
  write_bytes("any.64c", any);
  ASSERT_EQ(convert("any.64c again.64c").status, 0);  // the load address it was read with
  EXPECT_EQ(file_bytes("again.64c"), any);
  ASSERT_EQ(convert("any.64c any.psf").status, 0);
  ASSERT_EQ(convert("any.psf back.64c --load-address 0x3800").status, 0);
  EXPECT_EQ(file_bytes("back.64c"), any);
}

TEST_F(machine_charsets, a_charset_without_a_machine_or_of_the_wrong_size_is_refused_by_name) {
  write_bytes("a.bin", bytes(768));
  run_result r = convert("a.bin a.psf --from charset");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("which machine's charset is it? (c64, atari, zx, msx, cpc)"), std::string::npos) << r.err;
  r = convert("a.bin a.psf --from charset --machine atari");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("768 bytes; the Atari 8-bit's charset is 1024"), std::string::npos) << r.err;
  r = convert("a.bin a.psf --from charset --machine vic20");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--machine vic20: expected c64, atari, zx, msx or cpc"), std::string::npos) << r.err;
}

}  // namespace
