// SPDX-License-Identifier: MIT
// What the save-by-name fuzz target does with one input, shared with the regression test that
// replays its findings and seed corpus: the first byte chooses the file (a PSF, a packed PSF or a
// BDF), the second the glyph to edit, the rest is the file. The extended mode's documents open it
// by name; when they do, one pixel of that glyph is flipped, the font saved and read back: the edit
// is there, the file is packed as it was, and nothing else changed (in a PSF no byte outside the
// edited glyph's 8, in a BDF no line outside the glyph blocks). A save that refuses leaves the
// file as it was. Returns what was wrong, or an empty string.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/file_bytes.h"
#include "../tools/by_name_checks.h"
#include "documents.h"

namespace save_checks {

using bytes = std::vector<uint8_t>;

inline void write_bytes(const std::string& name, const bytes& b) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The bytes of the file unpacked, when it was packed.
inline bytes unpacked(const bytes& b) { return by_name_checks::packed(b) ? by_name_checks::gunzip_of(b) : b; }

// Whether the PSF's bytes differ from the original only within one glyph's 8 bytes.
inline bool one_glyph_changed(const bytes& before, const bytes& after) {
  if (before.size() != after.size()) return false;
  size_t first = before.size(), last = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i]) first = std::min(first, i), last = i;
  }
  return first <= last && last - first < 8;
}

inline std::string what_else_changed(const std::string& name, const bytes& before, const bytes& after) {
  if (by_name_checks::packed(before) != by_name_checks::packed(after)) return "the save changed the file's packing";
  const bytes was = unpacked(before), now = unpacked(after);
  if (name.find(".psf") != std::string::npos) return one_glyph_changed(was, now) ? "" : "bytes beside the glyph changed";
  const bool kept = by_name_checks::lines_between_glyphs(std::string(was.begin(), was.end())) ==
                    by_name_checks::lines_between_glyphs(std::string(now.begin(), now.end()));
  return kept ? "" : "a line between the glyphs changed";
}

inline std::string check_save_by_name(const uint8_t* data, size_t size) {
  if (size < 2) return "";
  static const char* const names[] = {"font.psf", "font.psf.gz", "font.bdf"};
  const std::string name = names[data[0] % 3];
  const int code = data[1];
  bytes original(data + 2, data + size);
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0) original = by_name_checks::gzip_of(original);
  write_bytes(name, original);
  glyph13::font_data glyphs, back;
  std::string message;
  if (!open_font_document(name.c_str(), glyphs, message)) return "";  // refused at load: nothing to save
  glyphs.glyphs[code % glyphs.glyphs.size()][0] ^= 1;  // the top left pixel of one glyph
  const bool saved = save_font_document(glyphs, message);
  const bytes after = test_files::file_bytes(name);
  std::string problem;
  if (!saved) {
    problem = after == original ? "" : "a refused save changed the file";
  } else if (!reread_font_document(back, message)) {
    problem = "the saved file cannot be read again: " + message;
  } else if (back.glyphs != glyphs.glyphs || back.width != glyphs.width || back.height != glyphs.height) {
    problem = "the saved file does not read back as it was saved";
  } else {
    problem = what_else_changed(name, original, after);
  }
  close_documents();
  return problem;
}

}  // namespace save_checks
