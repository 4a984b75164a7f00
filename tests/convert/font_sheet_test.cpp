// SPDX-License-Identifier: MIT
// The sheet of the default font that docs/files.md shows: made by the converter, 16×16 characters
// at 4×, and still the font the build makes, so that the docs show the font people get.
#include "convert_support.h"

using namespace convert_test;

namespace {

class font_sheet : public in_folder {};

fs::path docs_sheet() { return fs::path(GLYPH13_SOURCE_DIR) / "docs" / "font.png"; }

TEST_F(font_sheet, the_docs_sheet_reads_back_as_the_default_font) {
  const run_result r = convert(docs_sheet().string() + " back.fnt --scale 4");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(file_bytes("back.fnt"), file_bytes(default_font()))
      << "make the sheet again: glyph13-convert build/defaults/fnt8x8.fnt docs/font.png --scale 4";
}

TEST_F(font_sheet, the_docs_sheet_is_16_by_16_characters_at_4x) {
  const bytes png = file_bytes(docs_sheet());
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(bytes(png.begin() + 16, png.begin() + 24), (bytes{0, 0, 2, 0, 0, 0, 2, 0}));  // 512 x 512
}

}  // namespace
