// SPDX-License-Identifier: MIT
// --probe: how a headerless blob could hold 8x8 glyphs. Every byte where glyph 0 could start is
// tried first by a cheap statistic (how the ink counts of its letters and digits go together with
// those of the default font drawn for glyph13), and the best few places, with their neighbours a
// byte or more either way, get the full score in each of the four byte layouts (rows or columns,
// either bit order): how closely the letters and digits look like the default font's, allowing a
// pixel's shift and a pixel's thickness, and whether the cell's edges fall where fonts keep them.
// A mirrored or transposed reading scores far lower, and so does one a byte off.
#include <algorithm>
#include <array>
#include <functional>
#include <bit>
#include <cmath>
#include <cstdio>

#include "console_font.h"
#include "convert.h"

namespace glyph13 {

namespace {

constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr char shown[] = "ARg4&";  // the glyphs drawn for each interpretation
constexpr long first_printable = 32, end_of_ascii = 128;  // the smallest font holds codes 32 to 127
constexpr double least_score = 60;  // below this nothing looks like a font

// A glyph as 64 bits: bit 8·row + column.
using board = uint64_t;

board board_of(const glyph& g) {
  board b = 0;
  for (int row = 0; row < glyph_rows; ++row) b |= static_cast<board>(g[row]) << (8 * row);
  return b;
}

constexpr board not_left = 0xFEFEFEFEFEFEFEFEull;   // every column but 0
constexpr board not_right = 0x7F7F7F7F7F7F7F7Full;  // every column but 7

board shifted(board b, int dx, int dy) {
  if (dx > 0) b = (b << 1) & not_left;
  if (dx < 0) b = (b >> 1) & not_right;
  return dy > 0 ? b << 8 : dy < 0 ? b >> 8 : b;
}

// A letter as drawn, and drawn bold (each pixel doubled to the right, as the VGA's fonts are),
// with the ink of each.
struct reference {
  board shapes[2];
  int inks[2];
};

std::vector<reference> reference_letters() {
  std::vector<reference> refs;
  for (const char* c = letters; *c != '\0'; ++c) {
    glyph g{};
    for (int row = 0; row < glyph_rows; ++row) g[row] = console_font[static_cast<uint8_t>(*c)][row];
    const board shape = board_of(g), bold = shape | shifted(shape, 1, 0);
    refs.push_back({{shape, bold}, {std::popcount(shape), std::popcount(bold)}});
  }
  return refs;
}

// The divisor of the correlation of glyphs of a and b pixels of ink: the root of the product of
// their ink and paper counts, for every pair of counts, worked out once.
using root_table = std::array<std::array<double, 65>, 65>;
const root_table& correlation_roots() {
  static const root_table roots = [] {
    root_table t{};
    for (int a = 0; a <= 64; ++a) {
      for (int b = 0; b <= 64; ++b) t[a][b] = std::sqrt(static_cast<double>(a) * (64 - a) * b * (64 - b));
    }
    return t;
  }();
  return roots;
}

// The correlation of the pixels of two glyphs with a_ink and b_ink pixels of ink: 1 when they are
// the same, 0 or less when they have no more in common than chance would give.
double correlation(board a, int a_ink, board b, int b_ink, const root_table& roots) {
  if (a_ink == 0 || a_ink == 64 || b_ink == 0 || b_ink == 64) return 0;
  const double a1 = a_ink, b1 = b_ink, both = std::popcount(a & b), neither = 64 - a1 - b1 + both;
  return (both * neither - (a1 - both) * (b1 - both)) / roots[a_ink][b_ink];
}

// A shift costs a little, so that of two readings that line up alike the one that needs none wins.
constexpr double shift_cost = 0.03;

// How alike a glyph is to a letter, drawn plain or bold, at the best shift of a pixel: 0 to 1.
double likeness(board candidate, const reference& ref) {
  const root_table& roots = correlation_roots();
  double best = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const double cost = shift_cost * (std::abs(dx) + std::abs(dy));
      const board moved = shifted(candidate, dx, dy);
      const int ink = std::popcount(moved);
      for (int k = 0; k < 2; ++k) {
        const double alike = correlation(moved, ink, ref.shapes[k], ref.inks[k], roots) - cost;
        if (best < alike) best = alike;
      }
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

board board_at(const input& in, long base, int code, reading how) {
  return cell_bits(in.bytes.data() + base + 8L * code, how.run, how.order);
}

// Where the cell's edges are, which a reading one byte off gets wrong and the likeness, allowing
// a pixel's shift, cannot tell: fonts leave the gap between glyphs in the right column, and draw
// the underscore along the bottom row, most of them across the whole cell. (The weights were
// chosen on the blobs of the probe's test; from 0.3 to 0.6 for the underscore all came out right.)
constexpr board right_column = 0x8080808080808080ull, bottom_row = 0xFF00000000000000ull;
constexpr double gap_weight = 0.5, underscore_weight = 0.4;

double share(board b, board part) {
  const int all = std::popcount(b);
  return all == 0 ? 0 : static_cast<double>(std::popcount(b & part)) / all;
}

double score(const input& in, long base, reading how, const std::vector<reference>& refs) {
  double sum = 0, right = 0;
  for (size_t i = 0; i < refs.size(); ++i) {
    const board b = board_at(in, base, static_cast<uint8_t>(letters[i]), how);
    sum += likeness(b, refs[i]);
    right += share(b, right_column);
  }
  const double n = static_cast<double>(refs.size());
  const board line = board_at(in, base, '_', how);
  const double underscore = share(line, bottom_row) * std::popcount(line & bottom_row) / glyph_rows;  // 1: a full line
  return 100 * (sum / n - gap_weight * right / n + underscore_weight * underscore);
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
  for (int row = 0; row < glyph_rows; ++row) {
    text += "   ";
    for (const char* s = shown; *s != '\0'; ++s) {
      const glyph g = glyph_from_bytes(in.bytes.data() + c.base + 8L * static_cast<uint8_t>(*s), c.how.run, c.how.order);
      text += "  " + glyph_row_text(g, row, glyph_rows, '#', '.');
    }
    text += "\n";
  }
  return text;
}

// ---- Finding the font: a cheap statistic at every place, the full score at the best few ----

// How alike the ink counts of the letters at base are to those of the reference letters: the
// correlation of the two profiles. Ink counts do not depend on the layout or the bit order, and
// sums of byte popcounts give each one at once, so every place of a large file can be tried.
struct ink_profile {
  std::vector<long> before;           // before[i]: ink in the bytes before byte i
  std::vector<double> reference;      // the reference letters' ink, less its mean
  double reference_norm = 0;
};

ink_profile profile_of(const input& in) {
  ink_profile p;
  p.before.assign(in.bytes.size() + 1, 0);
  for (size_t i = 0; i < in.bytes.size(); ++i) p.before[i + 1] = p.before[i] + std::popcount(in.bytes[i]);
  double mean = 0;
  for (const char* c = letters; *c != '\0'; ++c) {
    long ink = 0;
    for (int row = 0; row < glyph_rows; ++row) ink += std::popcount(console_font[static_cast<uint8_t>(*c)][row]);
    p.reference.push_back(static_cast<double>(ink));
    mean += static_cast<double>(ink);
  }
  mean /= static_cast<double>(p.reference.size());
  for (double& r : p.reference) r -= mean, p.reference_norm += r * r;
  p.reference_norm = std::sqrt(p.reference_norm);
  return p;
}

double profile_score(const ink_profile& p, long base) {
  double sum = 0, squares = 0, product = 0;
  for (size_t i = 0; i < p.reference.size(); ++i) {
    const long at = base + 8L * static_cast<uint8_t>(letters[i]);
    const double ink = static_cast<double>(p.before[at + 8] - p.before[at]);
    sum += ink, squares += ink * ink, product += ink * p.reference[i];
  }
  const double n = static_cast<double>(p.reference.size()), spread = squares - sum * sum / n;
  return spread <= 0 ? 0 : product / std::sqrt(spread) / p.reference_norm;
}

constexpr int places_kept = 3;  // the best places of the cheap statistic that get the full score

// The places where the cheap statistic is highest, each the best of its 16 bytes.
std::vector<long> likely_places(const input& in) {
  const long size = static_cast<long>(in.bytes.size());
  const ink_profile p = profile_of(in);
  std::vector<std::pair<double, long>> best;  // score, place; the best first
  for (long base = -8 * first_printable; base + 8 * end_of_ascii <= size; ++base) {
    const double s = profile_score(p, base);
    if (best.size() == places_kept && s <= best.back().first) continue;
    auto near = std::find_if(best.begin(), best.end(), [&](const auto& b) { return std::abs(b.second - base) < 16; });
    if (near != best.end()) {
      if (s <= near->first) continue;
      best.erase(near);
    } else if (best.size() == places_kept) {
      best.pop_back();
    }
    best.insert(std::upper_bound(best.begin(), best.end(), std::make_pair(s, base), std::greater<>()), {s, base});
  }
  std::vector<long> places;
  for (const auto& b : best) places.push_back(b.second);
  return places;
}

// The best reading and place for glyph 0 by the full score, around the likely places.
std::vector<candidate> best_candidates(const input& in, const std::vector<reference>& refs) {
  const long size = static_cast<long>(in.bytes.size());
  const std::vector<long> places = likely_places(in);
  std::vector<candidate> found;
  for (const reading& how : readings) {
    candidate best{how, 0, -1, 0, 0, 0};
    for (long place : places) {
      for (long base = place - 8; base <= place + 8; ++base) {
        if (base < -8 * first_printable || base + 8 * end_of_ascii > size) continue;
        const double s = score(in, base, how, refs);
        if (s > best.score) best.base = base, best.score = s;
      }
    }
    choose_count(best, size);
    found.push_back(best);
  }
  return found;
}

}  // namespace

bool looks_mirrored(const input& in) {
  if (in.bytes.size() < 8 * end_of_ascii) return false;
  const std::vector<reference> refs = reference_letters();
  const double as_ours = score(in, 0, {byte_run::row, bit_order::lsb}, refs);
  const double mirrored = score(in, 0, {byte_run::row, bit_order::msb}, refs);
  return mirrored >= least_score && mirrored > as_ours + least_score / 3;
}

bool probe(const input& in, std::string& text) {
  char line[160];
  if (in.bytes.size() < 8 * (end_of_ascii - first_printable)) {
    text = where(in) + ": " + std::to_string(in.bytes.size()) + " bytes are too few for the 96 glyphs of ASCII\n"
           "best: none\n";
    return false;
  }
  const std::vector<reference> refs = reference_letters();
  std::vector<candidate> found = best_candidates(in, refs);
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

}  // namespace glyph13
