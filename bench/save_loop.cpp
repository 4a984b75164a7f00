// SPDX-License-Identifier: MIT
// save_loop FONT [COUNT]: opens FONT by name as the extended mode does and saves it COUNT times
// (without COUNT, until it is killed), flipping the top left pixel of glyph 0 before each save, so
// that the file is always the font as it was or with that one pixel flipped. bench/kill_trials.sh
// kills it at random moments to see that a killed save never leaves a torn file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "documents.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: save_loop FONT [COUNT]\n");
    return 2;
  }
  glyph13::font_data glyphs;
  std::string message;
  if (!open_font_document(argv[1], glyphs, message)) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  const long count = argc == 3 ? std::atol(argv[2]) : -1;
  for (long i = 0; count < 0 || i < count; ++i) {
    glyphs.glyphs[0][0] ^= 1;
    if (!save_font_document(glyphs, message)) {
      std::fprintf(stderr, "%s\n", message.c_str());
      return 1;
    }
  }
  close_documents();
  return 0;
}
