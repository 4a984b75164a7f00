// glyph13: the font editor in a window. Without arguments it is the classic editor, exactly as it
// always was, on fnt8x8.fnt and mode13h.pal in the current folder; --extended starts the extended
// mode, made for drawing fonts.
#include <cstdio>
#include <cstring>

#include "editor.h"
#include "extended.h"

namespace {

const char help[] =
    "usage: glyph13 [--extended]\n"
    "The 8x8 font editor, on fnt8x8.fnt and mode13h.pal in the current folder.\n"
    "  (no option)   the classic editor\n"
    "  --extended    the extended mode: a click flips a pixel once, a drag paints, undo (Ctrl+Z)\n"
    "                and redo (Ctrl+Y), a question before unsaved work is lost; F1 lists its keys\n"
    "  --help        this text\n"
    "  --version     the version\n";

bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    editor_main();
    return 0;
  }
  if (argc == 2 && is(argv[1], "--help")) {
    std::fputs(help, stdout);
    return 0;
  }
  if (argc == 2 && is(argv[1], "--version")) {
    std::printf("glyph13 %s\n", GLYPH13_VERSION);
    return 0;
  }
  if (argc == 2 && is(argv[1], "--extended")) return extended_main();
  const bool known = is(argv[1], "--help") || is(argv[1], "--version") || is(argv[1], "--extended");
  std::fprintf(stderr, "glyph13: %s \"%s\" (glyph13 --help lists the options)\n",
               known ? "unexpected argument" : "unknown option", argv[known ? 2 : 1]);
  return 2;
}
