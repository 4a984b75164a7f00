// Glyph bits in the orders other programs keep them, fitting glyphs of other heights into the
// 8-row cell, and the small text helpers the text formats share.
#include <bit>
#include <limits>
#include <cstdio>

#include "convert.h"

namespace glyph13 {

uint8_t reverse_bits(uint8_t byte) {
  uint8_t out = 0;
  for (int b = 0; b < 8; ++b) out |= static_cast<uint8_t>((byte >> b & 1) << (7 - b));
  return out;
}

bool pixel(const glyph& g, int row, int column) { return (g[row] >> column & 1) != 0; }

bool is_blank(const glyph& g) {
  for (uint8_t row : g) {
    if (row != 0) return false;
  }
  return true;
}

// In a row byte the msb order puts the leftmost pixel in bit 7; in a column byte it puts the top
// pixel in bit 7. The lsb orders put them in bit 0. The eight bytes are read as one 64-bit word,
// byte i in bits 8i to 8i + 7, and turned with a few masked shifts: the probe reads every glyph
// of a file many times over.
glyph glyph_from_bytes(const uint8_t* bytes, byte_run run, bit_order order) {
  uint64_t w = 0;
  for (int i = 0; i < glyph_rows; ++i) w |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  if (order == bit_order::msb) {  // each byte mirrored
    w = (w >> 1 & 0x5555555555555555ull) | (w & 0x5555555555555555ull) << 1;
    w = (w >> 2 & 0x3333333333333333ull) | (w & 0x3333333333333333ull) << 2;
    w = (w >> 4 & 0x0F0F0F0F0F0F0F0Full) | (w & 0x0F0F0F0F0F0F0F0Full) << 4;
  }
  if (run == byte_run::column) {  // bit 8i + j to bit 8j + i: the 8x8 bits turned about their diagonal
    uint64_t t = 0x0F0F0F0F00000000ull & (w ^ w << 28);
    w ^= t ^ t >> 28;
    t = 0x3333000033330000ull & (w ^ w << 14);
    w ^= t ^ t >> 14;
    t = 0x5500550055005500ull & (w ^ w << 7);
    w ^= t ^ t >> 7;
  }
  glyph g;
  for (int row = 0; row < glyph_rows; ++row) g[row] = static_cast<uint8_t>(w >> (8 * row));
  return g;
}

void glyph_to_bytes(const glyph& g, byte_run run, bit_order order, uint8_t* bytes) {
  for (int i = 0; i < glyph_rows; ++i) {
    uint8_t byte = 0;
    if (run == byte_run::row) {
      byte = g[i];
    } else {
      for (int row = 0; row < glyph_rows; ++row) byte |= static_cast<uint8_t>((g[row] >> i & 1) << row);
    }
    bytes[i] = order == bit_order::msb ? reverse_bits(byte) : byte;
  }
}

std::string glyph_row_text(const glyph& g, int row, char ink, char paper) {
  std::string text(glyph_rows, paper);
  for (int c = 0; c < glyph_rows; ++c) {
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

namespace {

// The first of the 8 rows that hold the most ink over all glyphs; the upper one of equals.
long densest_cut(const std::vector<uint8_t>& rows, long height, long glyphs) {
  std::vector<long> ink(height, 0);
  for (long k = 0; k < glyphs; ++k) {
    for (long row = 0; row < height; ++row) ink[row] += std::popcount(rows[k * height + row]);
  }
  long best = 0, best_ink = -1;
  for (long cut = 0; cut + glyph_rows <= height; ++cut) {
    long sum = 0;
    for (long row = cut; row < cut + glyph_rows; ++row) sum += ink[row];
    if (sum > best_ink) best = cut, best_ink = sum;
  }
  return best;
}

bool choose_cut(const std::vector<uint8_t>& rows, long width, long height, long glyphs, const options& opt,
                const std::string& place, long& cut, report& r) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (!opt.rows) {
    return fail(r, place + ": the glyphs are " + size + "; glyph13 holds 8 rows: pass --rows 8 to keep 8 of them"
                           " (--cut N keeps rows N to N+7)");
  }
  if (opt.cut && *opt.cut > height - glyph_rows) {
    return fail(r, place + ": --cut " + std::to_string(*opt.cut) + " is past the last cut of " + size +
                       " glyphs (" + std::to_string(height - glyph_rows) + ")");
  }
  cut = opt.cut ? *opt.cut : densest_cut(rows, height, glyphs);
  note(r, place + ": kept rows " + std::to_string(cut) + " to " + std::to_string(cut + 7) + " of the " + size +
              " glyphs; the ink in the other rows is dropped");
  return true;
}

}  // namespace

bool fit_rows(const std::vector<uint8_t>& rows, long width, long height, long glyphs, const options& opt,
              const std::string& place, std::vector<glyph>& out, report& r) {
  long cut = 0;
  if (height > glyph_rows && !choose_cut(rows, width, height, glyphs, opt, place, cut, r)) return false;
  out.assign(glyphs, glyph{});
  const long kept = std::min<long>(height, glyph_rows);
  for (long k = 0; k < glyphs; ++k) {
    for (long row = 0; row < kept; ++row) out[k][row] = rows[k * height + cut + row];
  }
  return true;
}

void place_glyphs(const std::vector<glyph>& glyphs, long first, const std::string& place, font_data& font,
                  report& r) {
  long dropped_ink = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const long code = first + static_cast<long>(i);
    if (code < glyph_count) {
      font.glyphs[code] = glyphs[i];
    } else if (!is_blank(glyphs[i])) {
      ++dropped_ink;
    }
  }
  if (dropped_ink > 0) {
    note(r, place + ": " + count_of(dropped_ink, "glyph") + " with ink " + (dropped_ink == 1 ? "falls" : "fall") +
                " past code 255 and " + is_are(dropped_ink) + " dropped");
  }
}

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
  if (u < least[length] || u > 0x10FFFF) return false;
  at += length;
  return true;
}

std::vector<std::string> text_lines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  std::string line;
  size_t i = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  for (; i < bytes.size(); ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c == '\n' || c == '\r') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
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
      at = start + 1;
    }
  }
  return text;
}

std::optional<long> parse_number(const std::string& s, bool c_octal) {
  int base = 10;
  size_t start = 0;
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
    if (value > (1LL << 40)) return std::nullopt;
  }
  if (value > std::numeric_limits<long>::max()) return std::nullopt;
  return static_cast<long>(value);
}

}  // namespace glyph13
