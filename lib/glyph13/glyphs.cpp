// SPDX-License-Identifier: MIT
// The font model's own operations, glyph bits in the orders other programs keep them, fitting a
// font to what a format holds, and the small text helpers the text formats share.
#include <algorithm>
#include <bit>
#include <limits>
#include <cstdio>

#include "convert.h"

namespace glyph13 {

// Works on a font held as two lists side by side, glyphs and Unicode texts, both indexed by code.
// Bit c of a glyph row is the pixel in column c, the leftmost in bit 0; bytes in other orders are
// turned into that on the way in and back on the way out. glyph_at and place_glyphs grow the font
// through resize_font, which keeps the lists equally long. glyphs_fit judges the height it finds,
// so a cut by keep_rows has to come before it. The text helpers keep no state.
uint8_t reverse_bits(uint8_t byte) {
  uint8_t out = 0;
  for (int b = 0; b < 8; ++b) out |= static_cast<uint8_t>((byte >> b & 1) << (7 - b));
  return out;
}

// ---- The font ----

long glyph_total(const font_data& font) { return static_cast<long>(font.glyphs.size()); }

// Both lists must change together, or a code valid in one would run past the other. New codes get
// a blank glyph and no Unicode text; a smaller count drops the last ones.
void resize_font(font_data& font, long glyphs) {
  font.glyphs.resize(glyphs, glyph{});
  font.unicode.resize(glyphs);
}

// Code 300 in a font of 256 glyphs grows it to 301, the new ones blank. Growing may move the
// glyphs, so a reference from an earlier call must not be used after it. The code must not be
// negative.
glyph& glyph_at(font_data& font, long code) {
  if (code >= glyph_total(font)) resize_font(font, code + 1);
  return font.glyphs[code];
}

std::string size_text(const font_data& font) { return std::to_string(font.width) + "x" + std::to_string(font.height); }

void classic_bytes(const font_data& font, uint8_t* bytes) {
  for (int k = 0; k < glyph_count; ++k) {
    for (int row = 0; row < glyph_rows; ++row) {
      const glyph_row bits = k < glyph_total(font) ? font.glyphs[k][row] : 0;
      bytes[glyph_rows * k + row] = static_cast<uint8_t>(bits & 0xFF);
    }
  }
}

// The font grows to glyph_count but never shrinks, so later glyphs stay. Rows are replaced whole,
// which clears columns from 8 on; rows below the first 8, the width and the height are left alone.
void put_classic_bytes(const uint8_t* bytes, font_data& font) {
  if (glyph_total(font) < glyph_count) resize_font(font, glyph_count);
  for (int k = 0; k < glyph_count; ++k) {
    for (int row = 0; row < glyph_rows; ++row) font.glyphs[k][row] = bytes[glyph_rows * k + row];
  }
}

font_data classic_font(const uint8_t* bytes) {
  font_data font;
  put_classic_bytes(bytes, font);
  return font;
}

// ---- Glyph bits ----

bool pixel(const glyph& g, int row, int column) { return (g[row] >> column & 1) != 0; }

bool is_blank(const glyph& g) {
  for (glyph_row row : g) {
    if (row != 0) return false;
  }
  return true;
}

// In a row byte the msb order puts the leftmost pixel in bit 7; in a column byte it puts the top
// pixel in bit 7. The lsb orders put them in bit 0. The eight bytes are read as one 64-bit word,
// byte i in bits 8i to 8i + 7, and turned with a few masked shifts: the probe reads every glyph
// of a file many times over.
uint64_t cell_bits(const uint8_t* bytes, byte_run run, bit_order order) {
  uint64_t w = 0;
  for (int i = 0; i < glyph_rows; ++i) w |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  // Neighbouring bits are swapped, then pairs, then halves, in all eight bytes at once: hex 01
  // becomes 02, then 08, then 80.
  if (order == bit_order::msb) {  // each byte mirrored
    w = (w >> 1 & 0x5555555555555555ull) | (w & 0x5555555555555555ull) << 1;
    w = (w >> 2 & 0x3333333333333333ull) | (w & 0x3333333333333333ull) << 2;
    w = (w >> 4 & 0x0F0F0F0F0F0F0F0Full) | (w & 0x0F0F0F0F0F0F0F0Full) << 4;
  }
  // This has to follow the mirroring, which brings a column's top pixel to bit 0. The other way
  // round, an msb glyph would come out upside down and reversed left to right.
  if (run == byte_run::column) {  // bit 8i + j to bit 8j + i: the 8x8 bits turned about their diagonal
    // t holds the bits in which two blocks differ, and xoring it into both places exchanges them:
    // 4x4 blocks first, then 2x2, then single bits. Bit 5 goes to 33, stays there in the second
    // step and ends at 40, which is bit 0 of byte 5.
    uint64_t t = 0x0F0F0F0F00000000ull & (w ^ w << 28);
    w ^= t ^ t >> 28;
    t = 0x3333000033330000ull & (w ^ w << 14);
    w ^= t ^ t >> 14;
    t = 0x5500550055005500ull & (w ^ w << 7);
    w ^= t ^ t >> 7;
  }
  return w;
}

glyph glyph_from_bytes(const uint8_t* bytes, byte_run run, bit_order order) {
  const uint64_t w = cell_bits(bytes, run, order);
  glyph g{};
  for (int row = 0; row < glyph_rows; ++row) g[row] = static_cast<uint8_t>(w >> (8 * row));
  return g;
}

void glyph_to_bytes(const glyph& g, byte_run run, bit_order order, uint8_t* bytes) {
  for (int i = 0; i < glyph_rows; ++i) {
    uint8_t byte = 0;
    if (run == byte_run::row) {
      byte = static_cast<uint8_t>(g[i]);
    } else {
      for (int row = 0; row < glyph_rows; ++row) byte |= static_cast<uint8_t>((g[row] >> i & 1) << row);
    }
    // Both branches build the byte lsb first, so one mirroring serves either run: a lone top
    // pixel, hex 01, becomes 80.
    bytes[i] = order == bit_order::msb ? reverse_bits(byte) : byte;
  }
}

int row_bytes(int width) { return (width + 7) / 8; }

// Byte i holds pixels 8i to 8i + 7; the pixels past the width are left out.
glyph_row row_from_bytes(const uint8_t* bytes, int width, bit_order order) {
  // With width 12 and msb order, hex 80 1F turns into 01 and F8, joined as F801; the mask FFF
  // leaves 801, pixels 0 and 11.
  glyph_row row = 0;
  for (int i = 0; i < row_bytes(width); ++i) {
    row |= static_cast<glyph_row>((order == bit_order::msb ? reverse_bits(bytes[i]) : bytes[i]) << (8 * i));
  }
  // The shift needs a width below 32.
  return static_cast<glyph_row>(row & ((1u << width) - 1));
}

// The row is not masked here: bits past the width that fall in the last byte are written too, so
// the padding is zero only if the row has none there.
void row_to_bytes(glyph_row row, int width, bit_order order, uint8_t* bytes) {
  for (int i = 0; i < row_bytes(width); ++i) {
    const uint8_t byte = static_cast<uint8_t>(row >> (8 * i));
    bytes[i] = order == bit_order::msb ? reverse_bits(byte) : byte;
  }
}

std::string glyph_row_text(const glyph& g, int row, int width, char ink, char paper) {
  std::string text(width, paper);
  for (int c = 0; c < width; ++c) {
    if (pixel(g, row, c)) text[c] = ink;
  }
  return text;
}

std::string code_text(int code) {
  char text[16];
  if (code > 32 && code < 127) {
    std::snprintf(text, sizeof text, "0x%02X '%c'", code, code);
  } else {
    std::snprintf(text, sizeof text, "0x%02X", code);
  }
  return text;
}

int font_descent(int height) { return height / glyph_rows; }

// ---- Fitting ----

namespace {

// The first of the 8 rows that hold the most ink; the upper one of equals.
long densest_cut(const std::vector<long>& ink, long height) {
  // Ten rows with ink 0 0 5 5 5 5 5 5 5 5 sum to 30, 35 and 40 for cuts 0, 1 and 2, so 2 is taken.
  // Without ink it is 0.
  long best = 0, best_ink = -1;
  for (long cut = 0; cut + glyph_rows <= height; ++cut) {
    long sum = 0;
    for (long row = cut; row < cut + glyph_rows; ++row) sum += ink[row];
    if (sum > best_ink) best = cut, best_ink = sum;
  }
  return best;
}

// Glyphs past the count a format holds, with ink, are dropped; noted.
void note_dropped(const font_data& font, long kept, const options& opt, report& r) {
  long dropped_ink = 0;
  // Blank glyphs past the limit are not counted, and the font itself is not changed here.
  for (long k = kept; k < glyph_total(font); ++k) dropped_ink += !is_blank(font.glyphs[k]);
  if (dropped_ink > 0) {
    note(r, in_name(opt) + ": " + count_of(dropped_ink, "glyph") + " with ink " + (dropped_ink == 1 ? "falls" : "fall") +
                " past code " + std::to_string(kept - 1) + " and " + is_are(dropped_ink) + " dropped");
  }
}

// A refusal of what the format cannot hold, naming the output, with what would make it fit.
bool refuse(const options& opt, const std::string& text, fit_hint hint, report& r) {
  r.hint = hint;
  return fail(r, out_name(opt) + ": " + text);
}

}  // namespace

bool choose_cut(const std::vector<long>& ink, long height, const std::string& size, const options& opt,
                const std::string& place, long& cut, report& r) {
  // The last cut still leaves 8 rows from its start: with 16 rows it is 8, and --cut 9 is refused.
  if (opt.cut && *opt.cut > height - glyph_rows) {
    return fail(r, place + ": --cut " + std::to_string(*opt.cut) + " is past the last cut of " + size +
                       " glyphs (" + std::to_string(height - glyph_rows) + ")");
  }
  cut = opt.cut ? *opt.cut : densest_cut(ink, height);
  note(r, place + ": kept rows " + std::to_string(cut) + " to " + std::to_string(cut + 7) + " of the " + size +
              " glyphs; the ink in the other rows is dropped");
  return true;
}

bool keep_rows(font_data& font, const options& opt, report& r) {
  if (!opt.rows || font.height <= glyph_rows) return true;
  std::vector<long> ink(font.height, 0);
  for (const glyph& g : font.glyphs) {
    for (int row = 0; row < font.height; ++row) ink[row] += std::popcount(g[row]);
  }
  long cut;
  if (!choose_cut(ink, font.height, size_text(font), opt, in_name(opt), cut, r)) return false;
  for (glyph& g : font.glyphs) {
    // kept starts blank, so nothing of the old rows from 8 on survives. With cut 4, rows 4 to 11
    // become 0 to 7.
    glyph kept{};
    std::copy(g.begin() + cut, g.begin() + cut + glyph_rows, kept.begin());
    g = kept;
  }
  // Set last, because the ink count and the note need the old height.
  font.height = glyph_rows;
  return true;
}

bool glyphs_fit(const font_data& font, format f, const options& opt, report& r) {
  const format_entry& e = entry_of(f);
  // psf is judged as PSF1 unless --psf2 is given, which narrows the width to 8 and makes too many
  // glyphs a refusal instead of a note.
  const bool psf1 = e.psf1 && !opt.psf2;
  const std::string size = size_text(font), holder = psf1 ? "PSF1" : e.name;
  const int max_width = psf1 ? glyph_rows : e.max_width;
  if (font.height > e.max_height) {
    return refuse(opt, "the glyphs are " + size + "; " + holder + " holds " + std::to_string(e.max_height) + " rows",
                  fit_hint::rows, r);
  }
  if (font.width > max_width) {
    return refuse(opt, "the glyphs are " + size + "; " + holder + " holds " + std::to_string(max_width) + " pixels a row",
                  psf1 ? fit_hint::psf2 : fit_hint::none, r);
  }
  if (psf1 && glyph_total(font) > max_edit_glyphs) {
    return refuse(opt, "the font has " + std::to_string(glyph_total(font)) + " glyphs; PSF1 holds 512", fit_hint::psf2, r);
  }
  note_dropped(font, e.max_glyphs, opt, r);
  // PSF1 pads the width alone, a fixed format the height too: 6x16 glyphs stand in 8x16 cells in
  // PSF1, 5x7 ones in 8x8 cells in fnt.
  const bool narrow = font.width < max_width && (e.fixed || psf1), low = font.height < glyph_rows && e.fixed;
  if (narrow || low) {
    note(r, out_name(opt) + ": the " + size + " glyphs stand at the top left of " + std::to_string(max_width) + "x" +
                std::to_string(e.fixed ? glyph_rows : font.height) + " cells");
  }
  return true;
}

void place_glyphs(const std::vector<glyph>& glyphs, long first, font_data& font) {
  const long end = first + static_cast<long>(glyphs.size());
  if (end > glyph_total(font)) resize_font(font, end);
  std::copy(glyphs.begin(), glyphs.end(), font.glyphs.begin() + first);
}

void put_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | u >> 6);
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | u >> 12);
    out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | u >> 18);
    out += static_cast<char>(0x80 | (u >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (u >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// at must be below size, as the lead byte is read untested. It moves on only when true is
// returned; on false u may hold a partial value.
bool take_utf8(const uint8_t* bytes, size_t size, size_t& at, char32_t& u) {
  const uint8_t lead = bytes[at];
  const int length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || at + length > size) return false;
  u = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((bytes[at + i] & 0xC0) != 0x80) return false;
    u = u << 6 | (bytes[at + i] & 0x3F);
  }
  static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};  // shorter forms are not UTF-8
  // Hex C0 AF would decode to 2F, below the 80 where two-byte forms begin, and is refused.
  if (u < least[length] || u > 0x10FFFF) return false;
  at += length;
  return true;
}

bool has_bom(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

std::vector<std::string> text_lines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = has_bom(bytes) ? 3 : 0; i < bytes.size(); ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // A last line without an end is kept, while a final line end adds no empty line after it.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string trim(const std::string& s) {
  const size_t start = s.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  return s.substr(start, s.find_last_not_of(" \t") - start + 1);
}

std::string shown(const std::string& s) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(s.data());
  std::string text;
  for (size_t at = 0; at < s.size();) {
    const size_t start = at;
    char32_t u;
    if (take_utf8(bytes, s.size(), at, u) && u >= 0x20 && u != 0x7F) {
      text.append(s, start, at - start);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", bytes[start]);
      text += escape;
      // Only one byte is given up, so reading starts afresh right after a bad one: hex 61 09 FF 62
      // is shown as a\x09\xFFb.
      at = start + 1;
    }
  }
  return text;
}

std::optional<long> parse_number(const std::string& s, bool c_octal) {
  int base = 10;
  size_t start = 0;
  // A prefix counts only with something after it; "0x" alone fails at its x. "010" is 10, or 8
  // with c_octal, and "0" is 0 either way.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) base = 16, start = 2;
  else if (s.size() > 2 && s[0] == '0' && (s[1] == 'o' || s[1] == 'O')) base = 8, start = 2;
  else if (s.size() > 2 && s[0] == '0' && (s[1] == 'b' || s[1] == 'B')) base = 2, start = 2;
  else if (c_octal && s.size() > 1 && s[0] == '0') base = 8, start = 1;
  if (start >= s.size()) return std::nullopt;
  long long value = 0;  // 64 bits also where long has 32 (the web page's build)
  for (size_t i = start; i < s.size(); ++i) {
    const char c = s[i];
    const int digit = c >= '0' && c <= '9' ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : 99;
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // Tested at each digit, so value is at most 2^40 before the next step and multiplying by 16
    // cannot overflow.
    if (value > (1LL << 40)) return std::nullopt;
  }
  // Matters where long has 32 bits: 3000000000 passes the test above and is refused here.
  if (value > std::numeric_limits<long>::max()) return std::nullopt;
  return static_cast<long>(value);
}

}  // namespace glyph13
