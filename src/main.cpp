// SPDX-License-Identifier: MIT
// glyph13: the font editor in a window. Without arguments it is the classic editor, exactly as it
// always was, on fnt8x8.fnt and mode13h.pal in the current folder; --extended [FONT [PALETTE]]
// starts the extended mode, made for drawing fonts, on files in any format glyph13-convert reads;
// --extended --new WxH[xN] FONT [PALETTE] on a new font of that size.
// Either exits 1 when start-up fails before the window opens.
#include <cstdio>
#include <cstring>

#include "editor.h"
#include "extended.h"
#include "platform/platform.h"

namespace {

const char help[] =
    "usage: glyph13 [--extended [FONT [PALETTE]]]\n"
    "       glyph13 --extended --new WxH[xN] FONT [PALETTE]\n"
    "The 8x8 font editor, on fnt8x8.fnt and mode13h.pal in the current folder.\n"
    "  (no option)   the classic editor\n"
    "  --extended    the extended mode: a click flips a pixel once, a drag paints, undo (Ctrl+Z)\n"
    "                and redo (Ctrl+Y), a question before unsaved work is lost; F1 lists its keys.\n"
    "                FONT and PALETTE may be in any format glyph13-convert reads, and are saved\n"
    "                back in their own; glyphs of 1x1 to 16x32 pixels, up to 512 of them\n"
    "  --new WxH[xN] an empty font of N glyphs (256 if left out) of W x H pixels, in the format\n"
    "                FONT's name gives; written at the first save\n"
    "  --help        this text\n"
    "  --version     the version\n";

bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// A file name for --extended: anything but an option.
bool file_name(const char* argument) { return argument[0] != '\0' && argument[0] != '-'; }

}  // namespace

int main(int argc, char** argv) {
  claim_keystrokes(extended_mode_has_command);  // in either mode: a page keeps the editor's keys
  if (argc == 1) return editor_main();
  if (argc == 2 && is(argv[1], "--help")) {
    std::fputs(help, stdout);
    return 0;
  }
  if (argc == 2 && is(argv[1], "--version")) {
    std::printf("glyph13 %s\n", GLYPH13_VERSION);
    return 0;
  }
  int bad = 1;  // the first argument that cannot be
  if (is(argv[1], "--extended") && argc > 2 && is(argv[2], "--new")) {
    new_font_size size{};
    if (argc < 5 || argc > 6 || !read_new_font_size(argv[3], size) || !file_name(argv[4]) ||
        (argc == 6 && !file_name(argv[5]))) {
      std::fputs("glyph13: --extended --new takes WxH or WxHxN (W 1-16, H 1-32, N 1-512), then FONT [PALETTE]\n",
                 stderr);
      return 2;
    }
    return extended_main(argv[4], argc > 5 ? argv[5] : nullptr, &size);
  } else if (is(argv[1], "--extended")) {
    bad = 2;
    while (bad < argc && bad < 4 && file_name(argv[bad])) ++bad;
    if (bad == argc) return extended_main(argc > 2 ? argv[2] : nullptr, argc > 3 ? argv[3] : nullptr);
  } else if (is(argv[1], "--help") || is(argv[1], "--version")) {
    bad = 2;
  }
  const char* what = bad == 1 && !file_name(argv[1]) ? "unknown option" : "unexpected argument";
  std::fprintf(stderr, "glyph13: %s \"%s\" (glyph13 --help lists the options)\n", what, argv[bad]);
  return 2;
}
