// SPDX-License-Identifier: MIT
// The fonts read through FreeType: X11 PCF, OpenType bitmap fonts (.otb), TrueType and OpenType
// fonts at a pixel size, Windows .FON and font resources (.FNT). Their glyphs are taken exactly as
// FreeType draws them. The page's build has no FreeType: there the reader says which program reads
// these fonts.
#pragma once

#include <cstdint>
#include <vector>

#include "convert.h"

namespace glyph13 {

// A font through FreeType: the bitmap strike of --size N pixels (the font's only one without
// --size), or a scalable font's outlines drawn in monochrome at N pixels. The cell holds every
// glyph whole, from the ascent above the baseline to the descent below it; a Unicode font's
// glyphs are placed by the code page of --codepage (437 by default), another font's at its own codes.
bool read_freetype(const input& in, const options& opt, font_data& font, report& r);

// Whether the bytes are a Windows font resource: a version 2 or 3 header whose size field is the
// file's size.
bool is_windows_font_resource(const std::vector<uint8_t>& bytes);

}  // namespace glyph13
