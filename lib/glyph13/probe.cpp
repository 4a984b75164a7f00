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

// How alike a glyph is to a letter, drawn plain or bold, at the best shift of a pixel (each pixel
// of shift costing cost): 0 to 1.
double likeness(board candidate, const reference& ref, double cost_of_shift = shift_cost) {
  const root_table& roots = correlation_roots();
  double best = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const double cost = cost_of_shift * (std::abs(dx) + std::abs(dy));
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

// ---- Recognising the letters ----

// The share of the letters and digits at base, read as how, that are more like their own letter of
// the default font than like any other (drawn plain or bold, at the best shift of a pixel): 0 to 1.
// A mirrored reading keeps only the symmetric letters, a transposed one hardly any, and glyph 0
// put at the wrong code none.
double recognised(const input& in, long base, reading how, const std::vector<reference>& refs) {
  long known = 0;
  for (size_t i = 0; i < refs.size(); ++i) {
    const board b = board_at(in, base, static_cast<uint8_t>(letters[i]), how);
    const double own = likeness(b, refs[i]);
    if (own <= 0) continue;
    bool best = true;
    for (size_t j = 0; j < refs.size() && best; ++j) best = j == i || likeness(b, refs[j]) < own;
    known += best ? 1 : 0;
  }
  return static_cast<double>(known) / static_cast<double>(refs.size());
}

// ---- Where a glyph starts: the cut between cells ----

// The pixels of line b that touch a pixel of line a before it (the line below a row, or the column
// right of a column): the same in every layout and bit order.
int touching(uint8_t a, uint8_t b) {
  const unsigned near = a | ((a << 1) & 0xFFu) | (a >> 1);
  return std::popcount(static_cast<unsigned>(b) & near);
}

// The touching pixels across each of the eight places between lines of the cells of codes from to
// to - 1 at base: place 0 is between one cell and the next, place k between line k - 1 and line k
// of a cell. A glyph's strokes run on from line to line; neighbouring glyphs touch only by chance.
std::array<long, glyph_rows> touches(const input& in, long base, long from, long to) {
  std::array<long, glyph_rows> t{};
  for (long code = from; code < to; ++code) {
    const uint8_t* cell = in.bytes.data() + base + 8 * code;
    for (int k = 1; k < glyph_rows; ++k) t[k] += touching(cell[k - 1], cell[k]);
    if (code > from) t[0] += touching(cell[-1], cell[0]);
  }
  return t;
}

// How much less the cells at base touch across their cut than inside: 1 when the cut is no
// different from the lines inside, 0 when nothing touches across it.
double cut_share(const std::array<long, glyph_rows>& t) {
  long inside = 0;
  for (int k = 1; k < glyph_rows; ++k) inside += t[k];
  return inside == 0 ? 1 : static_cast<double>(t[0]) * (glyph_rows - 1) / static_cast<double>(inside);
}

// The places where glyph 0 could start, within 4 bytes of place, whose cut touches about as little
// as the least (at most twice as much, and a few glyphs' chance touches): the one that touches
// least first.
constexpr long chance_touches = 8, blank_touches = 2;

std::vector<long> near_cuts(const input& in, long place) {
  const std::array<long, glyph_rows> t = touches(in, place, first_printable, end_of_ascii);
  std::array<int, glyph_rows> order{};
  for (int k = 0; k < glyph_rows; ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return t[a] < t[b]; });
  std::vector<long> bases;
  for (int k : order) {
    if (t[k] <= 2 * t[order[0]] + chance_touches) bases.push_back(place + (k > glyph_rows / 2 ? k - glyph_rows : k));
  }
  return bases;
}

// How whole the letters at base, read as how, are: the sum of their likeness to the default
// font's at any shift of a pixel, a shift costing nothing. A cut a line off puts a line of each
// glyph into its neighbour's cell, which the likeness loses; a line blank in every glyph loses
// nothing, so that cuts either side of it stay alike.
double wholeness(const input& in, long base, reading how, const std::vector<reference>& refs) {
  double sum = 0;
  for (size_t i = 0; i < refs.size(); ++i) sum += likeness(board_at(in, base, static_cast<uint8_t>(letters[i]), how), refs[i], 0);
  return sum;
}

// Whether the two cuts that touch least both touch next to nothing: a line blank in nearly every
// glyph, either side of which the cut could lie.
bool blank_either_side(const input& in, long place) {
  std::array<long, glyph_rows> t = touches(in, place, first_printable, end_of_ascii);
  std::partial_sort(t.begin(), t.begin() + 2, t.end());
  return t[1] <= blank_touches;
}

// Of the cuts that touch about as little, the wholest must be wholer than the next by this much.
constexpr double sure_wholeness = 0.5;

// ---- How many glyphs: the codes the data holds as glyphs ----

// The ink of each line of the cells of codes from to to - 1 at base.
std::array<long, glyph_rows> line_ink(const input& in, long base, long from, long to) {
  std::array<long, glyph_rows> ink{};
  for (long code = from; code < to; ++code) {
    for (int k = 0; k < glyph_rows; ++k) ink[k] += std::popcount(in.bytes[base + 8 * code + k]);
  }
  return ink;
}

// How alike two spreads over the lines of a cell are (from line first on): the share they have in
// common, 0 to 1.
double overlap(const std::array<long, glyph_rows>& a, const std::array<long, glyph_rows>& b, int first) {
  double sum_a = 0, sum_b = 0, common = 0;
  for (int k = first; k < glyph_rows; ++k) sum_a += static_cast<double>(a[k]), sum_b += static_cast<double>(b[k]);
  if (sum_a == 0 || sum_b == 0) return 0;
  for (int k = first; k < glyph_rows; ++k) common += std::min(a[k] / sum_a, b[k] / sum_b);
  return common;
}

// Whether the cells of codes from to to - 1 at base lie in the file and hold glyphs of the font
// whose letters are at base: lines that touch across the cut less than half as often as inside,
// and ink and touches spread over the lines as in the letters (a table of numbers 8 bytes each has
// a clean cut too, but its ink sits in a few of the lines); blank tells nothing, and fewer than half
// of the cells with ink too little to be sure.
// Between the two, it is not sure.
enum class cells { outside, blank, glyphs, other, unsure };
constexpr double glyph_cut_share = 0.6, other_cut_share = 0.75, alike_spread = 0.7, unlike_spread = 0.6;

cells cells_at(const input& in, long base, long from, long to) {
  if (base + 8 * from < 0 || base + 8 * to > static_cast<long>(in.bytes.size())) return cells::outside;
  const auto begin = in.bytes.begin() + base + 8 * from, end = in.bytes.begin() + base + 8 * to;
  if (std::all_of(begin, end, [](uint8_t b) { return b == 0; })) return cells::blank;
  const std::array<long, glyph_rows> t = touches(in, base, from, to);
  const std::array<long, glyph_rows> letters_t = touches(in, base, first_printable, end_of_ascii);
  const double spread = std::min(overlap(t, letters_t, 1), overlap(line_ink(in, base, from, to),
                                                                   line_ink(in, base, first_printable, end_of_ascii), 0));
  const double cut = cut_share(t);
  long drawn = 0;  // cells with ink: too few tell little
  for (long code = from; code < to; ++code) {
    const auto cell = in.bytes.begin() + base + 8 * code;
    drawn += std::any_of(cell, cell + 8, [](uint8_t b) { return b != 0; }) ? 1 : 0;
  }
  if (2 * drawn < to - from) return cells::unsure;
  if (spread >= alike_spread && cut < glyph_cut_share) return cells::glyphs;
  return spread < unlike_spread || cut >= other_cut_share ? cells::other : cells::unsure;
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

// ---- The readings and the answer ----

struct candidate {
  reading how;
  long base;     // where glyph 0 starts; may lie before the file
  double share;  // of the letters and digits recognised
  bool sure_cut;  // no other cut between lines is nearly as good
};

bool letters_in_file(const input& in, long base) {
  return base >= -8 * first_printable && base + 8 * end_of_ascii <= static_cast<long>(in.bytes.size());
}

constexpr int codes_either_way = 2;  // how far from the likely place glyph 0 is looked for, in cells

// Each reading at a likely place: glyph 0 at the cut that touches least, at the cell where most
// letters are recognised; of the cuts that touch about as little, the one where the letters are
// wholest, sure when no other comes near.
std::vector<candidate> readings_at(const input& in, long place, const std::vector<reference>& refs) {
  const std::vector<long> cuts = near_cuts(in, place);
  std::vector<candidate> found;
  for (const reading& how : readings) {
    candidate best{how, cuts.front(), -1, true};
    for (int cells_off = -codes_either_way; cells_off <= codes_either_way; ++cells_off) {
      const long base = cuts.front() + 8 * cells_off;
      if (!letters_in_file(in, base)) continue;
      const double s = recognised(in, base, how, refs);
      if (s > best.share) best.base = base, best.share = s;
    }
    if (best.share < 0) continue;
    const long cells_base = best.base - cuts.front();
    double whole = wholeness(in, best.base, how, refs), next = -1;
    for (size_t k = 1; k < cuts.size(); ++k) {
      const long base = cuts[k] + cells_base;
      if (!letters_in_file(in, base)) continue;
      const double w = wholeness(in, base, how, refs);
      if (w > whole) {
        next = whole, whole = w, best.base = base;
      } else {
        next = std::max(next, w);
      }
    }
    best.sure_cut = (next < 0 || whole - next >= sure_wholeness) && !blank_either_side(in, place);
    if (best.base != cuts.front() + cells_base) best.share = recognised(in, best.base, how, refs);
    found.push_back(best);
  }
  return found;
}

struct extent {
  long count, first;
  bool sure = true;  // no part of the codes around was between glyphs and other data
};

// The codes the data holds as glyphs around the letters at base: printable ASCII (32-127) always;
// 0-31 when they hold glyphs (or are blank before glyphs at 128-255); 128-255 and 256-511 when
// they hold glyphs.
extent glyphs_held(const input& in, long base) {
  const cells lower = cells_at(in, base, 0, first_printable), upper = cells_at(in, base, end_of_ascii, 256);
  const cells beyond = upper == cells::glyphs ? cells_at(in, base, 256, 512) : cells::outside;
  const bool sure = lower != cells::unsure && upper != cells::unsure && beyond != cells::unsure;
  const bool high = upper == cells::glyphs, low = lower == cells::glyphs || (lower == cells::blank && high);
  if (low && high) return {beyond == cells::glyphs ? 512 : 256, 0, sure};
  if (high) return {256 - first_printable, first_printable, sure};
  return low ? extent{end_of_ascii, 0, sure} : extent{end_of_ascii - first_printable, first_printable, sure};
}

std::string options_text(const input& in, const candidate& c) {
  const extent e = glyphs_held(in, c.base);
  std::string text = "--from raw";
  if (c.how.run == byte_run::column) text += " --layout column";
  text += c.how.order == bit_order::msb ? " --bit-order msb" : " --bit-order lsb";
  text += " --count " + std::to_string(e.count);
  if (e.first != (e.count == 96 ? 32 : 0)) text += " --first " + std::to_string(e.first);
  return text + " --offset " + std::to_string(c.base + 8 * e.first);
}

// Which codes the answer puts the glyphs at, and why.
std::string codes_text(const input& in, const candidate& c) {
  const extent e = glyphs_held(in, c.base);
  std::string text = "the data holds glyphs for codes " + std::to_string(e.first) + "-" +
                     std::to_string(e.first + e.count - 1);
  if (e.count == end_of_ascii - first_printable) text += ": printable ASCII, put at 32-127 as 8-bit machines keep it";
  if (e.count == end_of_ascii) text += ": ASCII, put at 0-127 as 8-bit machines keep it";
  return text + "\n";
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

// Every reading at every likely place, the most recognised first.
std::vector<candidate> all_readings(const input& in) {
  const std::vector<reference> refs = reference_letters();
  std::vector<candidate> found;
  for (long place : likely_places(in)) {
    for (const candidate& c : readings_at(in, place, refs)) {
      const bool seen = std::any_of(found.begin(), found.end(), [&](const candidate& f) {
        return f.base == c.base && f.how.run == c.how.run && f.how.order == c.how.order;
      });
      if (!seen) found.push_back(c);
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const candidate& a, const candidate& b) { return a.share > b.share; });
  return found;
}

// A reading is sure when most of its letters are recognised, no other reading comes near, and its
// cut between cells touches clearly least.
constexpr double least_share = 0.5, sure_margin = 0.2;

std::string percent(double share) { return std::to_string(std::lround(100 * share)) + "%"; }

}  // namespace

bool probe(const input& in, std::string& text, report& r) {
  if (in.bytes.size() < 8 * (end_of_ascii - first_printable)) {
    text = where(in) + ": " + std::to_string(in.bytes.size()) + " bytes are too few for the 96 glyphs of ASCII\n"
           "best: none\n";
    return fail(r, where(in) + ": nothing in it reads as an 8x8 font");
  }
  const std::vector<candidate> found = all_readings(in);
  text = where(in) + ": " + std::to_string(in.bytes.size()) + " bytes; as 8x8 glyphs they could be read as:\n";
  char line[200];
  for (const candidate& c : found) {
    if (c.base != found.front().base) continue;
    std::snprintf(line, sizeof line, "\n  score %3.0f%%: %s\n", 100 * c.share, options_text(in, c).c_str());
    text += line + picture(in, c);
  }
  const candidate* best = found.empty() ? nullptr : &found.front();
  if (best == nullptr || best->share < least_share) {
    text += "\nbest: none (no reading has " + percent(least_share) + " of its letters and digits recognised)\n";
    return fail(r, where(in) + ": nothing in it reads as an 8x8 font");
  }
  if (found.size() > 1 && found[1].share > best->share - sure_margin) {
    text += "\nbest: none (two readings are alike: " + percent(best->share) + " and " + percent(found[1].share) + ")\n";
    return fail(r, where(in) + ": it could be read in more than one way: choose with --layout, --bit-order and --offset");
  }
  if (!glyphs_held(in, best->base).sure) {
    text += "\nbest: none (the codes around the letters could be glyphs or other data)\n";
    return fail(r, where(in) + ": how many glyphs it holds cannot be told: choose with --count and --first");
  }
  if (!best->sure_cut) {
    text += "\nbest: none (a line before or after the cell is blank in every glyph)\n";
    return fail(r, where(in) + ": where each glyph starts cannot be told, a row or column either way: choose with --offset");
  }
  text += "\n" + codes_text(in, *best) + "best: " + options_text(in, *best) + "\n";
  return true;
}

}  // namespace glyph13
