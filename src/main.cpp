// glyph13: the font editor in a window. It takes no command line and works on fnt8x8.fnt and
// mode13h.pal in the current folder.
#include "editor.h"

int main() { return editor_main(); }
