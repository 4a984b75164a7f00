// SPDX-License-Identifier: MIT
// Code pages beyond 437, as the C library's iconv knows them: each code's Unicode character,
// built by converting the single byte (codepage_tables.h), so that no table of them is typed here. The
// IBM PC's code pages (three digits: 850, 852, 866 ...) keep code page 437's pictures at 1-31 and
// 127, as DOS draws them; control codes and bytes a code page leaves undefined get no character.
#include <algorithm>
#include <cctype>
#include <map>

#include "codepage_tables.h"
#include "convert.h"

namespace glyph13 {

namespace {

bool all_digits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Three digits, alone or after CP or IBM: one of the PC's DOS code pages.
bool is_ibm_page(const std::string& name) {
  const std::string n = upper(name);
  const std::string digits = n.rfind("CP", 0) == 0 ? n.substr(2) : n.rfind("IBM", 0) == 0 ? n.substr(3) : n;
  return all_digits(digits) && digits.size() == 3;
}

std::optional<codepage_characters> built_table(const std::string& name) {
  std::optional<codepage_characters> table = codepage_table(iconv_name(name));
  if (table && is_ibm_page(name)) {
    for (int code = 1; code < 32; ++code) (*table)[code] = cp437_unicode(code);
    (*table)[127] = cp437_unicode(127);
  }
  return table;
}

// The table of a code page, built once a run.
const codepage_characters* table_of(const std::string& name) {
  static std::map<std::string, std::optional<codepage_characters>> built;
  auto found = built.find(name);
  if (found == built.end()) found = built.emplace(name, built_table(name)).first;
  return found->second ? &*found->second : nullptr;
}

void set_table(font_data& font, const codepage_characters& table) {
  font.has_unicode = true;
  font.unicode.assign(font.glyphs.size(), {});
  for (int code = 0; code < glyph_count && code < glyph_total(font); ++code) {
    if (table[code] != 0) font.unicode[code] = {unicode_text(1, table[code])};
  }
}

}  // namespace

std::optional<long> code_standing_for(const font_data& font, long code, char32_t u) {
  const unicode_text wanted(1, u);
  auto stands_for = [&](long k) {
    return std::find(font.unicode[k].begin(), font.unicode[k].end(), wanted) != font.unicode[k].end();
  };
  if (code < glyph_total(font) && stands_for(code)) return code;
  for (long k = 0; k < glyph_total(font); ++k) {
    if (stands_for(k)) return k;
  }
  return std::nullopt;
}

std::string iconv_name(const std::string& name) { return all_digits(name) ? "CP" + name : name; }

bool knows_codepage(const std::string& name) { return table_of(name) != nullptr; }

std::optional<int> codepage_code(const std::string& name, char32_t u) {
  const codepage_characters* table = table_of(name);
  if (table == nullptr || u == 0) return std::nullopt;
  const auto at = std::find(table->begin(), table->end(), u);
  return at == table->end() ? std::nullopt : std::optional<int>(static_cast<int>(at - table->begin()));
}

void apply_codepage(font_data& font, const options& opt, report& r) {
  const codepage_characters* table = table_of(opt.codepage_name);
  if (table == nullptr) return;
  const std::string iconv = iconv_name(opt.codepage_name);
  const std::string page = "code page " + opt.codepage_name + (iconv != opt.codepage_name ? " (iconv's " + iconv + ")" : "");
  if (!font.has_unicode) {
    if (glyph_total(font) < glyph_count) resize_font(font, glyph_count);
    set_table(font, *table);
    note(r, out_name(opt) + ": the Unicode table is that of " + page);
    return;
  }
  font_data arranged = font;
  arranged.glyphs.assign(glyph_count, glyph{});
  long missing = 0;
  for (int code = 0; code < glyph_count; ++code) {
    const std::optional<long> k = (*table)[code] ? code_standing_for(font, code, (*table)[code]) : std::nullopt;
    if (k) arranged.glyphs[code] = font.glyphs[*k];
    missing += (*table)[code] != 0 && !k;
  }
  set_table(arranged, *table);
  font = arranged;
  note(r, out_name(opt) + ": the glyphs are in the order of " + page +
              (missing ? "; " + count_of(missing, "character") + " of it " + has_have(missing) + " no glyph in " +
                             in_name(opt) + " and " + is_are(missing) + " left blank"
                       : ""));
}

}  // namespace glyph13
