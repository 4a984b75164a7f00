// What the fuzz targets of glyph13-convert's readers do with one input, shared with the converter's
// regression test: each check reads the bytes with one family of readers, under a few sets of
// options, and returns what it found wrong, or an empty string. Beyond the sanitizers' word, a
// reader that refuses must say why in one line naming the input, and the first font or palette
// read, written in the same format and read back, must give the same glyphs or colours.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "convert.h"

namespace convert_checks {

inline constexpr char input_name[] = "fuzz-input";

inline input as_input(const uint8_t* data, size_t size, const std::string& name = input_name) {
  input in;
  in.name = name;
  in.bytes.assign(data, data + size);
  return in;
}

// A refusal's message: one line, naming what was read or written.
inline std::string refusal_problem(const report& r, const std::string& name) {
  if (r.error.empty()) return "a refusal without a message";
  if (r.error.find('\n') != std::string::npos) return "a message of more than one line: " + r.error;
  if (r.error.rfind(name, 0) != 0) return "a message that does not name " + name + ": " + r.error;
  return "";
}

// ---- Fonts ----

using font_reader = bool (*)(const input&, const options&, font_data&, report&);
using font_writer = bool (*)(const font_data&, const options&, std::string&, report&);

inline options writing_options() {
  options opt;
  opt.output = "fuzz-output";
  opt.name = "fuzz";
  return opt;
}

// The font written by write with its default options and read back by read with its defaults.
inline std::string font_round_trip(const font_data& font, font_reader read, font_writer write) {
  const options opt = writing_options();
  std::string out;
  report written;
  if (!write(font, opt, out, written)) return refusal_problem(written, opt.output);  // what it cannot hold
  const input back = as_input(reinterpret_cast<const uint8_t*>(out.data()), out.size(), opt.output);
  font_data again;
  report read_back;
  if (!read(back, options{}, again, read_back)) return "what the writer made is refused: " + read_back.error;
  if (again.glyphs != font.glyphs) return "the glyphs changed on a write and a read back";
  return "";
}

// The input read under each set of options; the first font read makes the round trip.
inline std::string check_font_reader(const input& in, font_reader read, font_writer write,
                                     const std::vector<options>& variants) {
  bool round_trip_made = false;
  for (const options& opt : variants) {
    font_data font;
    report r;
    std::string problem;
    if (!read(in, opt, font, r)) {
      problem = refusal_problem(r, in.name);
    } else if (!round_trip_made) {
      problem = font_round_trip(font, read, write);
      round_trip_made = true;
    }
    if (!problem.empty()) return problem;
  }
  return "";
}

// Options that change how the readers take glyphs: taller ones cut to 8 rows, the code pages.
inline std::vector<options> table_variants() {
  std::vector<options> v(4);
  v[1].rows = 8;
  v[2].table = codepage::none;
  v[3].table = codepage::cp437;
  v[3].rows = 8;
  v[3].cut = 1;
  return v;
}

inline std::string check_psf(const uint8_t* data, size_t size) {
  return check_font_reader(as_input(data, size), read_psf, write_psf, table_variants());
}

inline std::string check_bdf(const uint8_t* data, size_t size) {
  return check_font_reader(as_input(data, size), read_bdf, write_bdf, table_variants());
}

// Text grids: the plain grid and yaff.
inline std::string check_text_grids(const uint8_t* data, size_t size) {
  const input in = as_input(data, size);
  const std::string problem = check_font_reader(in, read_txt, write_txt, table_variants());
  return problem.empty() ? check_font_reader(in, read_yaff, write_yaff, table_variants()) : "txt: " + problem;
}

inline std::string check_header(const uint8_t* data, size_t size) {
  std::vector<options> v(5);
  v[1].run = byte_run::column;
  v[2].order = bit_order::msb;
  v[3].first = 32;
  v[4].name = "font";
  return check_font_reader(as_input(data, size), read_header, write_header, v);
}

// Headerless fonts: the editor's fnt and raw files of many shapes.
inline std::string check_raw(const uint8_t* data, size_t size) {
  const input in = as_input(data, size);
  std::string problem = check_font_reader(in, read_fnt, write_fnt, {options{}});
  std::vector<options> v(8);
  v[1].run = byte_run::column;
  v[2].order = bit_order::lsb;
  v[3].offset = 1;
  v[3].count = 96;
  v[4].height = 16;
  v[4].rows = 8;
  v[5].height = 6;
  v[6].offset = static_cast<long>(size / 2);
  v[7].height = 14;
  v[7].rows = 8;
  v[7].cut = 3;
  return problem.empty() ? check_font_reader(in, read_raw, write_raw, v) : "fnt: " + problem;
}

// PNG: font sheets and palette swatches.
inline std::string check_png_sheet(const uint8_t* data, size_t size) {
  std::vector<options> v(4);
  v[1].scale = 2;
  v[1].grid = true;
  v[2].dark_ink = true;
  v[3].scale = 3;
  return check_font_reader(as_input(data, size), read_png_sheet, write_png_sheet, v);
}

// ---- Palettes ----

using palette_reader = bool (*)(const input&, const options&, palette_data&, report&);
using palette_writer = bool (*)(const palette_data&, const options&, std::string&, report&);

inline std::string check_palette_reader(const input& in, palette_reader read, palette_writer write) {
  palette_data pal{};
  report r;
  if (!read(in, options{}, pal, r)) return refusal_problem(r, in.name);
  const options opt = writing_options();
  std::string out;
  report written;
  if (!write(pal, opt, out, written)) return written.error.empty() ? "a refusal without a message" : "";
  const input back = as_input(reinterpret_cast<const uint8_t*>(out.data()), out.size(), opt.output);
  palette_data again{};
  report read_back;
  if (!read(back, options{}, again, read_back)) return "what the writer made is refused: " + read_back.error;
  return again == pal ? "" : "the colours changed on a write and a read back";
}

inline std::string check_png(const uint8_t* data, size_t size) {
  const std::string problem = check_png_sheet(data, size);
  if (!problem.empty()) return "sheet: " + problem;
  return check_palette_reader(as_input(data, size), read_swatch, write_swatch);
}

// The palette files: pal, GIMP's gpl and JASC's.
inline std::string check_palettes(const uint8_t* data, size_t size) {
  const input in = as_input(data, size);
  struct family {
    const char* name;
    palette_reader read;
    palette_writer write;
  };
  for (const family& f : {family{"pal", read_pal, write_pal}, {"gpl", read_gpl, write_gpl}, {"jasc", read_jasc, write_jasc}}) {
    const std::string problem = check_palette_reader(in, f.read, f.write);
    if (!problem.empty()) return std::string(f.name) + ": " + problem;
  }
  return "";
}

// ---- gzip and the probe ----

// The bytes as a file, read the way the converter reads every input (gzip data unpacked), then as PSF.
inline std::string check_gzip(const uint8_t* data, size_t size) {
  const std::string name = "fuzz-input.gz";
  {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  input in;
  report r;
  const bool loaded = load_input(name, in, r);
  std::remove(name.c_str());
  if (!loaded) return refusal_problem(r, name);
  return check_font_reader(in, read_psf, write_psf, {options{}});
}

inline std::string check_probe(const uint8_t* data, size_t size) {
  std::string text;
  probe(as_input(data, size), text);
  return text.rfind(input_name, 0) == 0 ? "" : "the probe's text does not name the input";
}

}  // namespace convert_checks
