// SPDX-License-Identifier: MIT
// The page's code pages: the fixed list built by the build machine's iconv. A name is taken in
// any case and with or without its dashes and underscores (iso8859-5, ISO_8859-5), and IBM866 is
// CP866, as iconv takes them.
#include <algorithm>
#include <cctype>

#include "codepage_tables.h"

namespace glyph13 {

namespace {

// The name in capitals without its punctuation, IBM's numbers as CP's.
std::string plain_name(const std::string& name) {
  std::string plain;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) plain += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return plain.rfind("IBM", 0) == 0 ? "CP" + plain.substr(3) : plain;
}

}  // namespace

std::optional<codepage_characters> codepage_table(const std::string& iconv_name) {
  const std::string wanted = plain_name(iconv_name);
  const auto pages = built_codepages();
  const auto found = std::find_if(pages.begin(), pages.end(), [&](const built_codepage& p) { return plain_name(p.iconv_name) == wanted; });
  return found == pages.end() ? std::nullopt : std::optional<codepage_characters>(found->characters);
}

}  // namespace glyph13
