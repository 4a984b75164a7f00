// SPDX-License-Identifier: MIT
// Shared helpers of the converter's tests: a fresh folder for each test, runs of glyph13-convert
// and of other programs with their exit status and output, files as bytes, fonts to convert, and
// an independent reader of PSF files to judge the converter's output by.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../debian_packages.h"
#include "../file_bytes.h"

namespace convert_test {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

using test_files::file_bytes;
using namespace test_packages;

inline void write_bytes(const fs::path& name, const bytes& data) {
  std::ofstream out(name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline void write_text(const fs::path& name, const std::string& text) {
  write_bytes(name, bytes(text.begin(), text.end()));
}

inline std::string read_text(const fs::path& name) {
  const bytes b = file_bytes(name);
  return {b.begin(), b.end()};
}

struct run_result {
  int status;
  std::string out, err;
};

// Runs a shell command line, its standard output and error caught in files.
inline run_result run_shell(const std::string& command) {
  const std::string out = "run-stdout.txt", err = "run-stderr.txt";
  const int raw = std::system(("{ " + command + "; } >" + out + " 2>" + err).c_str());
  run_result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_text(out), read_text(err)};
  fs::remove(out);
  fs::remove(err);
  return r;
}

inline run_result convert(const std::string& arguments) { return run_shell(std::string(GLYPH13_CONVERT) + " " + arguments); }

inline fs::path default_font() { return fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt"; }
inline fs::path default_palette() { return fs::path(GLYPH13_DEFAULTS) / "mode13h.pal"; }

// Every bit of every glyph at random, the same each run.
inline bytes random_font(unsigned seed) {
  std::mt19937 random(seed);
  bytes font(2048);
  for (uint8_t& b : font) b = static_cast<uint8_t>(random());
  return font;
}

// The Debian console fonts of 8x8 glyphs; the build installs console-setup-linux for them.
inline std::vector<fs::path> debian_fonts() {
  std::vector<fs::path> fonts;
  for (const auto& entry : fs::directory_iterator("/usr/share/consolefonts")) {
    const std::string name = entry.path().filename();
    if (name.size() > 11 && name.compare(name.size() - 11, 11, "VGA8.psf.gz") == 0) fonts.push_back(entry.path());
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

// Every Debian console font of 8x8 glyphs, with a Unicode table or without: those above and the
// 8-row fonts of console-data (koi8r-8x8, gr8x8, lat2-08, cp850-8x8 …); the build installs both packages.
inline std::vector<fs::path> debian_8x8_fonts() {
  std::vector<fs::path> fonts;
  for (const auto& entry : fs::directory_iterator("/usr/share/consolefonts")) {
    gzFile file = gzopen(entry.path().c_str(), "rb");
    uint8_t header[32] = {};
    const int got = file == nullptr ? 0 : gzread(file, header, sizeof header);
    if (file != nullptr) gzclose(file);
    const bool psf1_8x8 = got >= 4 && header[0] == 0x36 && header[1] == 0x04 && header[3] == 8;
    const bool psf2_8x8 = got == 32 && header[0] == 0x72 && header[1] == 0xB5 && header[24] == 8 && header[25] == 0 &&
                          header[28] == 8 && header[29] == 0;
    if (psf1_8x8 || psf2_8x8) fonts.push_back(entry.path());
  }
  std::sort(fonts.begin(), fonts.end());
  return fonts;
}

// A PSF1 or PSF2 font as its header says: glyph rows (the leftmost pixel in bit 7) and for each
// glyph the set of Unicode texts its table gives.
struct psf_font {
  int version = 0;
  long count = 0, height = 0, width = 0;
  std::vector<bytes> glyphs;
  std::vector<std::set<std::u32string>> table;  // empty without a table
};

inline uint32_t le32(const bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The next code point of a PSF1 (UCS-2) or PSF2 (UTF-8) table; 0xFFFE and 0xFFFF are its marks.
inline char32_t psf_next(const bytes& b, size_t& at, bool utf8) {
  if (!utf8) {
    const char32_t u = b[at] | b[at + 1] << 8;
    at += 2;
    return u;
  }
  const uint8_t lead = b[at++];
  if (lead == 0xFE || lead == 0xFF) return 0xFF00 | lead;
  const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t u = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) u = u << 6 | (b[at++] & 0x3F);
  return u;
}

// The glyph rows are of one byte, or two for glyphs wider than 8, the bits past the width clear.
inline psf_font parse_psf(const bytes& b) {
  psf_font f;
  size_t at;
  bool has_table, utf8;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    f = {1, b[2] & 1 ? 512 : 256, b[3], 8, {}, {}};
    at = 4, has_table = (b[2] & 6) != 0, utf8 = false;
  } else {
    f = {2, static_cast<long>(le32(b, 16)), static_cast<long>(le32(b, 24)), static_cast<long>(le32(b, 28)), {}, {}};
    at = le32(b, 8), has_table = (le32(b, 12) & 1) != 0, utf8 = true;
  }
  const long row_size = (f.width + 7) / 8, size = f.height * row_size;
  for (long k = 0; k < f.count; ++k, at += size) {
    bytes g(b.begin() + at, b.begin() + at + size);
    for (long i = row_size - 1; i < size; i += row_size) g[i] &= static_cast<uint8_t>(0xFF00 >> (f.width - 8 * (row_size - 1)));
    f.glyphs.push_back(g);
  }
  for (long k = 0; has_table && k < f.count; ++k) {
    std::set<std::u32string> texts;
    std::u32string sequence;
    bool in_sequence = false;
    for (char32_t u; (u = psf_next(b, at, utf8)) != 0xFFFF;) {
      if (u == 0xFFFE) {
        if (in_sequence) texts.insert(sequence);
        in_sequence = true, sequence.clear();
      } else if (in_sequence) {
        sequence += u;
      } else {
        texts.insert(std::u32string(1, u));
      }
    }
    if (in_sequence) texts.insert(sequence);
    f.table.push_back(texts);
  }
  return f;
}

// The glyph each Unicode character of a single code point gets in a PSF font.
inline std::map<char32_t, bytes> glyphs_by_unicode(const psf_font& f) {
  std::map<char32_t, bytes> by;
  for (size_t k = 0; k < f.table.size(); ++k) {
    for (const std::u32string& text : f.table[k]) {
      if (text.size() == 1) by[text[0]] = f.glyphs[k];
    }
  }
  return by;
}

inline uint8_t reversed(uint8_t v) {
  uint8_t out = 0;
  for (int b = 0; b < 8; ++b) out |= static_cast<uint8_t>((v >> b & 1) << (7 - b));
  return out;
}

// The 256 glyphs of an .fnt file in PSF order (leftmost pixel in bit 7).
inline std::vector<bytes> fnt_as_psf_glyphs(const bytes& fnt) {
  std::vector<bytes> glyphs;
  for (int k = 0; k < 256; ++k) {
    bytes g;
    for (int r = 0; r < 8; ++r) g.push_back(reversed(fnt[8 * k + r]));
    glyphs.push_back(g);
  }
  return glyphs;
}

// Every test runs in a fresh folder of its own.
class in_folder : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    char name[] = "/tmp/glyph13-convert-test-XXXXXX";
    folder_ = mkdtemp(name);
    fs::current_path(folder_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(folder_);
  }
  // The names in the folder, to see that no temporary file is left behind.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder_)) out.insert(entry.path().filename());
    return out;
  }

 private:
  fs::path old_, folder_;
};

}  // namespace convert_test
