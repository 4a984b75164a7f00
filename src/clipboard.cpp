// SPDX-License-Identifier: MIT
#include "clipboard.h"

#include "glyph13/convert.h"
#include "platform/platform.h"

// Glyphs cross the clipboard as text: one function formats them with the converter's txt writer,
// the other parses that text as if it were a file. The caller's glyphs are replaced only after the
// text has parsed and its size matches, so a refused paste leaves them untouched.
void put_glyphs_on_clipboard(int width, int height, long first, std::span<const glyph13::glyph> glyphs) {
  put_clipboard_text(glyph13::txt_grid(width, height, first, glyphs));
}

bool glyphs_on_clipboard(int width, int height, std::vector<glyph13::glyph>& glyphs, std::string& message) {
  const std::string text = clipboard_text();
  if (text.empty()) {
    message = "nothing to paste: the clipboard is empty";
    return false;
  }
  glyph13::input in{"the clipboard", std::vector<uint8_t>(text.begin(), text.end())};
  glyph13::font_data grid;
  std::vector<long> codes;
  glyph13::report r;
  if (!glyph13::read_txt_codes(in, grid, codes, r)) {
    message = "nothing to paste: the clipboard holds no glyphs (" + r.error + ")";
    return false;
  }
  if (grid.width != width || grid.height != height) {
    message = "the clipboard's glyphs are " + glyph13::size_text(grid) + "; this font's are " + std::to_string(width) +
              "x" + std::to_string(height) + ": nothing pasted";
    return false;
  }
  glyphs.clear();
  // Each code indexes grid.glyphs directly; codes 65 and 70 give two adjacent entries, without the
  // gap.
  for (long code : codes) glyphs.push_back(grid.glyphs[static_cast<size_t>(code)]);
  return true;
}
