// SPDX-License-Identifier: MIT
// Each byte's character in a single-byte code page, as the C library's iconv converts it: the one
// source of the code pages' tables. The desktop asks iconv at run time (codepage_runtime.cpp); the
// page, whose C library has few code pages, has a fixed list of them built at build time by the
// build machine's iconv (make_codepages, codepage_built.cpp).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

namespace glyph13 {

using codepage_characters = std::array<char32_t, 256>;  // a byte's character, 0 for none

// The characters iconv gives the 256 bytes of the code page it names; none if iconv does not know it.
std::optional<codepage_characters> iconv_characters(const std::string& iconv_name);

// A code page's table built with the build machine's iconv, under iconv's name for it.
struct built_codepage {
  const char* iconv_name;
  codepage_characters characters;
};
// The code pages built into the program by make_codepages (the generated built_codepages.cpp).
std::span<const built_codepage> built_codepages();

// The table of the code page iconv calls iconv_name, from wherever this program takes its code pages.
std::optional<codepage_characters> codepage_table(const std::string& iconv_name);

}  // namespace glyph13
