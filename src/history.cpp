// SPDX-License-Identifier: MIT
#include "history.h"

#include <cstring>

#include "platform/platform.h"

namespace {

constexpr int ring_states = history_steps + 1;  // the current state and the steps before it

uint8_t* ring = nullptr;  // ring_states states of state_size bytes
int oldest = 0;           // ring index of the oldest state kept
int kept = 0;             // states kept, from the oldest on
int current = 0;          // the state memory holds, counted from the oldest

uint8_t* state(int from_oldest) { return ring + static_cast<size_t>((oldest + from_oldest) % ring_states) * state_size; }

bool memory_matches(const uint8_t* s) {
  return glyphs_match(s) && std::memcmp(palette, s + font_file_size, palette_size) == 0;
}

void store_memory(uint8_t* s) {
  copy_glyphs(s);
  std::memcpy(s + font_file_size, palette, palette_size);
}

int restore_memory(const uint8_t* s) {
  int changed = changed_nothing;
  if (!glyphs_match(s)) {
    put_glyphs(s);
    changed |= changed_glyphs;
  }
  if (std::memcmp(palette, s + font_file_size, palette_size) != 0) {
    std::memcpy(palette, s + font_file_size, palette_size);
    changed |= changed_palette;
  }
  return changed;
}

}  // namespace

uint8_t allocate_history() {
  ring = static_cast<uint8_t*>(allocate_zeroed(ring_states, state_size));
  if (ring != nullptr) return 1;
  console_printf("error allocating the undo history\n");
  return 0;
}

void free_history() {
  if (ring != nullptr) release(ring);
  ring = nullptr;
}

void start_history() {
  oldest = current = 0;
  kept = 1;
  store_memory(state(0));
}

void record_change() {
  if (memory_matches(state(current))) return;
  kept = current + 1;  // a change after undos forgets the states that redo would give
  if (kept == ring_states) {
    oldest = (oldest + 1) % ring_states;
    --kept;
  }
  store_memory(state(kept));
  current = kept++;
}

int undo_change() { return current == 0 ? changed_nothing : restore_memory(state(--current)); }
int redo_change() { return current + 1 == kept ? changed_nothing : restore_memory(state(++current)); }

void copy_glyphs(uint8_t* bytes) {
  for (int k = 0; k < glyph_count; ++k) std::memcpy(bytes + glyph_rows * k, font[k], glyph_rows);
}

bool glyphs_match(const uint8_t* bytes) {
  for (int k = 0; k < glyph_count; ++k) {
    if (std::memcmp(bytes + glyph_rows * k, font[k], glyph_rows) != 0) return false;
  }
  return true;
}

void put_glyphs(const uint8_t* bytes) {
  for (int k = 0; k < glyph_count; ++k) std::memcpy(font[k], bytes + glyph_rows * k, glyph_rows);
}
