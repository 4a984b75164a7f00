// glyph13: the font editor in a window. It works on fnt8x8.fnt and mode13h.pal in the current
// folder; --version prints the version. It exits 1 when start-up fails before the window opens.
#include <cstdio>
#include <cstring>

#include "editor.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("glyph13 " GLYPH13_VERSION);
    return 0;
  }
  return editor_main();
}
