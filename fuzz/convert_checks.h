// SPDX-License-Identifier: MIT
// What the fuzz targets of glyph13-convert's readers do with one input, shared with the converter's
// regression test: each check reads the bytes with one family of readers, under a few sets of
// options, and returns what it found wrong, or an empty string. Beyond the sanitizers' word, a
// reader that refuses must say why in one line naming the input, and the first font or palette
// read, written in the same format and read back, must give the same glyphs or colours.
#pragma once

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "glyph13/convert.h"

// The library's names, unqualified: these tests are written against them.
using namespace glyph13;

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

// Whether again holds the glyphs of font, and after them only blank ones, as formats of a fixed
// count pad them.
inline bool same_glyphs(const font_data& font, const font_data& again) {
  if (again.glyphs.size() < font.glyphs.size()) return false;
  if (!std::equal(font.glyphs.begin(), font.glyphs.end(), again.glyphs.begin())) return false;
  return std::all_of(again.glyphs.begin() + font.glyphs.size(), again.glyphs.end(), is_blank);
}

// The font written by write with its default options and read back by read with its defaults but
// the font's size, which a headerless raw file does not tell, both for the machine it was read for.
inline std::string font_round_trip(const font_data& font, font_reader read, font_writer write, const std::string& machine) {
  options opt = writing_options();
  opt.machine = machine;
  std::string out;
  report written;
  if (!write(font, opt, out, written)) return refusal_problem(written, opt.output);  // what it cannot hold
  const input back = as_input(reinterpret_cast<const uint8_t*>(out.data()), out.size(), opt.output);
  options sized;
  sized.width = font.width, sized.height = font.height, sized.count = glyph_total(font);
  sized.machine = machine;
  font_data again;
  report read_back;
  if (!read(back, sized, again, read_back)) return "what the writer made is refused: " + read_back.error;
  if (!same_glyphs(font, again)) return "the glyphs changed on a write and a read back";
  return "";
}

// Whether a fingerprint is met for the first time, kept in a fixed table: memory taken during
// one input and not given back before the next looks like a leak to libFuzzer, which then runs
// the input again to look for it, at great cost. A table half full starts afresh.
inline bool first_time(uint64_t print) {
  constexpr size_t slots = size_t{1} << 21;
  static std::array<uint64_t, slots> table;  // 0: an empty slot
  static size_t used = 0;
  if (print == 0) print = 1;
  if (used > slots / 2) table.fill(0), used = 0;
  for (size_t i = print & (slots - 1);; i = (i + 1) & (slots - 1)) {
    if (table[i] == print) return false;
    if (table[i] == 0) {
      table[i] = print;
      ++used;
      return true;
    }
  }
}

// One value more into an FNV-1a hash.
inline void mix_into(uint64_t& h, uint64_t value) { h = (h ^ value) * 1099511628211ull; }
constexpr uint64_t fnv_basis = 1469598103934665603ull;

// A fingerprint of everything a writer takes from a font: its glyphs and its Unicode table.
inline uint64_t fingerprint(const font_data& font) {
  uint64_t h = fnv_basis;
  const auto mix = [&h](uint64_t value) { mix_into(h, value); };
  for (const glyph& g : font.glyphs) {
    for (glyph_row row : g) mix(row);
  }
  mix(font.has_unicode);
  for (const std::vector<unicode_text>& texts : font.unicode) {
    mix(texts.size());
    for (const unicode_text& text : texts) {
      mix(text.size());
      for (char32_t c : text) mix(c);
    }
  }
  return h;
}

// Whether this reader's round trip of this font is still to be made. A write and a read back of
// the same font go the same way every time, and most inputs of a fuzz run read as a font met
// before (a blank one, or the corpus's with a byte changed where the reader skips it), so each is
// made once: the round trip of a whole font costs many times the reading of an input.
inline bool round_trip_is_new(const font_data& font, font_reader read) {
  return first_time(fingerprint(font) ^ reinterpret_cast<uintptr_t>(read));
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
    } else if (!round_trip_made && write != nullptr) {
      if (round_trip_is_new(font, read)) problem = font_round_trip(font, read, write, opt.machine);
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

// ---- Palettes ----

using palette_reader = bool (*)(const input&, const options&, palette_data&, report&);
using palette_writer = bool (*)(const palette_data&, const options&, std::string&, report&);

// Whether this reader's round trip of this palette is still to be made; see round_trip_is_new.
inline bool palette_round_trip_is_new(const palette_data& pal, palette_reader read) {
  uint64_t h = fnv_basis;
  for (uint8_t v : pal) mix_into(h, v);
  return first_time(h ^ reinterpret_cast<uintptr_t>(read));
}

inline std::string check_palette_reader(const input& in, palette_reader read, palette_writer write) {
  palette_data pal{};
  report r;
  if (!read(in, options{}, pal, r)) return refusal_problem(r, in.name);
  if (!palette_round_trip_is_new(pal, read)) return "";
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

// ---- The families: each reads with the formats whose rows name it ----

// The input read by every format whose row names this fuzz family, the fonts under each set of
// options, so that a new format row is fuzzed by its family's target.
inline std::string check_family(const char* family, const input& in, const std::vector<options>& variants) {
  for (const format_entry& e : format_table) {
    if (e.fuzz_family == nullptr || std::string(e.fuzz_family) != family) continue;
    const std::string problem = e.k == kind::font ? check_font_reader(in, e.read_font, e.write_font, variants)
                                                  : check_palette_reader(in, e.read_palette, e.write_palette);
    if (!problem.empty()) return std::string(e.name) + ": " + problem;
  }
  return "";
}

inline std::string check_psf(const uint8_t* data, size_t size) {
  return check_family("psf", as_input(data, size), table_variants());
}

inline std::string check_bdf(const uint8_t* data, size_t size) {
  return check_family("bdf", as_input(data, size), table_variants());
}

// Text: the plain grid, yaff and MicroPython modules.
inline std::string check_text(const uint8_t* data, size_t size) {
  return check_family("text", as_input(data, size), table_variants());
}

inline std::string check_header(const uint8_t* data, size_t size) {
  std::vector<options> v(5);
  v[1].run = byte_run::column;
  v[2].order = bit_order::msb;
  v[3].first = 32;
  v[4].name = "font";
  return check_family("header", as_input(data, size), v);
}

// Headerless fonts: the editor's fnt and raw files of many shapes, and every machine's charset
// (the first machine's also without its Unicode table).
inline std::string check_raw(const uint8_t* data, size_t size) {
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
  for (const std::string& machine : machine_names()) {
    v.emplace_back().machine = machine;
    if (v.back().machine == machine_names().front()) v.emplace_back(v.back()).table = codepage::none;
  }
  return check_family("raw", as_input(data, size), v);
}

// PNG: font sheets and palette swatches.
// A sheet's scale and grid come from its size; of the options only the ink changes how it is
// read: found by the reader, light or dark. Each input is read once, with the ink its size picks.
inline options png_sheet_options(size_t size) {
  options opt;
  if (size % 3 != 0) opt.dark_ink = size % 3 == 2;
  return opt;
}

// A PNG file with the checksum of every whole chunk made right, so that a changed byte reaches the
// reader rather than stopping at libpng's check; other bytes stay as they are.
inline std::vector<uint8_t> png_with_right_checksums(const uint8_t* data, size_t size) {
  std::vector<uint8_t> b(data, data + size);
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || !std::equal(signature, signature + 8, data)) return b;
  for (size_t at = 8; at + 12 <= size;) {
    const uint32_t length = uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
    if (length > size - at - 12) break;
    const uLong sum = crc32(0, b.data() + at + 4, static_cast<uInt>(length + 4));
    for (int k = 0; k < 4; ++k) b[at + 8 + length + k] = static_cast<uint8_t>(sum >> (24 - 8 * k));
    at += 12 + length;
  }
  return b;
}

// A picture made from the bytes: the first four choose its size, its block size and how many of
// four colours (the next 16 bytes, RGBA) it uses; the rest, two bits a block, choose each
// block's colour. Sheets and swatches of the real sizes come out often, and many of them read.
inline std::string picture_from(const uint8_t* data, size_t size) {
  if (size < 20) return "";
  static const uint32_t sides[8] = {128, 145, 256, 273, 16, 32, 48, 64};
  const uint32_t side = data[0] & 8 ? 1 + data[1] : sides[data[0] % 8];
  const uint32_t width = side, height = side + (data[0] >> 7);
  const uint32_t block = 1 + data[2] % 24, colours = 1 + data[3] % 4;
  const uint8_t* palette = data + 4;
  std::vector<uint8_t> pixels(size_t{width} * height * 4), line(size_t{width} * 4);
  const size_t bits = (size - 20) * 8;
  for (uint32_t y = 0; y < height; ++y) {
    if (y % block == 0) {  // a new row of blocks: its pixel row, made once for all its rows
      for (uint32_t x = 0; x < width; ++x) {
        const size_t b = bits == 0 ? 0 : (2 * ((y / block) * (width / block + 1) + x / block)) % bits;
        const uint32_t index = bits == 0 ? 0 : ((data[20 + b / 8] >> (b % 8)) & 3) % colours;
        std::copy(palette + 4 * index, palette + 4 * index + 4, &line[4 * x]);
      }
    }
    std::copy(line.begin(), line.end(), pixels.begin() + 4 * static_cast<std::ptrdiff_t>(y) * width);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  image.flags = PNG_IMAGE_FLAG_FAST;  // made for every input: the least time compressing it
  png_alloc_size_t length = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::string out(length, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &length, 0, pixels.data(), 0, nullptr)) return "";
  out.resize(length);
  return out;
}

inline std::string check_png_file(const std::vector<uint8_t>& b) {
  return check_family("png", as_input(b.data(), b.size()), {png_sheet_options(b.size())});
}

// The bytes as a PNG file, and as the picture they describe.
inline std::string check_png(const uint8_t* data, size_t size) {
  const std::string problem = check_png_file(png_with_right_checksums(data, size));
  if (!problem.empty()) return problem;
  const std::string picture = picture_from(data, size);
  return picture.empty() ? "" : check_png_file(std::vector<uint8_t>(picture.begin(), picture.end()));
}

// The palette files: pal, GIMP's gpl and JASC's.
inline std::string check_palette(const uint8_t* data, size_t size) {
  return check_family("palette", as_input(data, size), {});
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

// The fonts FreeType reads: at no size, and at the sizes of the usual strikes.
inline std::string check_freetype(const uint8_t* data, size_t size) {
  std::vector<options> v(4);
  v[1].size = 8;
  v[2].size = 16;
  v[3].table = codepage::none;
  return check_family("freetype", as_input(data, size), v);
}

inline std::string check_probe(const uint8_t* data, size_t size) {
  std::string text;
  report r;
  probe(as_input(data, size), text, r);
  return text.rfind(input_name, 0) == 0 ? "" : "the probe's text does not name the input";
}

// ---- Every family ----

using reader_check = std::string (*)(const uint8_t* data, size_t size);

struct family {
  const char* name;
  reader_check check;
};

// The fuzz target of a family, which names its seed corpus too (fuzz/corpus/TARGET/).
inline std::string target_of(const char* family) { return std::string("convert_") + family + "_fuzz"; }

// Every family of fuzz/CMakeLists.txt, with its check.
inline constexpr family families[] = {{"psf", check_psf}, {"gzip", check_gzip}, {"bdf", check_bdf},
                                      {"png", check_png}, {"raw", check_raw},   {"text", check_text},
                                      {"header", check_header}, {"palette", check_palette}, {"probe", check_probe},
                                      {"freetype", check_freetype}};

}  // namespace convert_checks
