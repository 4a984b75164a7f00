// SPDX-License-Identifier: MIT
// The extended mode's undo history: the glyph table and the palette as they were after each
// change, in a ring whose memory is taken at start-up.
#pragma once

#include <cstdint>

#include "font.h"
#include "palette.h"

inline constexpr int history_steps = 1024;  // changes that can be undone; the oldest go first
inline constexpr int state_size = font_file_size + palette_size;  // the glyphs, then the palette

uint8_t allocate_history();  // the ring; 0 (after a one-line message) when its memory cannot be had
void free_history();         // gives the ring back; nothing when it was never had
void start_history();        // the glyphs and the palette in memory become the only state
void record_change();        // after a command: a new step when glyphs or palette differ from the current state

// Undo and redo put a state back into the glyph table and the palette; they return what changed.
inline constexpr int changed_nothing = 0, changed_glyphs = 1, changed_palette = 2;
int undo_change();  // back to the state before the current one; nothing at the oldest
int redo_change();  // on to the state after the current one; nothing at the newest

void copy_glyphs(uint8_t* bytes);         // the 256 glyphs into 2048 bytes, in code order
bool glyphs_match(const uint8_t* bytes);  // the 256 glyphs equal those 2048 bytes
void put_glyphs(const uint8_t* bytes);    // 2048 bytes in code order into the 256 glyphs
