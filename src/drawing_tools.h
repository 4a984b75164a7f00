// SPDX-License-Identifier: MIT
// The extended mode's drawing tools on a glyph's cells: the straight line from one cell to
// another, a rectangle's outline or its whole, a flood fill, and which tool a press on the grid
// takes from the shift keys held as it starts.
#pragma once

#include <cstdint>
#include <vector>

#include "glyph13/font_model.h"

// What a press on the grid draws until its release: a stroke (every cell the pointer enters), a
// line or a rectangle from the cell of the press to the pointer's, or a fill at the press.
enum class drawing_tool : uint8_t { stroke, line, outline_rectangle, filled_rectangle, fill };

// Alt a fill, Ctrl+Shift a filled rectangle, Ctrl an outline one, Shift a line, else a stroke.
drawing_tool tool_for_shift_state(uint8_t shift_state);

struct glyph_cell {
  int column, row;
};

// The cells of the straight line from a to b, a first and b last: one cell a step along the longer
// side, the other side rounded to the nearest cell, so a diagonal is a run of diagonal steps.
std::vector<glyph_cell> line_cells(glyph_cell a, glyph_cell b);

void put_cell(glyph13::glyph& g, glyph_cell c, bool ink);  // sets (ink) or clears the cell's pixel
bool cell_is_set(const glyph13::glyph& g, glyph_cell c);    // the cell's pixel is set

void draw_line(glyph13::glyph& g, glyph_cell a, glyph_cell b, bool ink);  // every cell of line_cells
// The rectangle with corners a and b: its edges, or every cell inside them too.
void draw_rectangle(glyph13::glyph& g, glyph_cell a, glyph_cell b, bool filled, bool ink);
// The cells of start's value joined to it through edges (not corners) within width x height take
// the value ink.
void flood_fill(glyph13::glyph& g, int width, int height, glyph_cell start, bool ink);
