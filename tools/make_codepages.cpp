// SPDX-License-Identifier: MIT
// make_codepages: the page's code pages, built by the build machine's iconv into a C++ source of
// tables (built_codepages()), so that the page converts with the same tables as the desktop.
// Every code page of the list must be known to that iconv. SHIFT_JIS stands for JIS X 0201: its
// single bytes are that set (the yen sign at 0x5C, the katakana at 0xA1-0xDF), its lead bytes none.
//
// Usage: make_codepages OUTPUT.cpp
#include <cstdio>
#include <fstream>
#include <iostream>

#include "glyph13/codepage_tables.h"

namespace {

// The code pages the page offers beside 437, by iconv's names for them.
constexpr const char* page_codepages[] = {
    "CP737",       "CP775",       "CP850",       "CP852",       "CP855",       "CP857",       "CP860",
    "CP861",       "CP862",       "CP863",       "CP865",       "CP866",       "CP869",       "CP874",
    "CP1250",      "CP1251",      "CP1252",      "CP1253",      "CP1254",      "CP1255",      "CP1256",
    "CP1257",      "CP1258",      "KOI8-R",      "KOI8-U",      "ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",
    "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",  "ISO-8859-8",  "ISO-8859-9",  "ISO-8859-10",
    "ISO-8859-11", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16", "SHIFT_JIS",
};

// One code page's entry of the generated table: its name, then its 256 characters, 8 a line.
void write_codepage(std::ostream& out, const char* name, const glyph13::codepage_characters& characters) {
  out << "    {\"" << name << "\", {";
  for (int code = 0; code < 256; ++code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(characters[code]));
    out << (code % 8 == 0 ? "\n        " : " ") << hex << (code < 255 ? "," : "");
  }
  out << "}},\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_codepages OUTPUT.cpp\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "// SPDX-License-Identifier: MIT\n// Made by make_codepages from the build machine's iconv; not to be edited.\n"
         "#include \"glyph13/codepage_tables.h\"\n\nnamespace glyph13 {\n\nnamespace {\n\nconst built_codepage tables[] = {\n";
  for (const char* name : page_codepages) {
    const auto characters = glyph13::iconv_characters(name);
    if (!characters) {
      std::cerr << "make_codepages: this machine's iconv does not know " << name << "\n";
      return 1;
    }
    write_codepage(out, name, *characters);
  }
  out << "};\n\n}  // namespace\n\nstd::span<const built_codepage> built_codepages() { return tables; }\n\n}  // namespace glyph13\n";
  out.close();
  if (!out) {
    std::cerr << "make_codepages: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
