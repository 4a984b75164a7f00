// SPDX-License-Identifier: MIT
// read_fonts [RUNS]: the time glyph13-convert takes to read the fonts read through FreeType, from
// the file on disk to the font in memory: Debian's X11 PCFs of the most glyphs (6x13, 9x15, and
// 10x20 of xfonts-base) and Terminus's OTB at two strikes (fonts-terminus-otb). Prints each one's
// median and largest time of RUNS reads (20 by default) against the target of 20 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "glyph13/convert.h"
#include "glyph13/freetype.h"

namespace {

struct timed_font {
  const char* file;
  long size;  // --size; 0: none
};

constexpr timed_font fonts[] = {
    {"/usr/share/fonts/X11/misc/6x13.pcf.gz", 0},
    {"/usr/share/fonts/X11/misc/9x15.pcf.gz", 0},
    {"/usr/share/fonts/X11/misc/10x20.pcf.gz", 0},
    {"/usr/share/fonts/opentype/terminus/terminus-normal.otb", 16},
    {"/usr/share/fonts/opentype/terminus/terminus-normal.otb", 32},
};

constexpr double target_ms = 20;

// One read of the file, in milliseconds; negative when it is refused.
double read_once(const timed_font& f) {
  const auto start = std::chrono::steady_clock::now();
  glyph13::options opt;
  opt.input = f.file;
  if (f.size > 0) opt.size = f.size;
  glyph13::input in;
  glyph13::report r;
  glyph13::font_data font;
  if (!glyph13::load_input(f.file, in, r) || !glyph13::read_freetype(in, opt, font, r)) {
    std::fprintf(stderr, "%s\n", r.error.c_str());
    return -1;
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long runs = argc > 1 ? std::max(1L, std::atol(argv[1])) : 20;
  bool all_met = true;
  std::printf("| font | --size | median ms | largest ms | target |\n|---|---|---|---|---|\n");
  for (const timed_font& f : fonts) {
    std::vector<double> times;
    for (long i = 0; i < runs; ++i) {
      const double t = read_once(f);
      if (t < 0) return 1;
      times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    all_met = all_met && median <= target_ms;
    const std::string size = f.size > 0 ? std::to_string(f.size) : "-";
    std::printf("| %s | %s | %.1f | %.1f | <= %.0f ms |\n", f.file, size.c_str(), median, times.back(), target_ms);
  }
  return all_met ? 0 : 1;
}
