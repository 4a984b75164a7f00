// SPDX-License-Identifier: MIT
// The guides of the extended mode's grid: the baseline, the cap height and the x-height, each a
// line between two rows of the glyph's cells. A guide is a property of the font (the store's
// properties, saved with it) under its format's names: a BDF's FONT_ASCENT, CAP_HEIGHT and
// X_HEIGHT, a yaff's shift-up, cap-height and x-height; a font of another format keeps the BDF's
// names, in memory only. The cap height and the x-height count rows up from the baseline, or from
// the baseline of our own files (glyph13::font_descent) when the font has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class guide : uint8_t { baseline, cap_height, x_height };

// The line where guide g runs: n lies under the glyph's row n - 1 (0 the top edge, H the bottom
// one); none when the font does not have it.
std::optional<int> guide_line(guide g);
// g at the cursor's row: the baseline under it, the cap height and the x-height over it; false,
// with the reason in message, when the font cannot take it there (a BDF's baseline is the origin
// its glyphs stand on; a height must lie above the baseline).
bool set_guide(guide g, int cursor_row, std::string& message);
// The guides over the lines between the grid's rows of columns x rows cells of pitch pixels, the
// lines without one in the frame colour.
void put_guides(int columns, int rows, int pitch);
