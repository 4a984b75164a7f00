// SPDX-License-Identifier: MIT
// glyph13-replay [--extended] SCRIPT [FONT [PALETTE]] [--out DIR], or --help, or --version: runs the editor (the
// classic mode, or with --extended the extended mode, on FONT and PALETTE when named) on the headless machine, with keyboard, mouse and clock taken
// from a script, and writes dumps of the picture. The text the editor prints goes to standard output.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "extended.h"
#include "replay_script.h"

namespace {

const char help[] =
    "usage: glyph13-replay [--extended] SCRIPT [--out DIR]\n"
    "       glyph13-replay --extended SCRIPT [FONT [PALETTE]] [--out DIR]\n"
    "       glyph13-replay --extended --size N SCRIPT FONT [PALETTE] [--out DIR]\n"
    "       glyph13-replay --extended --new WxH[xN] SCRIPT FONT [PALETTE] [--out DIR]\n"
    "Runs the glyph13 editor on fnt8x8.fnt and mode13h.pal in the current folder, without a\n"
    "display, with keyboard, mouse and clock taken from SCRIPT; its dump lines write pictures.\n"
    "  --extended    the extended mode (else the classic one); FONT and PALETTE are opened by\n"
    "                name as glyph13 --extended FONT PALETTE opens them; with --new, FONT is a\n"
    "                new font of that size, as glyph13 --extended --new makes it\n"
    "  --size N      FONT read at N pixels, as glyph13 --extended --size N reads it\n"
    "  --out DIR     write the dumps into DIR (made when missing), not the current folder\n"
    "  --help        this text\n"
    "  --version     the version\n";

// The runner's own allocations (the script's text, its lines) that find no memory end it with
// one line; the editor's own allocations report a shortage in the editor's words.
void out_of_memory() {
  static const char message[] = "glyph13-replay: out of memory\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  _exit(1);
}

[[noreturn]] void fail(int status, const std::string& message) {
  std::fprintf(stderr, "glyph13-replay: %s\n", message.c_str());
  std::exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(out_of_memory);
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(help, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("glyph13-replay %s\n", GLYPH13_VERSION);
    return 0;
  }
  const bool extended = argc > 1 && std::strcmp(argv[1], "--extended") == 0;
  std::vector<const char*> args(argv, argv + argc);  // without --size N, which goes anywhere after --extended
  std::vector<const char*> after_mode(args.begin() + (extended ? 2 : 1), args.end());
  std::optional<long> pixel_size;
  std::string message;
  if (extended && !take_size_option(after_mode, pixel_size, message)) fail(2, message);
  args.resize(extended ? 2 : 1);
  args.insert(args.end(), after_mode.begin(), after_mode.end());
  const int count = static_cast<int>(args.size());
  const bool made_new = extended && count > 3 && std::strcmp(args[2], "--new") == 0;
  new_font_size size{};
  if (made_new && !read_new_font_size(args[3], size)) fail(2, std::string("--new takes WxH or WxHxN, not ") + args[3]);
  const int first = made_new ? 4 : extended ? 2 : 1;  // the script's argument
  std::string out_folder = ".";
  int last = count;  // past the script and the files
  if (count >= first + 3 && std::strcmp(args[count - 2], "--out") == 0) {
    out_folder = args[count - 1];
    last = count - 2;
  }
  const int files = last - first - 1;  // FONT and PALETTE, in the extended mode only
  if (files < (made_new || pixel_size ? 1 : 0) || files > (extended ? 2 : 0) || (files > 0 && args[first + 1][0] == '-') ||
      (files > 1 && args[first + 2][0] == '-')) {
    fail(2, "usage: glyph13-replay [--extended] SCRIPT [--out DIR] (--help tells more)");
  }
  const char* font_name = files > 0 ? args[first + 1] : nullptr;
  const char* palette_name = files > 1 ? args[first + 2] : nullptr;
  const char* script_name = args[first];
  std::ifstream in(script_name);
  if (!in) fail(2, std::string(script_name) + ": cannot open the script");
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  if (!read_replay_script(text.str(), error)) fail(2, std::string(script_name) + ":" + error);
  if (mkdir(out_folder.c_str(), 0777) != 0 && errno != EEXIST) fail(1, "cannot make " + out_folder + ": " + std::strerror(errno));
  // the editor's status
  return run_replay_script(out_folder, nullptr, extended ? replay_extended : replay_classic, font_name, palette_name,
                           made_new ? &size : nullptr, pixel_size);
}
