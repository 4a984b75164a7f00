// SPDX-License-Identifier: MIT
// The extended mode's glyphs when the font is not the classic table's 256 glyphs of 8x8: a store
// of the font's own size and count, and the screen for it over the classic layout. The grid shows
// W x H cells as large as fit its square, the rest of the square in the grid's frame colour; the
// character map shows the glyphs at their real size, a page at a time, with the page's codes and
// the font's size written under it. Labels, numbers and file texts are drawn in the built-in 8x8
// font there, the edited glyphs only in the grid and the map.
#pragma once

#include <cstdint>

#include "glyph13/font_model.h"

// The edited glyphs: the font's size, its glyphs, their Unicode values; made at its first use, so
// memory short at the start is for the program to report.
glyph13::font_data& store();
extern int current_code;          // the glyph being edited, 0 to N - 1

bool fits_classic_table(const glyph13::font_data& font);  // 256 glyphs of 8x8: the classic table holds it
int store_glyph_count();                                  // N
// Every change to the store's glyphs or Unicode values is noted, so that what compares the store
// with an older copy can tell at once when nothing changed since.
void note_store_change();
unsigned long store_changes();  // the changes noted so far

void start_store_screen();  // puts the store's screen in place of the classic views and draws it
void stop_store_screen();   // the classic views again
// On the classic screen: the store's size and count ("8x8, 256 glyphs") in place of "total file
// space 2048 bytes", for a font whose file is not a .fnt.
void put_size_in_place_of_file_space();

bool in_store_grid(uint16_t mx, uint16_t my);  // the pointer is on one of the glyph's W x H cells
int store_column_at(uint16_t mx);              // its column, on the grid
int store_row_at(uint16_t my);                 // its row, on the grid

// Glyph code's map cell marked, when it is on the page shown: its clear pixels in mark_color, its
// set ones in color.
void put_marked_store_glyph(int code, uint8_t color, uint8_t mark_color);
void move_to_glyph(long code);  // the current glyph becomes code, kept within 0 to N - 1
int map_page_size();            // glyphs a page of the character map holds
