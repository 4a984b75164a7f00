// SPDX-License-Identifier: MIT
#include "store_history.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "palette.h"
#include "platform/platform.h"
#include "sized.h"

namespace {

// ---- A step in bytes ----
// Its size (4 bytes); its glyph records, an end mark; its Unicode records, an end mark; its
// palette records, an end mark; its size again, so that undo finds a step's start from its end.
// A glyph record is the glyph's code (2 bytes) and its rows before and after; a row takes one
// byte up to 8 pixels wide, else two. A Unicode record is the code and its values before and
// after: a count of texts (2 bytes), each a length (2 bytes) and its code points (4 bytes each).
// A palette record is the byte's place in the palette (2 bytes) and the byte before and after.
// Numbers are in the machine's own order: the ring never leaves the program.

using unicode_table = std::vector<std::vector<glyph13::unicode_text>>;

constexpr uint16_t end_mark = 0xFFFF;  // no code and no palette place is as high
constexpr size_t size_bytes = 4, mark_bytes = 2, code_bytes = 2;
constexpr size_t frame_bytes = 2 * size_bytes + 3 * mark_bytes;  // a step that changed nothing
constexpr size_t palette_record_bytes = code_bytes + 2;
constexpr size_t entry_count_bytes = 2, text_length_bytes = 2, code_point_bytes = 4;

// ---- The ring ----

uint8_t* ring = nullptr;
size_t capacity = 0;  // bytes of the ring
size_t oldest = 0;    // where the oldest step kept starts
size_t kept = 0;      // bytes of the steps kept, from the oldest on
size_t done = 0;      // bytes of the steps done, from the oldest on: undo takes back the one ending there

// The place in the ring a number of bytes after the oldest step's start.
size_t place(size_t from_oldest) { return (oldest + from_oldest) % capacity; }

void copy_into_ring(size_t at, const uint8_t* bytes, size_t n) {
  const size_t first = std::min(n, capacity - at);
  std::memcpy(ring + at, bytes, first);
  std::memcpy(ring, bytes + first, n - first);
}

void copy_from_ring(size_t at, uint8_t* bytes, size_t n) {
  const size_t first = std::min(n, capacity - at);
  std::memcpy(bytes, ring + at, first);
  std::memcpy(bytes + first, ring, n - first);
}

// Puts a step's bytes into the ring from a place on, round its end; or, counting, only adds up
// how many there are.
struct step_writer {
  bool counting;
  size_t at = 0;
  size_t size = 0;
  void put(const void* data, size_t n) {
    size += n;
    if (counting) return;
    copy_into_ring(at, static_cast<const uint8_t*>(data), n);
    at = (at + n) % capacity;
  }
  void put16(uint16_t value) { put(&value, sizeof value); }
  void put32(uint32_t value) { put(&value, sizeof value); }
};

// Takes a step's bytes from the ring, from a place on.
struct step_reader {
  size_t at;
  void get(void* data, size_t n) {
    copy_from_ring(at, static_cast<uint8_t*>(data), n);
    at = (at + n) % capacity;
  }
  uint16_t get16() {
    uint16_t value = 0;
    get(&value, sizeof value);
    return value;
  }
  uint32_t get32() {
    uint32_t value = 0;
    get(&value, sizeof value);
    return value;
  }
};

// ---- The state the steps lead to ----

std::vector<glyph13::glyph> state_glyphs;
unicode_table state_unicode;
glyph13::palette_data state_palette{};
unsigned long state_changes = 0;  // store_changes() when the state was taken

// The store and the palette as they are become the state the steps lead to.
void take_state() {
  state_changes = store_changes();
  state_glyphs = store().glyphs;
  state_unicode = store().unicode;
  std::memcpy(state_palette.data(), palette, palette_size);
}

// ---- Records ----

size_t row_bytes(const glyph13::font_data& font) { return font.width > 8 ? 2 : 1; }
size_t glyph_bytes(const glyph13::font_data& font) { return row_bytes(font) * static_cast<size_t>(font.height); }
size_t glyph_record_bytes(const glyph13::font_data& font) { return code_bytes + 2 * glyph_bytes(font); }

size_t entry_bytes(const std::vector<glyph13::unicode_text>& entry) {
  size_t bytes = entry_count_bytes;
  for (const glyph13::unicode_text& text : entry) bytes += text_length_bytes + code_point_bytes * text.size();
  return bytes;
}

// A glyph's rows as its record holds them, low byte first.
void put_glyph(step_writer& w, const glyph13::glyph& g) {
  uint8_t bytes[2 * glyph13::max_glyph_height];
  const size_t per_row = row_bytes(store());
  for (size_t i = 0; i < glyph_bytes(store()); ++i) bytes[i] = static_cast<uint8_t>(g[i / per_row] >> (8 * (i % per_row)));
  w.put(bytes, glyph_bytes(store()));
}

glyph13::glyph get_glyph(step_reader& r) {
  uint8_t bytes[2 * glyph13::max_glyph_height];
  const size_t per_row = row_bytes(store());
  r.get(bytes, glyph_bytes(store()));
  glyph13::glyph g{};
  for (size_t i = 0; i < glyph_bytes(store()); ++i) {
    g[i / per_row] = static_cast<glyph13::glyph_row>(g[i / per_row] | bytes[i] << (8 * (i % per_row)));
  }
  return g;
}

void put_entry(step_writer& w, const std::vector<glyph13::unicode_text>& entry) {
  w.put16(static_cast<uint16_t>(entry.size()));
  for (const glyph13::unicode_text& text : entry) {
    w.put16(static_cast<uint16_t>(text.size()));
    w.put(text.data(), code_point_bytes * text.size());
  }
}

std::vector<glyph13::unicode_text> get_entry(step_reader& r) {
  std::vector<glyph13::unicode_text> entry(r.get16());
  for (glyph13::unicode_text& text : entry) {
    text.resize(r.get16());
    r.get(text.data(), code_point_bytes * text.size());
  }
  return entry;
}

// The step from the state to memory as it is now; the store is compared only when it changed
// since. A code has one entry of Unicode values a glyph.
void put_step(step_writer& w, uint32_t size) {
  const bool store_changed = store_changes() != state_changes;
  w.put32(size);
  for (size_t k = 0; store_changed && k < store().glyphs.size(); ++k) {
    if (store().glyphs[k] == state_glyphs[k]) continue;
    w.put16(static_cast<uint16_t>(k));
    put_glyph(w, state_glyphs[k]);
    put_glyph(w, store().glyphs[k]);
  }
  w.put16(end_mark);
  const size_t entries = std::min(store().unicode.size(), state_unicode.size());
  for (size_t k = 0; store_changed && k < entries; ++k) {
    if (store().unicode[k] == state_unicode[k]) continue;
    w.put16(static_cast<uint16_t>(k));
    put_entry(w, state_unicode[k]);
    put_entry(w, store().unicode[k]);
  }
  w.put16(end_mark);
  for (size_t i = 0; i < palette_size; ++i) {
    if (state_palette[i] == palette[i]) continue;
    w.put16(static_cast<uint16_t>(i));
    w.put(&state_palette[i], 1);
    w.put(&palette[i], 1);
  }
  w.put16(end_mark);
  w.put32(size);
}

// One side of the step that starts at a place of the ring into memory; what it changed.
int apply(size_t start, bool forward) {
  step_reader r{start};
  r.get32();
  int changed = changed_nothing;
  for (uint16_t code = r.get16(); code != end_mark; code = r.get16()) {
    const glyph13::glyph before = get_glyph(r), after = get_glyph(r);
    store().glyphs[code] = forward ? after : before;
    changed |= changed_glyphs;
  }
  for (uint16_t code = r.get16(); code != end_mark; code = r.get16()) {
    std::vector<glyph13::unicode_text> before = get_entry(r), after = get_entry(r);
    store().unicode[code] = std::move(forward ? after : before);
    changed |= changed_glyphs;
  }
  for (uint16_t at = r.get16(); at != end_mark; at = r.get16()) {
    uint8_t before = 0, after = 0;
    r.get(&before, 1);
    r.get(&after, 1);
    palette[at] = forward ? after : before;
    changed |= changed_palette;
  }
  if (changed & changed_glyphs) note_store_change();
  take_state();
  return changed;
}

uint32_t size_at(size_t at) { return step_reader{at}.get32(); }

// The oldest step goes.
void drop_oldest() {
  const size_t size = size_at(oldest);
  oldest = (oldest + size) % capacity;
  kept -= size;
  done -= size;
}

// The steps go; the ring stays.
void empty_ring() { oldest = kept = done = 0; }

}  // namespace

size_t store_history_ring_bytes(const glyph13::font_data& font) {
  const size_t one_glyph = frame_bytes + std::max(glyph_record_bytes(font), 3 * palette_record_bytes);
  size_t table = 0;
  for (const auto& entry : font.unicode) table += code_bytes + 2 * entry_bytes(entry);
  const size_t largest = frame_bytes + font.glyphs.size() * glyph_record_bytes(font) + table +
                         palette_size * palette_record_bytes;
  return std::min(store_history_bytes, history_steps * one_glyph + 2 * largest);
}

bool allocate_store_history() {
  free_store_history();
  const size_t bytes = store_history_ring_bytes(store());
  ring = static_cast<uint8_t*>(allocate_zeroed(bytes, 1));
  if (ring == nullptr) {
    console_printf("error allocating the undo history\n");
    return false;
  }
  capacity = bytes;
  return true;
}

size_t store_history_capacity() { return capacity; }
size_t store_history_kept() { return kept; }

void start_store_history() {
  empty_ring();
  take_state();
}

void record_store_change() {
  step_writer count{true};
  put_step(count, 0);
  if (count.size == frame_bytes) return;  // nothing changed
  kept = done;                            // a change after undos forgets the steps that redo would give
  if (count.size > capacity) {
    if (capacity > 0) console_printf("this change is larger than the undo history: it starts again after it\n");
    empty_ring();
    take_state();
    return;
  }
  while (capacity - kept < count.size) drop_oldest();
  step_writer write{false, place(kept)};
  put_step(write, static_cast<uint32_t>(count.size));
  kept += count.size;
  done = kept;
  take_state();
}

int undo_store_change() {
  if (done == 0) return changed_nothing;
  done -= size_at(place(done - size_bytes));
  return apply(place(done), false);
}

int redo_store_change() {
  if (done == kept) return changed_nothing;
  const size_t start = done;
  done += size_at(place(start));
  return apply(place(start), true);
}

void free_store_history() {
  if (ring != nullptr) release(ring);
  ring = nullptr;
  capacity = 0;
  empty_ring();
  std::vector<glyph13::glyph>().swap(state_glyphs);
  unicode_table().swap(state_unicode);
}
