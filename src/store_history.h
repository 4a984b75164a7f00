// SPDX-License-Identifier: MIT
// The undo history of a store of any glyph size (sized.h): its steps (step_ring.h) in a ring taken
// once, when the font is opened, and sized to it: room for history_steps steps of one glyph and,
// besides them, for two of the largest steps the font can have (every glyph, every Unicode value
// and the whole palette changed at once, as a delete at code 0 nearly does), at most
// store_history_bytes. A step that does not fit in the room left makes the oldest steps go; one
// larger than the whole ring is not kept, and the history starts again after it.
#pragma once

#include <cstddef>

#include "glyph13/font_model.h"
#include "step_ring.h"  // history_steps; changed_nothing, changed_glyphs, changed_palette

inline constexpr size_t store_history_bytes = size_t{8} << 20;  // 8 MB

size_t store_history_ring_bytes(const glyph13::font_data& font);  // the ring a font's history takes
// Takes the ring for the store's font (giving back one taken before); false, after a one-line
// message, when its memory cannot be had: no change can then be undone.
bool allocate_store_history();
size_t store_history_capacity();  // the bytes of the ring taken, 0 without one
size_t store_history_kept();      // the bytes its steps take now, never more than its capacity
void start_store_history();   // the store and the palette in memory become the only state
void record_store_change();   // after a command: a step when the store or the palette differ from the state
int undo_store_change();      // back one step; what changed, as undo_change
int redo_store_change();      // on one step
void free_store_history();    // forgets every step and gives the ring back
