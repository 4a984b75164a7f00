// SPDX-License-Identifier: MIT
// --probe: how a headerless blob could hold 8x8 glyphs, answered only when the data leaves one
// answer. A font's glyphs are whole cells: strokes run on from one line of pixels (a row, or a
// column in the column layouts) to the next inside a glyph, but not from the last line of one glyph
// into the first of the next, which is another letter. So of the eight places a cell can start, the
// right one is where the least ink touches across the cells' edges; one a line off cuts through
// every glyph. Which of the four byte layouts (rows or columns, either bit order) and which code
// each cell holds come from how closely the letters and digits look like the default font's,
// allowing a pixel's shift, a pixel's thickness and a slant; the space must be blank. A blank line
// in every glyph leaves two starts whole: the font's first and last cells tell them apart. Where
// the data cannot tell (those cells are blank, two layouts come close), the probe says which
// options decide and answers nothing. The glyph count is what the data holds:
// codes 0-31 and 128 on count only when their cells are whole glyphs too, or look like the font's
// own letters.
#include <algorithm>
#include <array>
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
constexpr long most_glyphs = 512;  // the largest usual count
constexpr double least_score = 40;     // the letters' likeness, in %, below which nothing looks like a font
constexpr double reading_margin = 10;  // how far, in points, the best reading must lead any other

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

// A letter as drawn, drawn bold (each pixel doubled to the right, as the VGA's fonts are) and
// drawn slanted (its top leaning a pixel right every three rows, as italic fonts lean), with the
// ink of each.
constexpr int reference_styles = 3;
struct reference {
  board shapes[reference_styles];
  int inks[reference_styles];
};

// A glyph leaning right: row r moved (7 - r) / 3 pixels, the top two rows two.
board slanted(board b) {
  board leaning = 0;
  for (int row = 0; row < glyph_rows; ++row) {
    const board line = b & (board{0xFF} << (8 * row));
    leaning |= shifted(shifted(line, (7 - row) / 3 > 0 ? 1 : 0, 0), (7 - row) / 3 > 1 ? 1 : 0, 0);
  }
  return leaning;
}

std::vector<reference> reference_letters() {
  std::vector<reference> refs;
  for (const char* c = letters; *c != '\0'; ++c) {
    glyph g{};
    for (int row = 0; row < glyph_rows; ++row) g[row] = console_font[static_cast<uint8_t>(*c)][row];
    const board shape = board_of(g), bold = shape | shifted(shape, 1, 0), leaning = slanted(shape);
    refs.push_back({{shape, bold, leaning}, {std::popcount(shape), std::popcount(bold), std::popcount(leaning)}});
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

// How alike a glyph is to a letter, drawn plain, bold or slanted, at the best shift of a pixel: 0 to 1.
double likeness(board candidate, const reference& ref) {
  const root_table& roots = correlation_roots();
  double best = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const board moved = shifted(candidate, dx, dy);
      const int ink = std::popcount(moved);
      for (int k = 0; k < reference_styles; ++k) best = std::max(best, correlation(moved, ink, ref.shapes[k], ref.inks[k], roots));
    }
  }
  return best;
}

constexpr byte_layout readings[] = {{byte_run::row, bit_order::msb}, {byte_run::row, bit_order::lsb},
                                    {byte_run::column, bit_order::lsb}, {byte_run::column, bit_order::msb}};

using bytes_view = std::span<const uint8_t>;

// Whether the cells of codes lo to hi, glyph 0 at base, lie in the bytes.
bool in_bytes(bytes_view bytes, long base, long lo, long hi) {
  return base + 8 * lo >= 0 && base + 8 * hi <= static_cast<long>(bytes.size());
}

board board_at(bytes_view bytes, long base, long code, byte_layout how) {
  return cell_bits(bytes.data() + base + 8 * code, how.run, how.order);
}

// How alike the letters and digits at base are to the default font's, in %: a share, 0 to 100.
double letters_score(bytes_view bytes, long base, byte_layout how, const std::vector<reference>& refs) {
  double sum = 0;
  for (size_t i = 0; i < refs.size(); ++i) sum += likeness(board_at(bytes, base, static_cast<uint8_t>(letters[i]), how), refs[i]);
  return 100 * sum / static_cast<double>(refs.size());
}

// ---- Where the cells start: whole glyphs, no pieces of their neighbours ----

// The ink that touches b's, straight or diagonally.
board spread(board b) {
  const board wide = b | shifted(b, 1, 0) | shifted(b, -1, 0);
  return wide | wide << 8 | wide >> 8;
}

// The pieces of ink of a glyph that touch no other, straight or diagonally: the same in every
// layout and bit order, as mirroring and turning keep a pixel's neighbours.
int pieces(board b) {
  int n = 0;
  while (b != 0) {
    board piece = b & (~b + 1), grown = 0;
    while (grown != piece) grown = piece, piece = spread(piece) & b;
    b &= ~piece, ++n;
  }
  return n;
}

// The cells whose pieces are counted: well inside codes 32-127 though the code guessed for a
// place is a few glyphs off.
constexpr long counted_lo = 36, counted_hi = 124;

// The pieces of the cells of codes lo to hi (counted_lo to counted_hi unless given), glyph 0 at start. A cell a line off
// cuts strokes through and holds an edge of its neighbour, which touches none of its own ink: a
// whole glyph is never in more pieces than when cut so, and nearly always in fewer.
long pieces_at(bytes_view bytes, long start, long lo = counted_lo, long hi = counted_hi) {
  long n = 0;
  for (long code = lo; code < hi; ++code) n += pieces(board_at(bytes, start, code, readings[1]));
  return n;
}

// The ink of line j of the cells of codes lo to hi, glyph 0 at base.
long line_ink(bytes_view bytes, long base, int j, long lo, long hi) {
  long sum = 0;
  for (long code = lo; code < hi; ++code) sum += std::popcount(bytes[base + 8 * code + j]);
  return sum;
}

// Of (pieces, start) pairs, the starts with the fewest pieces.
std::vector<long> fewest_pieces(std::vector<std::pair<long, long>> counted) {
  std::sort(counted.begin(), counted.end());
  std::vector<long> whole;
  for (const auto& c : counted) {
    if (c.first == counted.front().first) whole.push_back(c.second);
  }
  return whole;
}

// The starts, of the eight around base, whose cells are in the fewest pieces; empty when the
// counted cells would not lie in the bytes.
std::vector<long> wholest_starts(bytes_view bytes, long base) {
  std::vector<std::pair<long, long>> starts;  // pieces, start
  for (long start = base - 4; start < base + 4; ++start) {
    if (!in_bytes(bytes, start, counted_lo, counted_hi)) return {};
    starts.push_back({pieces_at(bytes, start), start});
  }
  return fewest_pieces(starts);
}

// Of starts as whole as each other, the one a font narrower than the cell takes when its glyphs'
// columns are the lines: the glyphs drawn from the left edge, two or more blank columns at the
// right. A single blank column could be the gap on either side, and blank rows could be above or
// below, so neither is chosen; nor are starts that are not all one run of blank lines.
std::optional<long> narrow_font_start(bytes_view bytes, const std::vector<long>& starts, byte_layout how) {
  if (how.run != byte_run::column || starts.size() < 3) return std::nullopt;
  for (long start : starts) {
    if (!in_bytes(bytes, start, first_printable, end_of_ascii)) return std::nullopt;
  }
  const long lo = *std::min_element(starts.begin(), starts.end()), hi = *std::max_element(starts.begin(), starts.end());
  if (hi - lo + 1 != static_cast<long>(starts.size())) return std::nullopt;
  // Starting at hi, the lines hi-lo ... 7 before the next cell are the blank run.
  for (long j = glyph_rows - (hi - lo); j < glyph_rows; ++j) {
    if (line_ink(bytes, hi, static_cast<int>(j), first_printable, end_of_ascii) != 0) return std::nullopt;
  }
  if (line_ink(bytes, hi, 0, first_printable, end_of_ascii) == 0) return std::nullopt;
  return hi;
}

// ---- The glyph count the data holds ----

// The ink that touches across the edges between the cells of codes lo to hi, glyph 0 at base:
// the pixels of the last line of each cell that touch one of the first line of the next.
long crossing(bytes_view bytes, long base, long lo, long hi) {
  long sum = 0;
  for (long at = base + 8 * (lo + 1); at < base + 8 * hi; at += 8) {
    const unsigned next = bytes[at];
    sum += std::popcount(static_cast<unsigned>(bytes[at - 1] & (next | (next << 1 & 0xFF) | next >> 1)));
  }
  return sum;
}

enum class verdict { glyphs, not_glyphs, unsure };

// How much more the cells of codes lo to hi are in pieces when they start a line before base and
// a line after: the pieces of both, and twice those at base (without the first or last cell where
// one of them would lie past the bytes).
std::pair<long, long> pieces_a_line_off(bytes_view bytes, long base, long lo, long hi) {
  lo += in_bytes(bytes, base - 1, lo, hi) ? 0 : 1;
  hi -= in_bytes(bytes, base + 1, lo, hi) ? 0 : 1;
  return {pieces_at(bytes, base - 1, lo, hi) + pieces_at(bytes, base + 1, lo, hi), 2 * pieces_at(bytes, base, lo, hi)};
}

// How many of the cells of codes lo to hi, glyph 0 at base, are blank.
long blank_cells(bytes_view bytes, long base, long lo, long hi) {
  long n = 0;
  for (long code = lo; code < hi; ++code) n += board_at(bytes, base, code, readings[1]) == 0;
  return n;
}

// How many of the cells of codes lo to hi, glyph 0 at base, have ink and repeat an earlier one.
long repeated_cells(bytes_view bytes, long base, long lo, long hi) {
  std::vector<uint64_t> cells;
  for (long code = lo; code < hi; ++code) {
    const uint64_t cell = board_at(bytes, base, code, readings[1]);
    if (cell != 0) cells.push_back(cell);
  }
  std::sort(cells.begin(), cells.end());
  return static_cast<long>(cells.size() - static_cast<size_t>(std::unique(cells.begin(), cells.end()) - cells.begin()));
}

// How many of the inked cells of codes lo to hi, glyph 0 at base, look like one of the font's own
// ASCII glyphs at a pixel's shift (a correlation of 0.6 or more), and how many are inked. Accented
// letters look like their letters, line-drawing glyphs like the dash, bar and plus; bytes of a
// program look like no letter of the font they stand beside.
std::pair<long, long> cells_like_ascii(bytes_view bytes, long base, long lo, long hi) {
  const root_table& roots = correlation_roots();
  std::vector<std::pair<board, int>> ascii;
  for (long code = first_printable; code < end_of_ascii; ++code) {
    const board b = board_at(bytes, base, code, readings[1]);
    if (b != 0) ascii.push_back({b, std::popcount(b)});
  }
  long like = 0, inked = 0;
  for (long code = lo; code < hi; ++code) {
    const board cell = board_at(bytes, base, code, readings[1]);
    if (cell == 0) continue;
    ++inked;
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy) {
      for (int dx = -1; dx <= 1 && !found; ++dx) {
        const board moved = shifted(cell, dx, dy);
        const int ink = std::popcount(moved);
        for (const auto& [shape, shape_ink] : ascii) found = found || correlation(moved, ink, shape, shape_ink, roots) >= 0.6;
      }
    }
    like += found;
  }
  return {like, inked};
}

// Every pixel the cells of codes lo to hi ink, glyph 0 at base.
board footprint(bytes_view bytes, long base, long lo, long hi) {
  board all = 0;
  for (long code = lo; code < hi; ++code) all |= board_at(bytes, base, code, readings[1]);
  return all;
}

// Of the inked cells of codes lo to hi, glyph 0 at base, the share in per mille that ink the
// pixel inked most often. Letters share no pixel in every cell; text and tables of numbers do.
long most_shared_pixel(bytes_view bytes, long base, long lo, long hi) {
  std::array<long, 64> counts{};
  long inked = 0;
  for (long code = lo; code < hi; ++code) {
    const board cell = board_at(bytes, base, code, readings[1]);
    inked += cell != 0;
    for (int k = 0; k < 64; ++k) counts[k] += cell >> k & 1;
  }
  return inked == 0 ? 0 : 1000 * *std::max_element(counts.begin(), counts.end()) / inked;
}

// Whether the cells of codes lo to hi, glyph 0 at base, look like more glyphs of the font whose
// ASCII cells are there: eight or more inked, nine in ten of them like one of its ASCII glyphs,
// at most a quarter of them repeating another (a font's glyphs differ; tables repeat their entries),
// ink only where those ink or a pixel beside, and no pixel shared by 30 points more of them than
// any of ASCII's is.
bool like_the_fonts_glyphs(bytes_view bytes, long base, long lo, long hi) {
  const auto [like, inked] = cells_like_ascii(bytes, base, lo, hi);
  const board reach = spread(footprint(bytes, base, first_printable, end_of_ascii));
  return inked >= 8 && 10 * like >= 9 * inked && 4 * repeated_cells(bytes, base, lo, hi) <= inked &&
         (footprint(bytes, base, lo, hi) & ~reach) == 0 &&
         most_shared_pixel(bytes, base, lo, hi) <= most_shared_pixel(bytes, base, first_printable, end_of_ascii) + 300;
}

// How much likelier the non-zero lines of the cells of codes lo to hi, glyph 0 at base, are as
// lines of the font's ASCII glyphs than as bytes of the data around them (8 KiB either side of
// the largest font there), in nats a line: each a share of the 255 non-zero values, half a count
// added to each. Letters are drawn from a few dozen lines; a program's bytes from all of them.
double lines_like_ascii(bytes_view bytes, long base, long lo, long hi) {
  constexpr long around = 8192;
  std::array<double, 256> ascii{}, nearby{};
  for (long at = base + 8 * first_printable; at < base + 8 * end_of_ascii; ++at) ascii[bytes[at]] += 1;
  const long from = std::max(0L, base - around), to = std::min(static_cast<long>(bytes.size()), base + 8 * most_glyphs + around);
  for (long at = from; at < to; ++at) nearby[bytes[at]] += 1;
  double ascii_total = 0, nearby_total = 0;
  for (int value = 1; value < 256; ++value) ascii_total += ascii[value] + 0.5, nearby_total += nearby[value] + 0.5;
  double sum = 0;
  long lines = 0;
  for (long at = base + 8 * lo; at < base + 8 * hi; ++at) {
    const uint8_t value = bytes[at];
    if (value == 0) continue;
    sum += std::log((ascii[value] + 0.5) / ascii_total) - std::log((nearby[value] + 0.5) / nearby_total), ++lines;
  }
  return lines == 0 ? 0 : sum / static_cast<double>(lines);
}

// Whether the cells of codes lo to hi, glyph 0 at base, are more glyphs of the font whose ASCII
// cells are there. They are when they ink the lines of the cell that the ASCII glyphs ink and no
// other, at least a third as much as the ASCII glyphs and at most half their cells, at most 3 in 8
// of them blank; and either are whole glyphs (each mostly one piece of ink, at most 1.8 pieces a
// cell, cells a line off in a tenth more pieces, and ink crossing the edges of cells some bytes
// off) or look like the font's own ASCII glyphs (line-drawing glyphs run on into the next cell and
// stay whole a line off, so only their likeness tells). They are not when they are blank or lie
// past the bytes, when a quarter of them repeat another (tables of 8-byte numbers are whole cells
// too, but repeat their values), or when they are in three pieces a cell or more (pictures of
// control codes, two small letters each, are in two or three), or when nothing marks cells starting
// at base: their edges crossed by nine tenths of the ink that crosses those of cells some bytes
// off, and cells a line off in hardly more pieces (as random bytes); nor when fewer than half of
// them look like one of the font's ASCII glyphs and their lines are, on average, twice as likely
// (0.75 nats) as the bytes around than as the lines of its letters. Otherwise nothing is sure.
verdict cells_are_glyphs(bytes_view bytes, long base, long lo, long hi) {
  // The ASCII cells these are judged against lie in the bytes too.
  if (!in_bytes(bytes, base, lo, hi) || !in_bytes(bytes, base, first_printable, end_of_ascii)) return verdict::not_glyphs;
  const long n = hi - lo;
  long ink = 0, ascii_ink = 0;
  bool same_lines = true;
  for (int j = 0; j < glyph_rows; ++j) {
    const long here = line_ink(bytes, base, j, lo, hi), in_ascii = line_ink(bytes, base, j, first_printable, end_of_ascii);
    ink += here, ascii_ink += in_ascii;
    same_lines = same_lines && (here == 0) == (in_ascii == 0);
  }
  if (ink < 2 * n || 4 * repeated_cells(bytes, base, lo, hi) > n) return verdict::not_glyphs;
  const long whole = pieces_at(bytes, base, lo, hi);
  const auto [off, twice_whole] = pieces_a_line_off(bytes, base, lo, hi);
  long others = 0;
  for (long d = 1; d < 8; ++d) others += crossing(bytes, base + d, lo, hi);
  const bool no_cells_here = 10 * 7 * crossing(bytes, base, lo, hi) >= 9 * others && 100 * off <= 106 * twice_whole;
  if (whole >= 3 * n || no_cells_here) return verdict::not_glyphs;
  const bool glyph_like = same_lines && 3 * ink * (end_of_ascii - first_printable) >= ascii_ink * n && ink <= 32 * n &&
                          8 * blank_cells(bytes, base, lo, hi) <= 3 * n;
  const bool whole_glyphs = 5 * whole <= 9 * n && 11 * twice_whole <= 10 * off && others >= 7 * n;
  if ((glyph_like && whole_glyphs) || like_the_fonts_glyphs(bytes, base, lo, hi)) return verdict::glyphs;
  const auto [like, inked] = cells_like_ascii(bytes, base, lo, hi);
  return 2 * like < inked && lines_like_ascii(bytes, base, lo, hi) < -0.75 ? verdict::not_glyphs : verdict::unsure;
}

struct count_choice {
  long count, first;
  bool sure;
};

// The usual run of codes the cells at base hold: from 0 when codes 0-31 are glyphs too, else from
// 32; to 128, or 256 or 512 while the cells past are glyphs; not sure when a run of cells might
// be glyphs or not.
count_choice supported_count(bytes_view bytes, long base) {
  const verdict low = cells_are_glyphs(bytes, base, 0, first_printable);
  long end = end_of_ascii;
  verdict high = verdict::glyphs;
  while (end < most_glyphs && (high = cells_are_glyphs(bytes, base, end, 2 * end)) == verdict::glyphs) end *= 2;
  const long first = low == verdict::glyphs ? 0 : first_printable;
  return {end - first, first, low != verdict::unsure && high != verdict::unsure};
}

// ---- Candidates: a reading at a start ----

struct candidate {
  byte_layout how;
  long base;  // where glyph 0 would start; may lie before the file
  double score;
};

// The best code for the cells of the reading starting at start: the base, a few glyphs either way,
// whose letters score highest.
candidate best_base(bytes_view bytes, long start, byte_layout how, const std::vector<reference>& refs) {
  candidate best{how, start, -1};
  for (long base = start - 24; base <= start + 24; base += 8) {
    if (!in_bytes(bytes, base, first_printable, end_of_ascii)) continue;
    const double s = letters_score(bytes, base, how, refs);
    if (s > best.score) best.base = base, best.score = s;
  }
  return best;
}

std::string layout_options(byte_layout how) {
  return std::string(how.run == byte_run::column ? "--layout column " : "") +
         (how.order == bit_order::msb ? "--bit-order msb" : "--bit-order lsb");
}

std::string options_text(byte_layout how, long base, count_choice n) {
  std::string text = "--from raw " + layout_options(how) + " --count " + std::to_string(n.count);
  if (n.first != (n.count == 96 ? 32 : 0)) text += " --first " + std::to_string(n.first);
  return text + " --offset " + std::to_string(base + 8 * n.first);
}

std::string picture(bytes_view bytes, const candidate& c) {
  std::string text = "   ";
  for (const char* s = shown; *s != '\0'; ++s) text += std::string("    ") + *s + "     ";
  text += "\n";
  for (int row = 0; row < glyph_rows; ++row) {
    text += "   ";
    for (const char* s = shown; *s != '\0'; ++s) {
      const glyph g = glyph_from_bytes(bytes.data() + c.base + 8L * static_cast<uint8_t>(*s), c.how.run, c.how.order);
      text += "  " + glyph_row_text(g, row, glyph_rows, '#', '.');
    }
    text += "\n";
  }
  return text;
}

// ---- Finding the font: a cheap statistic at every place, the full judgement at the best few ----

// How alike the ink counts of the letters at base are to those of the reference letters: the
// correlation of the two profiles. Ink counts do not depend on the layout or the bit order, and
// sums of byte popcounts give each one at once, so every place of a large file can be tried.
struct ink_profile {
  std::vector<long> before;           // before[i]: ink in the bytes before byte i
  std::vector<double> reference;      // the reference letters' ink, less its mean
  double reference_norm = 0;
};

ink_profile profile_of(bytes_view bytes) {
  ink_profile p;
  p.before.assign(bytes.size() + 1, 0);
  for (size_t i = 0; i < bytes.size(); ++i) p.before[i + 1] = p.before[i] + std::popcount(bytes[i]);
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

constexpr int places_kept = 3;  // the best places of the cheap statistic that get the full judgement

// The places where the cheap statistic is highest, each the best of its 16 bytes.
std::vector<long> likely_places(bytes_view bytes) {
  const long size = static_cast<long>(bytes.size());
  const ink_profile p = profile_of(bytes);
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

// Whether the cells of codes lo to hi are glyphs for one of the starts and for none of them
// surely not.
bool glyphs_for_some_start(bytes_view bytes, const std::vector<long>& starts, long lo, long hi) {
  bool some = false;
  for (long start : starts) {
    const verdict v = cells_are_glyphs(bytes, start, lo, hi);
    if (v == verdict::not_glyphs) return false;
    some = some || v == verdict::glyphs;
  }
  return some;
}

// Of starts whose ASCII cells are as whole as each other, those whose cells are in the fewest
// pieces over the codes that are glyphs for some of them (codes 0-31 and past 127 use lines of
// the cell that ASCII may leave blank: the line-drawing glyphs run to the cell's edges).
std::vector<long> wholest_over_all_glyphs(bytes_view bytes, const std::vector<long>& starts) {
  const long lo = glyphs_for_some_start(bytes, starts, 0, first_printable) ? 0 : first_printable;
  long hi = end_of_ascii;
  while (hi < most_glyphs && glyphs_for_some_start(bytes, starts, hi, 2 * hi)) hi *= 2;
  if (lo == first_printable && hi == end_of_ascii) return starts;
  std::vector<std::pair<long, long>> counted;  // pieces, start
  for (long start : starts) {  // the first and last cell left out: a start a line off takes a byte past them
    if (!in_bytes(bytes, start, lo, hi)) return starts;
    counted.push_back({pieces_at(bytes, start, lo + 1, hi - 1), start});
  }
  return fewest_pieces(counted);
}

// Whether line j of a cell, glyph 0 at start, holding value is like that line of an inner ASCII
// glyph (codes 33-126): one of them has the same value there.
bool line_like_ascii(bytes_view bytes, long start, int j, uint8_t value) {
  for (long code = first_printable + 1; code < end_of_ascii - 1; ++code) {
    if (bytes[start + 8 * code + j] == value) return true;
  }
  return false;
}

// Whether the font of codes lo to hi, glyph 0 at start, ends as a font does: the first line of
// its first cell and the last line of its last like those lines of its ASCII glyphs. A start a
// line or more off takes a byte of the data beside the font into one of them instead.
bool ends_fit(bytes_view bytes, long start, long lo, long hi) {
  return line_like_ascii(bytes, start, 0, bytes[start + 8 * lo]) &&
         line_like_ascii(bytes, start, glyph_rows - 1, bytes[start + 8 * hi - 1]);
}

// Of starts as whole as each other, the one whose font's ends show it: its glyph count sure, its
// ends fitting, and those of every other start, over the same codes, not.
std::optional<long> start_the_ends_show(bytes_view bytes, const std::vector<long>& starts) {
  std::optional<long> found;
  for (long start : starts) {
    const count_choice n = supported_count(bytes, start);
    const long lo = n.first, hi = n.first + n.count;
    if (!n.sure || !in_bytes(bytes, start, lo, hi) || !ends_fit(bytes, start, lo, hi)) continue;
    const bool others_off = std::none_of(starts.begin(), starts.end(), [&](long other) {
      return other != start && (!in_bytes(bytes, other, lo, hi) || ends_fit(bytes, other, lo, hi));
    });
    if (!others_off) continue;
    if (found) return std::nullopt;
    found = start;
  }
  return found;
}

// What the data says at one place: each reading at its best start and code, the best first; the
// starts as whole as the best; and the start chosen, when only one fits.
struct finding {
  std::vector<candidate> readings;
  std::vector<long> starts;
  std::optional<long> base;
};

// Starts as the bases of the same codes as the one at base: each moved by whole cells to lie in
// one run of bytes with base, as starts a line apart are (the run may have wrapped round the
// eight places looked at); moved to lie nearest base when they are no one run.
std::vector<long> starts_around(long base, const std::vector<long>& starts) {
  std::array<bool, 8> at{};
  for (long start : starts) at[static_cast<size_t>(((start - base) % 8 + 8) % 8)] = true;
  int before = 0, after = 0;
  while (before < 7 && at[static_cast<size_t>(7 - before)]) ++before;
  while (after < 7 && at[static_cast<size_t>(after + 1)]) ++after;
  std::vector<long> around;
  if (before + after + 1 == static_cast<int>(starts.size())) {
    for (long d = -before; d <= after; ++d) around.push_back(base + d);
  } else {
    for (long start : starts) around.push_back(base + ((start - base) % 8 + 12) % 8 - 4);
  }
  return around;
}

finding judge_place(bytes_view bytes, long place, const std::vector<reference>& refs) {
  finding f;
  f.starts = wholest_starts(bytes, place);
  if (f.starts.empty()) return f;
  for (const byte_layout& how : readings) {
    candidate best{how, 0, -1};
    for (long start : f.starts) {
      const candidate c = best_base(bytes, start, how, refs);
      if (c.score > best.score) best = c;
    }
    if (best.score >= 0) f.readings.push_back(best);
  }
  std::sort(f.readings.begin(), f.readings.end(), [](const candidate& a, const candidate& b) { return a.score > b.score; });
  if (f.readings.empty()) return f;
  const candidate& top = f.readings.front();
  f.starts = starts_around(top.base, f.starts);
  std::erase_if(f.starts, [&](long start) { return !in_bytes(bytes, start, first_printable, end_of_ascii); });
  if (f.starts.empty()) return {};
  if (f.starts.size() > 1) f.starts = wholest_over_all_glyphs(bytes, f.starts);
  if (f.starts.size() == 1) f.base = f.starts.front();
  else f.base = narrow_font_start(bytes, f.starts, top.how);
  if (!f.base) f.base = start_the_ends_show(bytes, f.starts);
  return f;
}

}  // namespace

std::optional<byte_layout> judged_layout(std::span<const uint8_t> bytes, long base, std::vector<byte_layout>& close) {
  close.clear();
  const std::vector<reference> refs = reference_letters();
  std::vector<candidate> found;
  for (const byte_layout& how : readings) {
    if (in_bytes(bytes, base, '0', 'z' + 1)) found.push_back({how, base, letters_score(bytes, base, how, refs)});
  }
  std::sort(found.begin(), found.end(), [](const candidate& a, const candidate& b) { return a.score > b.score; });
  if (found.empty() || found.front().score < least_score) {
    close.assign(std::begin(readings), std::end(readings));
    return std::nullopt;
  }
  for (const candidate& c : found) {
    if (c.score > found.front().score - reading_margin) close.push_back(c.how);
  }
  if (close.size() > 1) return std::nullopt;
  return found.front().how;
}

bool looks_mirrored(const input& in) {
  std::vector<byte_layout> close;
  const std::optional<byte_layout> how = judged_layout(in.bytes, 0, close);
  return how && how->run == byte_run::row && how->order == bit_order::msb;
}

namespace {

// The options that tell apart readings that come close: "--bit-order msb or --layout column ...".
std::string either(const std::vector<candidate>& close) {
  std::string text;
  for (const candidate& c : close) text += (text.empty() ? "" : " or ") + layout_options(c.how);
  return text;
}

// Why the best finding gives no answer; empty when it gives one.
std::string doubt(bytes_view bytes, const finding& f) {
  const candidate& top = f.readings.front();
  std::vector<candidate> close;
  for (const candidate& c : f.readings) {
    if (c.score > top.score - reading_margin) close.push_back(c);
  }
  if (close.size() > 1) return "its letters read alike with " + either(close);
  if (!f.base) {
    std::string text;
    for (long start : f.starts) text += (text.empty() ? "" : " or ") + std::to_string(start + 8 * first_printable);
    return "its glyphs' edges could be at --offset " + text + " (counted from code 32: the font leaves a line of "
           "pixels blank, and either edge of the cell could hold it)";
  }
  if (board_at(bytes, *f.base, first_printable, top.how) != 0) {
    return "code 32 at --offset " + std::to_string(*f.base + 8 * first_printable) + " is not a blank space";
  }
  if (const count_choice n = supported_count(bytes, *f.base); !n.sure) {
    return "the cells before code 32 or past code " + std::to_string(n.first + n.count - 1) +
           " may or may not be glyphs: pass --count and --first for the glyphs there are, e.g. " + options_text(top.how, *f.base, n);
  }
  return "";
}

}  // namespace

bool probe(const input& in, std::string& text, report& r) {
  const bytes_view bytes(in.bytes);
  if (bytes.size() < 8 * (end_of_ascii - first_printable)) {
    text = where(in) + ": " + std::to_string(bytes.size()) + " bytes are too few for the 96 glyphs of ASCII\n"
           "best: none\n";
    return fail(r, where(in) + ": nothing in it reads as an 8x8 font");
  }
  const std::vector<reference> refs = reference_letters();
  finding best;
  for (long place : likely_places(bytes)) {
    finding f = judge_place(bytes, place, refs);
    if (!f.readings.empty() && (best.readings.empty() || f.readings.front().score > best.readings.front().score)) best = f;
  }
  text = where(in) + ": " + std::to_string(bytes.size()) + " bytes; as 8x8 glyphs they could be read as:\n";
  char line[200];
  for (const candidate& c : best.readings) {
    std::snprintf(line, sizeof line, "\n  score %3.0f%%: %s\n", c.score, options_text(c.how, c.base, supported_count(bytes, c.base)).c_str());
    text += line + picture(bytes, c);
  }
  if (best.readings.empty() || best.readings.front().score < least_score) {
    std::snprintf(line, sizeof line, "\nbest: none (no reading scores %.0f%% or more)\n", least_score);
    text += line;
    return fail(r, where(in) + ": nothing in it reads as an 8x8 font");
  }
  if (const std::string why = doubt(bytes, best); !why.empty()) {
    text += "\nbest: none (not sure: " + why + ")\n";
    return fail(r, where(in) + ": not sure: " + why);
  }
  const candidate& top = best.readings.front();
  const count_choice n = supported_count(bytes, *best.base);
  if (n.first == first_printable || n.count == end_of_ascii) {
    text += "\nthe glyphs are codes " + std::to_string(n.first) + "-" + std::to_string(n.first + n.count - 1) +
            (n.first == first_printable ? ", where 8-bit machines keep a font of printable ASCII alone"
                                         : ", the first half of a code page, as 8-bit machines keep them") + "\n";
  }
  text += "\nbest: " + options_text(top.how, *best.base, n) + "\n";
  return true;
}

}  // namespace glyph13
