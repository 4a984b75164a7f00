// SPDX-License-Identifier: MIT
// The undo history of a store of any glyph size (sized.h): each step keeps what it changed (the
// glyphs it changed as they were and became, the Unicode values and the palette when they
// changed), so a step of one glyph takes a few hundred bytes at the largest size. The oldest
// steps go when the steps kept would take more than store_history_bytes.
#pragma once

#include <cstddef>

#include "history.h"  // changed_nothing, changed_glyphs, changed_palette

inline constexpr size_t store_history_bytes = size_t{8} << 20;  // 8 MB

void start_store_history();   // the store and the palette in memory become the only state
void record_store_change();   // after a command: a step when the store or the palette differ from the state
int undo_store_change();      // back one step; what changed, as undo_change
int redo_store_change();      // on one step
void free_store_history();    // forgets every step and gives the memory back
