// SPDX-License-Identifier: MIT
#include "store_history.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "palette.h"
#include "sized.h"

namespace {

struct glyph_change {
  int code;
  glyph13::glyph before, after;
};

using unicode_table = std::vector<std::vector<glyph13::unicode_text>>;

struct step {
  std::vector<glyph_change> glyphs;
  bool unicode_changed = false;
  unicode_table unicode_before, unicode_after;
  std::vector<uint8_t> palette_before, palette_after;  // empty when the palette stayed
};

std::vector<step> steps;  // oldest first (a vector: it takes no memory before the program starts)
size_t done = 0;         // steps done: undo takes back steps[done - 1], redo does steps[done]
size_t kept_bytes = 0;
std::vector<glyph13::glyph> state_glyphs;  // the state the steps lead to
unicode_table state_unicode;
glyph13::palette_data state_palette{};
unsigned long state_changes = 0;  // store_changes() when the state was taken

// The memory a step takes, about.
size_t bytes_of(const step& s) {
  size_t unicode = 0;
  for (const auto& entry : s.unicode_before) unicode += 16 * (entry.size() + 1);
  return sizeof(step) + s.glyphs.size() * sizeof(glyph_change) + (s.unicode_changed ? 2 * unicode : 0) +
         2 * s.palette_before.size();
}

// The store and the palette as they are become the state the steps lead to.
void take_state() {
  state_changes = store_changes();
  state_glyphs = store().glyphs;
  state_unicode = store().unicode;
  std::memcpy(state_palette.data(), palette, palette_size);
}

// The step from the state to memory as it is now; the store is compared only when it changed since.
step step_to_memory() {
  step s;
  const bool store_changed = store_changes() != state_changes;
  for (size_t k = 0; store_changed && k < store().glyphs.size(); ++k) {
    if (store().glyphs[k] != state_glyphs[k]) s.glyphs.push_back({static_cast<int>(k), state_glyphs[k], store().glyphs[k]});
  }
  if (store_changed && store().unicode != state_unicode) {
    s.unicode_changed = true;
    s.unicode_before = state_unicode;
    s.unicode_after = store().unicode;
  }
  if (std::memcmp(state_palette.data(), palette, palette_size) != 0) {
    s.palette_before.assign(state_palette.begin(), state_palette.end());
    s.palette_after.assign(palette, palette + palette_size);
  }
  return s;
}

// One side of a step into memory.
int apply(const step& s, bool forward) {
  for (const glyph_change& c : s.glyphs) store().glyphs[static_cast<size_t>(c.code)] = forward ? c.after : c.before;
  if (s.unicode_changed) store().unicode = forward ? s.unicode_after : s.unicode_before;
  note_store_change();
  const bool palette_changed = !s.palette_before.empty();
  if (palette_changed) std::memcpy(palette, (forward ? s.palette_after : s.palette_before).data(), palette_size);
  take_state();
  return (s.glyphs.empty() && !s.unicode_changed ? changed_nothing : changed_glyphs) |
         (palette_changed ? changed_palette : changed_nothing);
}

}  // namespace

void start_store_history() {
  free_store_history();
  take_state();
}

void record_store_change() {
  step s = step_to_memory();
  if (s.glyphs.empty() && !s.unicode_changed && s.palette_before.empty()) return;
  while (steps.size() > done) {  // a change after undos forgets the steps that redo would give
    kept_bytes -= bytes_of(steps.back());
    steps.pop_back();
  }
  kept_bytes += bytes_of(s);
  steps.push_back(std::move(s));
  ++done;
  while (kept_bytes > store_history_bytes && steps.size() > 1) {
    kept_bytes -= bytes_of(steps.front());
    steps.erase(steps.begin());
    --done;
  }
  take_state();
}

int undo_store_change() { return done == 0 ? changed_nothing : apply(steps[--done], false); }
int redo_store_change() { return done == steps.size() ? changed_nothing : apply(steps[done++], true); }

void free_store_history() {
  std::vector<step>().swap(steps);
  done = kept_bytes = 0;
  std::vector<glyph13::glyph>().swap(state_glyphs);
  unicode_table().swap(state_unicode);
}
