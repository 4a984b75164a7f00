// SPDX-License-Identifier: MIT
// The page's build, which has no FreeType: the fonts read through it are the desktop program's.
#include "freetype.h"

namespace glyph13 {

bool read_freetype(const input& in, const options&, font_data&, report& r) {
  return fail(r, where(in) + ": PCF, OTB, TrueType, OpenType and Windows FON/FNT fonts are read by the desktop program "
                             "glyph13-convert: convert them there to bdf, psf or yaff, and open that");
}

}  // namespace glyph13
