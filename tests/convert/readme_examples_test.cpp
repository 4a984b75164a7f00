// SPDX-License-Identifier: MIT
// The examples of glyph13-convert in the docs (the README and every page of docs/, the converter's
// guide among them), each run exactly as written (the program's name aside) in a folder holding the
// files they name: every one succeeds, and the ROM example gives the font that sits in the ROM at
// the offset it names.
#include <regex>

#include "convert_support.h"

using namespace convert_test;

namespace {

class convert_docs_examples : public in_folder {
 protected:
  // The Markdown documents of the source tree: the README and the pages of docs/.
  static std::vector<fs::path> documents() {
    const fs::path source(GLYPH13_SOURCE_DIR);
    std::vector<fs::path> found{source / "README.md"};
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "docs")) {
      if (entry.path().extension() == ".md") found.push_back(entry.path());
    }
    std::sort(found.begin() + 1, found.end());
    return found;
  }

  // The command lines of the docs that start with glyph13-convert: inline code and indented
  // lines (after "$ "); synopses with placeholders in capitals (INPUT, FILE) are not examples.
  static std::vector<std::string> examples() {
    std::vector<std::string> found;
    for (const fs::path& document : documents()) {
      const std::string text = read_text(document);
      std::string joined = text;  // inline code may run over a line end
      std::replace(joined.begin(), joined.end(), '\n', ' ');
      const std::pair<std::string, std::regex> sources[] = {
          {joined, std::regex("`(glyph13-convert [^`]+)`")}, {text, std::regex("\n    (?:\\$ )?(glyph13-convert [^\n]+)")}};
      for (const auto& [source, pattern] : sources) {
        for (std::sregex_iterator m(source.begin(), source.end(), pattern), end; m != end; ++m) {
          const std::string command = (*m)[1];
          if (!std::regex_search(command, std::regex("\\b[A-Z]{3,}\\b|\\["))) found.push_back(command);
        }
      }
    }
    return found;
  }
};

TEST_F(convert_docs_examples, every_example_of_the_docs_runs_as_written) {
  SKIP_UNLESS_INSTALLED(console_setup_linux);
  // An 8 KiB ROM with the default font at 0x1000 among other data, as the raw example takes it.
  ASSERT_EQ(convert(default_font().string() + " font.rom").status, 0);
  bytes rom;
  for (const bytes& part : {random_font(11), random_font(12), file_bytes("font.rom"), random_font(13)}) {
    rom.insert(rom.end(), part.begin(), part.end());
  }
  write_bytes("rom.bin", rom);
  fs::copy_file(default_font(), "old.fnt");
  fs::copy_file(default_font(), "fnt8x8.fnt");
  fs::copy_file(default_palette(), "mode13h.pal");
  fs::copy_file("/usr/share/consolefonts/Lat15-VGA8.psf.gz", "lat15.psf.gz");
  fs::copy_file("font.rom", "dump.bin");
  fs::create_directory("run");
  fs::copy_file(default_font(), "run/fnt8x8.fnt");
  fs::create_directories("build/defaults");  // the source tree's folders, for the default font's sheet
  fs::create_directory("docs");
  fs::copy_file(default_font(), "build/defaults/fnt8x8.fnt");

  const std::vector<std::string> commands = examples();
  EXPECT_GE(commands.size(), 15u);
  bool rom_read = false, probed = false;  // the two examples whose results are checked
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    const run_result r = convert(command.substr(std::string("glyph13-convert ").size()));
    EXPECT_EQ(r.status, 0) << r.err;
    if (command.find("rom.bin font.fnt") != std::string::npos) {
      rom_read = true;
      EXPECT_EQ(file_bytes("font.fnt"), file_bytes(default_font()));
    }
    if (command.find("--probe dump.bin") != std::string::npos) {
      probed = true;
      EXPECT_NE(r.out.find("\nbest: --from raw --bit-order msb --count 256 --offset 0\n"), std::string::npos) << r.out;
    }
  }
  EXPECT_TRUE(rom_read) << "the converter guide's ROM example";
  EXPECT_TRUE(probed) << "the converter guide's --probe example";
}

}  // namespace
