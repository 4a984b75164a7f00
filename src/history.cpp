// SPDX-License-Identifier: MIT
#include "history.h"

#include <cstring>

namespace {

// The table's glyphs as a font of 8x8, without Unicode values: the glyphs the ring's steps change.
glyph13::font_data& table_font() {
  static glyph13::font_data table = [] {
    glyph13::font_data f;
    f.unicode.clear();
    return f;
  }();
  return table;
}

// The glyph table as it is now, in table_font.
glyph13::font_data& table_glyphs() {
  glyph13::font_data& table = table_font();
  for (int k = 0; k < glyph_count; ++k) {
    for (int r = 0; r < glyph_rows; ++r) table.glyphs[static_cast<size_t>(k)][static_cast<size_t>(r)] = font[k][r];
  }
  return table;
}

// table_font's glyphs back into the glyph table.
void put_table_back() {
  const glyph13::font_data& table = table_font();
  for (int k = 0; k < glyph_count; ++k) {
    for (int r = 0; r < glyph_rows; ++r) {
      font[k][r] = static_cast<uint8_t>(table.glyphs[static_cast<size_t>(k)][static_cast<size_t>(r)]);
    }
  }
}

// The table's steps: history_steps of them, however large.
step_ring ring{.source = {table_glyphs, nullptr, put_table_back}, .step_limit = history_steps};

// An undo or redo to the state a step leads to, from the state the ring holds: what a command
// changed without a step yet (a drag under way) goes too. What changed is what differs from before.
int step_to_state(bool (*can_step)(const step_ring&), int (*ring_step)(step_ring&)) {
  if (!can_step(ring)) return changed_nothing;
  uint8_t glyphs_before[font_file_size], palette_before[palette_size];
  copy_glyphs(glyphs_before);
  std::memcpy(palette_before, palette, palette_size);
  put_ring_state_back(ring);
  ring_step(ring);
  const bool palette_changed = std::memcmp(palette, palette_before, palette_size) != 0;
  return (glyphs_match(glyphs_before) ? changed_nothing : changed_glyphs) | (palette_changed ? changed_palette : 0);
}

}  // namespace

size_t history_ring_bytes() { return history_steps * largest_step_bytes(table_font()); }
uint8_t allocate_history() { return take_step_ring(ring, history_ring_bytes()) ? 1 : 0; }
void free_history() { free_step_ring(ring); }
size_t history_capacity() { return ring.capacity; }
size_t history_kept() { return ring.kept; }
void start_history() { start_step_ring(ring); }
void record_change() { record_ring_step(ring); }
int undo_change() { return step_to_state(can_undo_ring_step, undo_ring_step); }
int redo_change() { return step_to_state(can_redo_ring_step, redo_ring_step); }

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
