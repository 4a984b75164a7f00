// SPDX-License-Identifier: MIT
// A single-byte code page's table from iconv: each byte converted alone; a byte that gives no
// character, a sequence of them or a control code gets none.
#include "codepage_tables.h"

#include <iconv.h>

#include <cstdint>

namespace glyph13 {

namespace {

bool is_control(char32_t u) { return u < 0x20 || (u >= 0x7F && u < 0xA0); }

// The character iconv gives the single byte b of the code page cd converts from; 0 for none.
char32_t character_of_byte(iconv_t cd, uint8_t b) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[1] = {static_cast<char>(b)};
  unsigned char out[8] = {};
  char *in_at = in, *out_at = reinterpret_cast<char*>(out);
  size_t in_left = 1, out_left = sizeof out;
  if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1) || in_left != 0) return 0;
  if (sizeof out - out_left != 4) return 0;  // one character, not none or a sequence
  const char32_t u = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
  return is_control(u) ? 0 : u;
}

}  // namespace

std::optional<codepage_characters> iconv_characters(const std::string& iconv_name) {
  const iconv_t cd = iconv_open("UTF-32LE", iconv_name.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  codepage_characters table{};
  for (int code = 0; code < 256; ++code) table[code] = character_of_byte(cd, static_cast<uint8_t>(code));
  iconv_close(cd);
  return table;
}

}  // namespace glyph13
