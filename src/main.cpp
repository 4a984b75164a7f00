// SPDX-License-Identifier: MIT
// glyph13: the font editor in a window. Without arguments it is the classic editor, exactly as it
// always was, on fnt8x8.fnt and mode13h.pal in the current folder; --extended [FONT [PALETTE]]
// starts the extended mode, made for drawing fonts, on files in any format glyph13-convert reads;
// --extended --new WxH[xN] FONT [PALETTE] on a new font of that size; --size N among the
// arguments after --extended reads FONT at that pixel size, as glyph13-convert --size N does.
// Either exits 1 when start-up fails before the window opens.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "editor.h"
#include "extended.h"
#include "platform/platform.h"

namespace {

const char help[] =
    "usage: glyph13 [--extended [FONT [PALETTE]]]\n"
    "       glyph13 --extended --size N FONT [PALETTE]\n"
    "       glyph13 --extended --new WxH[xN] FONT [PALETTE]\n"
    "The 8x8 font editor, on fnt8x8.fnt and mode13h.pal in the current folder.\n"
    "  (no option)   the classic editor\n"
    "  --extended    the extended mode: a click flips a pixel once, a drag paints, undo (Ctrl+Z)\n"
    "                and redo (Ctrl+Y), a question before unsaved work is lost; F1 lists its keys.\n"
    "                FONT and PALETTE may be in any format glyph13-convert reads, and are saved\n"
    "                back in their own; glyphs of 1x1 to 16x32 pixels, up to 512 of them\n"
    "  --size N      FONT (TrueType, OpenType, OTB, PCF, Windows) read at N pixels, 1-255, as\n"
    "                glyph13-convert --size N reads it: the bitmap strike of that size, or the\n"
    "                outlines drawn in monochrome; needed for a font of several sizes\n"
    "  --new WxH[xN] an empty font of N glyphs (256 if left out) of W x H pixels, in the format\n"
    "                FONT's name gives; written at the first save\n"
    "  --help        this text\n"
    "  --version     the version\n";

bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// A file name for --extended: anything but an option.
bool file_name(const char* argument) { return argument[0] != '\0' && argument[0] != '-'; }

// The one line for arguments glyph13 does not take, and their status.
int refuse(const std::string& line) {
  std::fprintf(stderr, "glyph13: %s\n", line.c_str());
  return 2;
}

// An argument that cannot be where it is: "unknown option" or "unexpected argument".
int refuse_argument(const char* what, const char* argument) {
  return refuse(std::string(what) + " \"" + argument + "\" (glyph13 --help lists the options)");
}

// The extended mode on the arguments after --extended: [--new WxH[xN]] FONT [PALETTE], or none,
// with --size N anywhere among them for a font read by name; 2 after one line for others.
int extended_arguments(std::vector<const char*> arguments) {
  std::optional<long> pixel_size;
  std::string message;
  if (!take_size_option(arguments, pixel_size, message)) return refuse(message);
  const size_t count = arguments.size();
  if (count > 0 && is(arguments[0], "--new")) {
    new_font_size size{};
    if (count < 3 || count > 4 || !read_new_font_size(arguments[1], size) || !file_name(arguments[2]) ||
        (count == 4 && !file_name(arguments[3]))) {
      return refuse("--extended --new takes WxH or WxHxN (W 1-16, H 1-32, N 1-512), then FONT [PALETTE]");
    }
    return extended_main(arguments[2], count > 3 ? arguments[3] : nullptr, &size);
  }
  size_t files = 0;
  while (files < count && files < 2 && file_name(arguments[files])) ++files;
  if (files < count) return refuse_argument("unexpected argument", arguments[files]);
  if (pixel_size && count == 0) return refuse("--size N reads the FONT named after --extended at that pixel size");
  return extended_main(count > 0 ? arguments[0] : nullptr, count > 1 ? arguments[1] : nullptr, nullptr, pixel_size);
}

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
  if (is(argv[1], "--extended")) return extended_arguments(std::vector<const char*>(argv + 2, argv + argc));
  for (int i = 1; i < argc; ++i) {
    if (is(argv[i], "--size")) return refuse("--size N goes with --extended FONT: the classic editor reads only fnt8x8.fnt");
  }
  const int bad = is(argv[1], "--help") || is(argv[1], "--version") ? 2 : 1;  // the first argument that cannot be
  return refuse_argument(bad == 1 && !file_name(argv[1]) ? "unknown option" : "unexpected argument", argv[bad]);
}
