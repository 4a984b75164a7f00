// SPDX-License-Identifier: MIT
// Glyphs on the desktop's clipboard (platform.h) as the converter's txt grid ("= CODE" and a row
// of '#' and '.' for each pixel row), so that they go between two editors, a text editor and the page.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "glyph13/font_model.h"

// The glyphs of width x height at codes first, first + 1, ... on the clipboard.
void put_glyphs_on_clipboard(int width, int height, long first, std::span<const glyph13::glyph> glyphs);
// The glyphs of the grid on the clipboard, in the order of their codes, whatever codes it names;
// false, with message saying why, when it holds no grid of glyphs of width x height.
bool glyphs_on_clipboard(int width, int height, std::vector<glyph13::glyph>& glyphs, std::string& message);
