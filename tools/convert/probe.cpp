// --probe: how a headerless blob could hold 8x8 glyphs. Each of the four byte layouts (rows or
// columns, either bit order) is tried at every place the code of glyph 0 could start, and scored by
// how closely its letters and digits look like those of the default font drawn for glyph13, allowing
// a pixel's shift and a pixel's thickness; a mirrored or transposed reading scores far lower.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "convert.h"

// The default font drawn for glyph13, which the platform layer carries as the console's font.
extern const uint8_t console_font[256][8];

namespace {

constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr char shown[] = "ARg4&";  // the glyphs drawn for each interpretation
constexpr long first_printable = 32, end_of_ascii = 128;  // the smallest font holds codes 32 to 127
constexpr double least_score = 60;  // below this nothing looks like a font

// A glyph as 64 bits: bit 8·row + column.
using board = uint64_t;

board board_of(const glyph& g) {
  board b = 0;
  for (int row = 0; row < cell_rows; ++row) b |= static_cast<board>(g[row]) << (8 * row);
  return b;
}

constexpr board not_left = 0xFEFEFEFEFEFEFEFEull;   // every column but 0
constexpr board not_right = 0x7F7F7F7F7F7F7F7Full;  // every column but 7

board shifted(board b, int dx, int dy) {
  if (dx > 0) b = (b << 1) & not_left;
  if (dx < 0) b = (b >> 1) & not_right;
  return dy > 0 ? b << 8 : dy < 0 ? b >> 8 : b;
}

// A letter as drawn, and drawn bold (each pixel doubled to the right, as the VGA's fonts are).
struct reference {
  board shapes[2];
};

std::vector<reference> reference_letters() {
  std::vector<reference> refs;
  for (const char* c = letters; *c != '\0'; ++c) {
    glyph g;
    for (int row = 0; row < cell_rows; ++row) g[row] = console_font[static_cast<uint8_t>(*c)][row];
    const board shape = board_of(g);
    refs.push_back({{shape, shape | shifted(shape, 1, 0)}});
  }
  return refs;
}

// The correlation of the pixels of two glyphs: 1 when they are the same, 0 or less when they have
// no more in common than chance would give.
double correlation(board a, board b) {
  const double a1 = std::popcount(a), a0 = 64 - a1, b1 = std::popcount(b), b0 = 64 - b1;
  if (a1 == 0 || a0 == 0 || b1 == 0 || b0 == 0) return 0;
  const double both = std::popcount(a & b), neither = std::popcount(~a & ~b);
  return (both * neither - (a1 - both) * (b1 - both)) / std::sqrt(a1 * a0 * b1 * b0);
}

// How alike a glyph is to a letter, drawn plain or bold, at the best shift of a pixel: 0 to 1.
double likeness(board candidate, const reference& ref) {
  double best = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      for (board shape : ref.shapes) best = std::max(best, correlation(shifted(candidate, dx, dy), shape));
    }
  }
  return best;
}

struct reading {
  byte_run run;
  bit_order order;
};

constexpr reading readings[] = {{byte_run::row, bit_order::msb}, {byte_run::row, bit_order::lsb},
                                {byte_run::column, bit_order::lsb}, {byte_run::column, bit_order::msb}};

glyph glyph_at(const input& in, long base, int code, reading how) {
  return glyph_from_bytes(in.bytes.data() + base + 8L * code, how.run, how.order);
}

double score(const input& in, long base, reading how, const std::vector<reference>& refs) {
  double sum = 0;
  for (size_t i = 0; i < refs.size(); ++i) {
    sum += likeness(board_of(glyph_at(in, base, static_cast<uint8_t>(letters[i]), how)), refs[i]);
  }
  return 100 * sum / static_cast<double>(refs.size());
}

struct candidate {
  reading how;
  long base;  // where glyph 0 would start; may lie before the file
  double score;
  long count, first, offset;
};

// The largest usual glyph count whose glyphs all lie in the file, with glyph 0 at base.
void choose_count(candidate& c, long size) {
  struct usual {
    long count, first;
  };
  static constexpr usual counts[] = {{512, 0}, {256, 0}, {128, 0}, {96, 32}};
  for (const usual& u : counts) {
    const long offset = c.base + 8 * u.first;
    if (offset >= 0 && offset + 8 * u.count <= size) {
      c.count = u.count, c.first = u.first, c.offset = offset;
      return;
    }
  }
  c.count = 0;
}

std::string options_text(const candidate& c) {
  std::string text = "--from raw";
  if (c.how.run == byte_run::column) text += " --layout column";
  text += c.how.order == bit_order::msb ? " --bit-order msb" : " --bit-order lsb";
  text += " --count " + std::to_string(c.count);
  if (c.first != (c.count == 96 ? 32 : 0)) text += " --first " + std::to_string(c.first);
  return text + " --offset " + std::to_string(c.offset);
}

std::string picture(const input& in, const candidate& c) {
  std::string text = "   ";
  for (const char* s = shown; *s != '\0'; ++s) text += std::string("    ") + *s + "     ";
  text += "\n";
  for (int row = 0; row < cell_rows; ++row) {
    text += "   ";
    for (const char* s = shown; *s != '\0'; ++s) {
      text += "  " + glyph_row_text(glyph_at(in, c.base, static_cast<uint8_t>(*s), c.how), row, '#', '.');
    }
    text += "\n";
  }
  return text;
}

// The best place for glyph 0 in one reading; files past 16 KiB are tried at every eighth byte.
candidate best_base(const input& in, reading how, const std::vector<reference>& refs) {
  const long size = static_cast<long>(in.bytes.size());
  const long step = 8;
  candidate best{how, 0, -1, 0, 0, 0};
  for (long base = -8 * first_printable; base + 8 * end_of_ascii <= size; ++base) {
    if (base % step != 0 && (size - base) % step != 0) continue;
    const double s = score(in, base, how, refs);
    if (s > best.score) best.base = base, best.score = s;
  }
  choose_count(best, size);
  return best;
}

}  // namespace

bool probe(const input& in, std::string& text) {
  char line[160];
  if (in.bytes.size() < 8 * (end_of_ascii - first_printable)) {
    text = where(in) + ": " + std::to_string(in.bytes.size()) + " bytes are too few for the 96 glyphs of ASCII\n"
           "best: none\n";
    return false;
  }
  const std::vector<reference> refs = reference_letters();
  std::vector<candidate> found;
  for (const reading& how : readings) found.push_back(best_base(in, how, refs));
  std::sort(found.begin(), found.end(), [](const candidate& a, const candidate& b) { return a.score > b.score; });
  text = where(in) + ": " + std::to_string(in.bytes.size()) + " bytes; as 8x8 glyphs they could be read as:\n";
  for (const candidate& c : found) {
    if (c.count == 0) continue;
    std::snprintf(line, sizeof line, "\n  score %3.0f%%: %s\n", c.score, options_text(c).c_str());
    text += line + picture(in, c);
  }
  const candidate& best = found.front();
  if (best.count == 0 || best.score < least_score) {
    std::snprintf(line, sizeof line, "\nbest: none (no reading scores %.0f%% or more)\n", least_score);
    text += line;
    return false;
  }
  text += "\nbest: " + options_text(best) + "\n";
  return true;
}
