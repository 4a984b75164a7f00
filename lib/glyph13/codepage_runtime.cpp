// SPDX-License-Identifier: MIT
// The desktop's code pages: whatever the C library's iconv knows, asked at run time.
#include "codepage_tables.h"

namespace glyph13 {

std::optional<codepage_characters> codepage_table(const std::string& iconv_name) { return iconv_characters(iconv_name); }

}  // namespace glyph13
