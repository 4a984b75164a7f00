// SPDX-License-Identifier: MIT
// Undo steps in a ring of bytes taken once: each step keeps what one change did (the glyphs it
// changed as they were and became, the Unicode values of the codes whose values changed, the
// palette bytes that changed), one after another. A step that does not fit in the room left, or
// one past the ring's limit of steps, makes the oldest steps go; one larger than the whole ring is
// not kept, and the history starts again after it. The extended mode has two: the classic table's
// (history.h) and the store's (store_history.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glyph13/font_model.h"

inline constexpr int history_steps = 1024;  // changes that can be undone; the oldest go first

// What an undo or redo changed.
inline constexpr int changed_nothing = 0, changed_glyphs = 1, changed_palette = 2;

// What a ring's steps are taken from and put back into, besides the palette in memory.
struct step_source {
  glyph13::font_data& (*glyphs)();  // the glyphs and Unicode values the steps change, as they are now
  unsigned long (*changes)();       // changes to them noted so far; null: they are compared every time
  void (*put_back)();               // after an undo or redo changed them
};

// A ring and the state its steps lead to: the glyphs, Unicode values and palette as they were when
// the last step was recorded, undone or redone.
struct step_ring {
  step_source source;
  size_t step_limit;        // steps kept at most
  uint8_t* bytes = nullptr;
  size_t capacity = 0;      // bytes of the ring
  size_t oldest = 0;        // where the oldest step kept starts
  size_t kept = 0;          // bytes of the steps kept, from the oldest on
  size_t done = 0;          // bytes of the steps done: undo takes back the one ending there
  size_t steps_kept = 0;    // steps kept
  size_t steps_done = 0;    // steps done
  std::vector<glyph13::glyph> state_glyphs{};
  std::vector<std::vector<glyph13::unicode_text>> state_unicode{};
  glyph13::palette_data state_palette{};
  unsigned long state_changes = 0;  // source.changes() when the state was taken
};

size_t one_glyph_step_bytes(const glyph13::font_data& font);  // a step of one glyph, or of one colour
size_t largest_step_bytes(const glyph13::font_data& font);    // every glyph, Unicode value and palette byte

// Takes a ring of a number of bytes (giving back one taken before); false, after a one-line
// message, when its memory cannot be had: no change can then be undone.
bool take_step_ring(step_ring& ring, size_t bytes);
void free_step_ring(step_ring& ring);    // forgets every step and gives the ring back
void start_step_ring(step_ring& ring);   // memory as it is becomes the only state
void record_ring_step(step_ring& ring);  // after a command: a step when memory differs from the state
bool can_undo_ring_step(const step_ring& ring);  // a step is done
bool can_redo_ring_step(const step_ring& ring);  // a step was undone
void put_ring_state_back(step_ring& ring);       // memory as the state holds it
int undo_ring_step(step_ring& ring);             // back one step; what changed
int redo_ring_step(step_ring& ring);             // on one step; what changed
