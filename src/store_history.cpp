// SPDX-License-Identifier: MIT
#include "store_history.h"

#include <algorithm>
#include <cstdint>

#include "sized.h"
#include "step_ring.h"

namespace {

// Ties one step ring to the store: its glyphs, its change count and the call made after a step is
// put back. Allocating the ring empties its state, so start_store_history must follow before a
// change is recorded.
glyph13::font_data& store_glyphs() { return store(); }

// The store's steps: as many as its ring holds.
step_ring ring{.source = {store_glyphs, store_changes, note_store_change}, .step_limit = SIZE_MAX};

}  // namespace

size_t store_history_ring_bytes(const glyph13::font_data& font) {
  // An 8x8 font's one-glyph step is 14 + 18 = 32 bytes, so 1024 of them take 32768.
  return std::min(store_history_bytes, history_steps * one_glyph_step_bytes(font) + 2 * largest_step_bytes(font));
}

bool allocate_store_history() { return take_step_ring(ring, store_history_ring_bytes(store())); }
size_t store_history_capacity() { return ring.capacity; }
size_t store_history_kept() { return ring.kept; }
void start_store_history() { start_step_ring(ring); }
void record_store_change() { record_ring_step(ring); }
int undo_store_change() { return undo_ring_step(ring); }
int redo_store_change() { return redo_ring_step(ring); }
void free_store_history() { free_step_ring(ring); }
