// SPDX-License-Identifier: MIT
#include "drawing_tools.h"

#include <algorithm>
#include <cstdlib>

#include "platform/platform.h"

// Chooses a tool from the held shift keys and draws on a glyph whose rows are bit masks, column 0
// in the lowest bit. Lines, rectangles and fills all change pixels through put_cell, which takes
// its cell as given, so callers pass cells inside the glyph.
drawing_tool tool_for_shift_state(uint8_t shift_state) {
  const bool shift = (shift_state & (shift_left_held | shift_right_held)) != 0;
  const bool ctrl = (shift_state & ctrl_held) != 0;
  // Tested first, so Alt gives a fill even with Ctrl or Shift held too.
  if ((shift_state & alt_held) != 0) return drawing_tool::fill;
  if (ctrl) return shift ? drawing_tool::filled_rectangle : drawing_tool::outline_rectangle;
  return shift ? drawing_tool::line : drawing_tool::stroke;
}

namespace {

// Step i of steps from 0 to span, rounded to the nearest whole cell, halves away from 0.
int rounded_step(int span, int i, int steps) { return (2 * span * i + (span < 0 ? -steps : steps)) / (2 * steps); }

}  // namespace

std::vector<glyph_cell> line_cells(glyph_cell a, glyph_cell b) {
  const int dc = b.column - a.column, dr = b.row - a.row;
  const int steps = std::max(std::abs(dc), std::abs(dr));
  std::vector<glyph_cell> cells = {a};
  // From (0,0) to (5,2) there are 5 steps and the rows run 0, 0, 1, 1, 2, 2. When a equals b,
  // steps is 0 and the loop is skipped, so nothing divides by zero.
  for (int i = 1; i <= steps; ++i) cells.push_back({a.column + rounded_step(dc, i, steps), a.row + rounded_step(dr, i, steps)});
  return cells;
}

void put_cell(glyph13::glyph& g, glyph_cell c, bool ink) {
  const auto bit = static_cast<glyph13::glyph_row>(1u << c.column);
  g[c.row] = static_cast<glyph13::glyph_row>(ink ? g[c.row] | bit : g[c.row] & ~bit);
}

bool cell_is_set(const glyph13::glyph& g, glyph_cell c) { return (g[c.row] >> c.column & 1) != 0; }

void draw_line(glyph13::glyph& g, glyph_cell a, glyph_cell b, bool ink) {
  for (glyph_cell c : line_cells(a, b)) put_cell(g, c, ink);
}

void draw_rectangle(glyph13::glyph& g, glyph_cell a, glyph_cell b, bool filled, bool ink) {
  const int left = std::min(a.column, b.column), right = std::max(a.column, b.column);
  const int top = std::min(a.row, b.row), bottom = std::max(a.row, b.row);
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (filled || r == top || r == bottom || c == left || c == right) put_cell(g, {c, r}, ink);
    }
  }
}

void flood_fill(glyph13::glyph& g, int width, int height, glyph_cell start, bool ink) {
  const bool from = cell_is_set(g, start);
  // Painting must flip the value: it is what marks a cell as visited, and without this return the
  // loop would never run out of matching neighbours.
  if (from == ink) return;  // the region has the value already
  std::vector<glyph_cell> waiting = {start};
  put_cell(g, start, ink);
  while (!waiting.empty()) {
    const glyph_cell c = waiting.back();
    waiting.pop_back();
    for (glyph_cell n : {glyph_cell{c.column - 1, c.row}, {c.column + 1, c.row}, {c.column, c.row - 1}, {c.column, c.row + 1}}) {
      // The bounds come before cell_is_set, so no cell outside the glyph is read.
      if (n.column < 0 || n.row < 0 || n.column >= width || n.row >= height || cell_is_set(g, n) != from) continue;
      // Painted before it is queued, so a cell reached from two sides is queued once.
      put_cell(g, n, ink);
      waiting.push_back(n);
    }
  }
}
