// SPDX-License-Identifier: MIT
#include "step_ring.h"

#include <algorithm>
#include <cstring>

#include "palette.h"
#include "platform/platform.h"

namespace {

// ---- A step in bytes ----
// Its size (4 bytes); its glyph records, an end mark; its Unicode records, an end mark; its
// palette records, an end mark; its size again, so that undo finds a step's start from its end.
// A glyph record is the glyph's code (2 bytes) and its rows before and after; a row takes one
// byte up to 8 pixels wide, else two. A Unicode record is the code and its values before and
// after: a count of texts (2 bytes), each a length (2 bytes) and its code points (4 bytes each).
// A palette record is the byte's place in the palette (2 bytes) and the byte before and after.
// Numbers are in the machine's own order: the ring never leaves the program.

using unicode_entry = std::vector<glyph13::unicode_text>;

constexpr uint16_t end_mark = 0xFFFF;  // no code and no palette place is as high
constexpr size_t size_bytes = 4, mark_bytes = 2, code_bytes = 2;
constexpr size_t frame_bytes = 2 * size_bytes + 3 * mark_bytes;  // a step that changed nothing
constexpr size_t palette_record_bytes = code_bytes + 2;
constexpr size_t entry_count_bytes = 2, text_length_bytes = 2, code_point_bytes = 4;

// ---- The ring ----

// The place in the ring a number of bytes after the oldest step's start.
size_t place(const step_ring& ring, size_t from_oldest) { return (ring.oldest + from_oldest) % ring.capacity; }

void copy_into_ring(step_ring& ring, size_t at, const uint8_t* bytes, size_t n) {
  const size_t first = std::min(n, ring.capacity - at);
  std::memcpy(ring.bytes + at, bytes, first);
  std::memcpy(ring.bytes, bytes + first, n - first);
}

void copy_from_ring(const step_ring& ring, size_t at, uint8_t* bytes, size_t n) {
  const size_t first = std::min(n, ring.capacity - at);
  std::memcpy(bytes, ring.bytes + at, first);
  std::memcpy(bytes + first, ring.bytes, n - first);
}

// Puts a step's bytes into the ring from a place on, round its end; or, counting, only adds up
// how many there are.
struct step_writer {
  step_ring& ring;
  bool counting;
  size_t at = 0;
  size_t size = 0;
  void put(const void* data, size_t n) {
    size += n;
    if (counting) return;
    copy_into_ring(ring, at, static_cast<const uint8_t*>(data), n);
    at = (at + n) % ring.capacity;
  }
  void put16(uint16_t value) { put(&value, sizeof value); }
  void put32(uint32_t value) { put(&value, sizeof value); }
};

// Takes a step's bytes from the ring, from a place on.
struct step_reader {
  const step_ring& ring;
  size_t at;
  void get(void* data, size_t n) {
    copy_from_ring(ring, at, static_cast<uint8_t*>(data), n);
    at = (at + n) % ring.capacity;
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

unsigned long changes_of(const step_source& source) { return source.changes != nullptr ? source.changes() : 0; }

// The glyphs and the palette as they are become the state the steps lead to.
void take_state(step_ring& ring, const glyph13::font_data& now) {
  ring.state_changes = changes_of(ring.source);
  ring.state_glyphs = now.glyphs;
  ring.state_unicode = now.unicode;
  std::memcpy(ring.state_palette.data(), palette, palette_size);
}

// ---- Records ----

size_t row_bytes(const glyph13::font_data& font) { return font.width > 8 ? 2 : 1; }
size_t glyph_bytes(const glyph13::font_data& font) { return row_bytes(font) * static_cast<size_t>(font.height); }
size_t glyph_record_bytes(const glyph13::font_data& font) { return code_bytes + 2 * glyph_bytes(font); }

size_t entry_bytes(const unicode_entry& entry) {
  size_t bytes = entry_count_bytes;
  for (const glyph13::unicode_text& text : entry) bytes += text_length_bytes + code_point_bytes * text.size();
  return bytes;
}

// A glyph's rows as its record holds them, low byte first.
void put_glyph(step_writer& w, const glyph13::font_data& font, const glyph13::glyph& g) {
  uint8_t bytes[2 * glyph13::max_glyph_height];
  const size_t per_row = row_bytes(font);
  for (size_t i = 0; i < glyph_bytes(font); ++i) bytes[i] = static_cast<uint8_t>(g[i / per_row] >> (8 * (i % per_row)));
  w.put(bytes, glyph_bytes(font));
}

glyph13::glyph get_glyph(step_reader& r, const glyph13::font_data& font) {
  uint8_t bytes[2 * glyph13::max_glyph_height];
  const size_t per_row = row_bytes(font);
  r.get(bytes, glyph_bytes(font));
  glyph13::glyph g{};
  for (size_t i = 0; i < glyph_bytes(font); ++i) {
    g[i / per_row] = static_cast<glyph13::glyph_row>(g[i / per_row] | bytes[i] << (8 * (i % per_row)));
  }
  return g;
}

void put_entry(step_writer& w, const unicode_entry& entry) {
  w.put16(static_cast<uint16_t>(entry.size()));
  for (const glyph13::unicode_text& text : entry) {
    w.put16(static_cast<uint16_t>(text.size()));
    w.put(text.data(), code_point_bytes * text.size());
  }
}

unicode_entry get_entry(step_reader& r) {
  unicode_entry entry(r.get16());
  for (glyph13::unicode_text& text : entry) {
    text.resize(r.get16());
    r.get(text.data(), code_point_bytes * text.size());
  }
  return entry;
}

// The step from the state to memory as it is now; the glyphs are compared only when they changed
// since, or when their changes are not noted. A code has one entry of Unicode values a glyph.
void put_step(step_writer& w, const glyph13::font_data& now, uint32_t size) {
  const step_ring& ring = w.ring;
  const bool glyphs_changed = ring.source.changes == nullptr || ring.source.changes() != ring.state_changes;
  w.put32(size);
  for (size_t k = 0; glyphs_changed && k < now.glyphs.size(); ++k) {
    if (now.glyphs[k] == ring.state_glyphs[k]) continue;
    w.put16(static_cast<uint16_t>(k));
    put_glyph(w, now, ring.state_glyphs[k]);
    put_glyph(w, now, now.glyphs[k]);
  }
  w.put16(end_mark);
  const size_t entries = std::min(now.unicode.size(), ring.state_unicode.size());
  for (size_t k = 0; glyphs_changed && k < entries; ++k) {
    if (now.unicode[k] == ring.state_unicode[k]) continue;
    w.put16(static_cast<uint16_t>(k));
    put_entry(w, ring.state_unicode[k]);
    put_entry(w, now.unicode[k]);
  }
  w.put16(end_mark);
  for (size_t i = 0; i < palette_size; ++i) {
    if (ring.state_palette[i] == palette[i]) continue;
    w.put16(static_cast<uint16_t>(i));
    w.put(&ring.state_palette[i], 1);
    w.put(&palette[i], 1);
  }
  w.put16(end_mark);
  w.put32(size);
}

// One side of the step that starts at a place of the ring into memory; what it changed.
int apply(step_ring& ring, size_t start, bool forward) {
  glyph13::font_data& now = ring.source.glyphs();
  step_reader r{ring, start};
  r.get32();
  int changed = changed_nothing;
  for (uint16_t code = r.get16(); code != end_mark; code = r.get16()) {
    const glyph13::glyph before = get_glyph(r, now), after = get_glyph(r, now);
    now.glyphs[code] = forward ? after : before;
    changed |= changed_glyphs;
  }
  for (uint16_t code = r.get16(); code != end_mark; code = r.get16()) {
    unicode_entry before = get_entry(r), after = get_entry(r);
    now.unicode[code] = std::move(forward ? after : before);
    changed |= changed_glyphs;
  }
  for (uint16_t at = r.get16(); at != end_mark; at = r.get16()) {
    uint8_t before = 0, after = 0;
    r.get(&before, 1);
    r.get(&after, 1);
    palette[at] = forward ? after : before;
    changed |= changed_palette;
  }
  if (changed & changed_glyphs) ring.source.put_back();
  take_state(ring, now);
  return changed;
}

uint32_t size_at(const step_ring& ring, size_t at) { return step_reader{ring, at}.get32(); }

// The oldest step goes.
void drop_oldest(step_ring& ring) {
  const size_t size = size_at(ring, ring.oldest);
  ring.oldest = (ring.oldest + size) % ring.capacity;
  ring.kept -= size;
  ring.done -= size;
  --ring.steps_kept;
  --ring.steps_done;
}

// The steps go; the ring stays.
void empty_ring(step_ring& ring) { ring.oldest = ring.kept = ring.done = ring.steps_kept = ring.steps_done = 0; }

}  // namespace

size_t one_glyph_step_bytes(const glyph13::font_data& font) {
  return frame_bytes + std::max(glyph_record_bytes(font), 3 * palette_record_bytes);
}

size_t largest_step_bytes(const glyph13::font_data& font) {
  size_t table = 0;
  for (const unicode_entry& entry : font.unicode) table += code_bytes + 2 * entry_bytes(entry);
  return frame_bytes + font.glyphs.size() * glyph_record_bytes(font) + table + palette_size * palette_record_bytes;
}

bool take_step_ring(step_ring& ring, size_t bytes) {
  free_step_ring(ring);
  ring.bytes = static_cast<uint8_t*>(allocate_zeroed(bytes, 1));
  if (ring.bytes == nullptr) {
    console_printf("error allocating the undo history\n");
    return false;
  }
  ring.capacity = bytes;
  return true;
}

void free_step_ring(step_ring& ring) {
  if (ring.bytes != nullptr) release(ring.bytes);
  ring.bytes = nullptr;
  ring.capacity = 0;
  empty_ring(ring);
  std::vector<glyph13::glyph>().swap(ring.state_glyphs);
  std::vector<unicode_entry>().swap(ring.state_unicode);
}

void start_step_ring(step_ring& ring) {
  empty_ring(ring);
  take_state(ring, ring.source.glyphs());
}

void record_ring_step(step_ring& ring) {
  const glyph13::font_data& now = ring.source.glyphs();
  step_writer count{ring, true};
  put_step(count, now, 0);
  if (count.size == frame_bytes) return;  // nothing changed
  ring.kept = ring.done;                  // a change after undos forgets the steps that redo would give
  ring.steps_kept = ring.steps_done;
  if (count.size > ring.capacity) {
    if (ring.capacity > 0) console_printf("this change is larger than the undo history: it starts again after it\n");
    empty_ring(ring);
    take_state(ring, now);
    return;
  }
  while (ring.capacity - ring.kept < count.size || ring.steps_kept >= ring.step_limit) drop_oldest(ring);
  step_writer write{ring, false, place(ring, ring.kept)};
  put_step(write, now, static_cast<uint32_t>(count.size));
  ring.kept += count.size;
  ring.done = ring.kept;
  ring.steps_done = ++ring.steps_kept;
  take_state(ring, now);
}

bool can_undo_ring_step(const step_ring& ring) { return ring.done > 0; }
bool can_redo_ring_step(const step_ring& ring) { return ring.done < ring.kept; }

void put_ring_state_back(step_ring& ring) {
  glyph13::font_data& now = ring.source.glyphs();
  now.glyphs = ring.state_glyphs;
  now.unicode = ring.state_unicode;
  std::memcpy(palette, ring.state_palette.data(), palette_size);
  ring.source.put_back();
}

int undo_ring_step(step_ring& ring) {
  if (!can_undo_ring_step(ring)) return changed_nothing;
  ring.done -= size_at(ring, place(ring, ring.done - size_bytes));
  --ring.steps_done;
  return apply(ring, place(ring, ring.done), false);
}

int redo_ring_step(step_ring& ring) {
  if (!can_redo_ring_step(ring)) return changed_nothing;
  const size_t start = ring.done;
  ring.done += size_at(ring, place(ring, start));
  ++ring.steps_done;
  return apply(ring, place(ring, start), true);
}
