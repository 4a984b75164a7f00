// SPDX-License-Identifier: MIT
// The preview line of the extended screen: a text in the edited font, at the bottom right between
// the texts under the character map and the status line, 128 pixels wide. The text runs at 1x
// over as many lines of the glyphs' height as fit, with a line at 2x under them when three lines
// of that height fit; the glyphs stand side by side at their own width. What it shows is drawn
// again as soon as it changes: the text, a glyph it shows, the colour.
//
// The text is kept as UTF-8 in $XDG_CONFIG_HOME/glyph13/preview.txt ($HOME/.config when
// XDG_CONFIG_HOME is not set); a missing, unreadable or empty file gives the default text. Each
// character is drawn as the glyph the font's Unicode table gives it, or in a font without a table
// as the glyph of its code page 437 code; a character the font has no glyph for is drawn as "?".
#pragma once

#include <cstdint>
#include <string>

#include "glyph13/font_model.h"

// A pangram, then the digits and punctuation.
inline constexpr char default_preview_text[] =
    "The quick brown fox jumps over the lazy dog. 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
inline constexpr size_t most_preview_characters = 200;  // a text longer than this is cut

// What the preview draws: the font's size, count and Unicode table, and its glyphs as they are now.
struct preview_font {
  const glyph13::font_data* font;
  glyph13::glyph (*glyph_at)(int code);
  unsigned long table_changes;  // changes whenever the Unicode table may have changed
};

void read_preview_text();  // the kept text, or the default

// F2: typed keys add to the text and Backspace takes its last character away, each shown at once
// through show (which draws the preview and the status line); Enter keeps the text, ESC puts back
// the one there was. The text starts as a selected field does: a character typed first starts a
// new text, a Backspace first edits the old one from its end. Meanwhile the status line shows the
// text's end and what Enter and ESC do.
void edit_preview_text(void (*show)());

// Draws the preview from row top down to the status line, in color, where it differs from what
// was last drawn.
void put_preview(const preview_font& shown, int16_t top, uint8_t color);
void preview_drawn_over();  // the screen was drawn anew: the next put draws it all
