// SPDX-License-Identifier: MIT
// The charsets of 8-bit machines, 8x8 glyphs of 8 bytes, top row first, bit 7 the leftmost pixel,
// in each machine's own code order: the C64's screen codes (its .64c files start with the two
// bytes of a load address), the Atari 8-bit's internal codes, the ZX Spectrum's 96 codes from 32,
// and the MSX's and Amstrad CPC's 256 codes. Each is read with a Unicode table of ours drawn up from
// the machine's published character set (PETSCII by screen code, ATASCII by internal code, the
// Spectrum's), so that a letter lands on the same letter in a font with a table, and is written by
// that table from a font that has one.
#include <algorithm>

#include "convert.h"

namespace glyph13 {

namespace {

// The C64's upper-case and graphics set by screen code 0-127; 128-255 are the same characters in
// reverse video. 0 where Unicode has no character of the set's.
constexpr char16_t c64_screen[128] = {
    u'@',   u'A',   u'B',   u'C',   u'D',   u'E',   u'F',   u'G',    // 00
    u'H',   u'I',   u'J',   u'K',   u'L',   u'M',   u'N',   u'O',
    u'P',   u'Q',   u'R',   u'S',   u'T',   u'U',   u'V',   u'W',    // 10
    u'X',   u'Y',   u'Z',   u'[',   0x00A3, u']',   0x2191, 0x2190,
    u' ',   u'!',   u'"',   u'#',   u'$',   u'%',   u'&',   u'\'',   // 20
    u'(',   u')',   u'*',   u'+',   u',',   u'-',   u'.',   u'/',
    u'0',   u'1',   u'2',   u'3',   u'4',   u'5',   u'6',   u'7',    // 30
    u'8',   u'9',   u':',   u';',   u'<',   u'=',   u'>',   u'?',
    0x2500, 0x2660, 0x2502, 0,      0,      0,      0,      0,       // 40
    0,      0x256E, 0x2570, 0x256F, 0,      0x2572, 0x2571, 0,
    0,      0x25CF, 0,      0x2665, 0,      0x256D, 0x2573, 0x25CB,  // 50
    0x2663, 0,      0x2666, 0x253C, 0,      0,      0x03C0, 0x25E5,
    0x00A0, 0x258C, 0x2584, 0x2594, 0x2581, 0x258F, 0x2592, 0x2595,  // 60
    0,      0x25E4, 0,      0x251C, 0x2597, 0x2514, 0x2510, 0x2582,
    0x250C, 0x2534, 0x252C, 0x2524, 0x258E, 0x258D, 0,      0,       // 70
    0,      0x2583, 0,      0x2596, 0x259D, 0x2518, 0x2598, 0x259A,
};

// The Atari's ATASCII characters 0-31 (its graphics) and 96-127; 32-95 are ASCII's.
constexpr char16_t atascii_low[32] = {
    0x2665, 0x251C, 0,      0x2518, 0x2524, 0x2510, 0x2571, 0x2572,  // 00
    0x25E2, 0x2597, 0x25E3, 0x259D, 0x2598, 0,      0x2582, 0x2596,
    0x2663, 0x250C, 0x2500, 0x253C, 0x25CF, 0x2584, 0x258E, 0x252C,  // 10
    0x2534, 0x258C, 0x2514, 0x241B, 0x2191, 0x2193, 0x2190, 0x2192,
};

// ATASCII's character at ATASCII code a (0-127).
char32_t atascii(int a) {
  if (a < 32) return atascii_low[a];
  if (a == 96) return 0x2666;
  if (a == 123) return 0x2660;
  if (a == 125) return 0x21B0;
  if (a == 126) return 0x25C0;
  if (a == 127) return 0x25B6;
  return static_cast<char32_t>(a);
}

// The ATASCII code of internal code i: internal 0-63 are ATASCII 32-95, 64-95 are 0-31, 96-127 stay.
int atascii_of_internal(int i) { return i < 64 ? i + 32 : i < 96 ? i - 64 : i; }

char32_t c64_character(int code) { return c64_screen[code % 128]; }
char32_t atari_character(int code) { return atascii(atascii_of_internal(code)); }

// The Spectrum's set is ASCII but for the up arrow at 0x5E, the pound at 0x60 and the copyright sign at 0x7F.
char32_t zx_character(int code) {
  if (code == 0x5E) return 0x2191;
  if (code == 0x60) return 0x00A3;
  if (code == 0x7F) return 0x00A9;
  return code >= 32 ? static_cast<char32_t>(code) : 0;
}

// The MSX's and the CPC's printable ASCII; their graphics above 127 and below 32 differ from model
// to model and get no entry.
char32_t ascii_character(int code) { return code >= 32 && code < 127 ? static_cast<char32_t>(code) : 0; }

struct machine {
  const char* name;
  const char* meaning;  // for --help and the documents
  int first, glyphs;    // the codes of the file's glyphs: first to first + glyphs - 1
  bool load_address;    // the file starts with two bytes of a load address, low first
  int reverse_from;     // codes from here are reverse video of those glyphs lower; 0: none
  char32_t (*character)(int code);
};

constexpr machine machines[] = {
    {"c64", "Commodore 64", 0, 256, true, 128, c64_character},
    {"atari", "Atari 8-bit", 0, 128, false, 0, atari_character},
    {"zx", "ZX Spectrum", 32, 96, false, 0, zx_character},
    {"msx", "MSX", 0, 256, false, 0, ascii_character},
    {"cpc", "Amstrad CPC", 0, 256, false, 0, ascii_character},
};

constexpr long default_load_address = 0x3000;
constexpr char load_address_property[] = "LOAD_ADDRESS";  // the one a charset was read with

// --load-address, else the one the font was read with, else $3000.
long load_address(const font_data& font, const options& opt) {
  if (opt.load_address) return *opt.load_address;
  for (const font_property& p : font.properties) {
    if (p.name != load_address_property) continue;
    if (const std::optional<long> a = parse_number(p.value, false); a && *a <= 0xFFFF) return *a;
  }
  return default_load_address;
}

bool names_64c(const std::string& name) {
  std::string ending = name.size() >= 4 ? name.substr(name.size() - 4) : name;
  std::transform(ending.begin(), ending.end(), ending.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return ending == ".64c";
}

// The machine --machine names, else the C64 for a .64c file; nullptr after failing.
const machine* machine_of(const options& opt, const std::string& file, report& r) {
  const std::string name = opt.machine.empty() && names_64c(file) ? "c64" : opt.machine;
  for (const machine& m : machines) {
    if (name == m.name) return &m;
  }
  std::string names;
  for (const machine& m : machines) names += std::string(names.empty() ? "" : ", ") + m.name;
  return fail(r, file + ": which machine's charset is it? (" + names + ")"), nullptr;
}

// The table of the machine, code by code, for the font's codes.
void set_machine_table(const machine& m, font_data& font) {
  font.has_unicode = true;
  font.unicode.assign(font.glyphs.size(), {});
  for (int code = m.first; code < m.first + m.glyphs; ++code) {
    if (const char32_t u = m.character(code)) font.unicode[code] = {unicode_text(1, u)};
  }
}

glyph inverted(glyph g) {
  for (int row = 0; row < glyph_rows; ++row) g[row] = static_cast<glyph_row>(~g[row] & 0xFF);
  return g;
}

// The glyph the machine's code gets: by the font's table when it has one (a reverse-video code
// from its character's glyph, inverted, unless the font's own code stands for it), else the font's
// glyph of that code, as for a code of the machine's that Unicode has no character for when the
// font's code stands for nothing either. missing counts the characters the table had no glyph for.
glyph machine_glyph(const font_data& font, const machine& m, long code, long& missing) {
  const char32_t u = m.character(static_cast<int>(code));
  const bool own = code < glyph_total(font) && (!font.has_unicode || (u == 0 && font.unicode[code].empty()));
  if (own) return font.glyphs[code];
  if (!font.has_unicode) return glyph{};
  const std::optional<long> k = u ? code_standing_for(font, code, u) : std::nullopt;
  if (!k) {
    missing += u != 0;
    return glyph{};
  }
  const bool reverse = m.reverse_from != 0 && code >= m.reverse_from && *k != code;
  return reverse ? inverted(font.glyphs[*k]) : font.glyphs[*k];
}

}  // namespace

bool is_machine(const std::string& name) {
  return std::any_of(std::begin(machines), std::end(machines), [&](const machine& m) { return name == m.name; });
}

std::vector<machine_choice> machine_choices() {
  std::vector<machine_choice> choices;
  for (const machine& m : machines) choices.push_back({m.name, m.meaning, m.load_address ? "64c" : "bin"});
  return choices;
}

std::vector<std::string> machine_names() {
  std::vector<std::string> names;
  for (const machine& m : machines) names.push_back(m.name);
  return names;
}

bool read_charset(const input& in, const options& opt, font_data& font, report& r) {
  const machine* m = machine_of(opt, in.name, r);
  if (m == nullptr) return false;
  const size_t head = m->load_address ? 2 : 0, size = head + static_cast<size_t>(m->glyphs) * glyph_rows;
  if (in.bytes.size() != size) {
    return fail(r, where(in) + ": " + std::to_string(in.bytes.size()) + " bytes; the " + m->meaning + "'s charset is " +
                       std::to_string(size) + (head ? " (a load address and 2048 bytes of glyphs)" : ""));
  }
  std::vector<glyph> glyphs;
  for (int k = 0; k < m->glyphs; ++k) glyphs.push_back(glyph_from_bytes(&in.bytes[head + k * glyph_rows], byte_run::row, bit_order::msb));
  font = font_data{};
  resize_font(font, m->first + m->glyphs);
  place_glyphs(glyphs, m->first, font);
  if (opt.table != codepage::none) set_machine_table(*m, font);
  if (m->load_address) font.properties.push_back({load_address_property, std::to_string(in.bytes[0] | in.bytes[1] << 8)});
  if (m->reverse_from != 0) {  // the reverse-video codes stand for the same characters as those below them
    font.properties.push_back({"REVERSE_VIDEO_CODES", std::to_string(m->reverse_from) + "-" + std::to_string(m->first + m->glyphs - 1)});
  }
  return true;
}

bool write_charset(const font_data& font, const options& opt, std::string& out, report& r) {
  const machine* m = machine_of(opt, out_name(opt), r);
  if (m == nullptr || !glyphs_fit(font, format::charset, opt, r)) return false;
  out.clear();
  if (m->load_address) {
    const long address = load_address(font, opt);
    out += static_cast<char>(address & 0xFF);
    out += static_cast<char>(address >> 8);
  }
  long missing = 0;
  for (long code = m->first; code < m->first + m->glyphs; ++code) {
    uint8_t bytes[glyph_rows];
    glyph_to_bytes(machine_glyph(font, *m, code, missing), byte_run::row, bit_order::msb, bytes);
    out.append(reinterpret_cast<const char*>(bytes), glyph_rows);
  }
  if (missing > 0) {
    note(r, out_name(opt) + ": " + count_of(missing, "character") + " of the " + m->meaning + "'s set " + has_have(missing) +
                " no glyph in " + in_name(opt) + " and " + (missing == 1 ? "is" : "are") + " left blank");
  }
  return true;
}

}  // namespace glyph13
