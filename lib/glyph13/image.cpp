// SPDX-License-Identifier: MIT
// PNG pictures through libpng: the font as a sheet of cells 16 to a row, one for each glyph (code
// 16·row + column), 16x16 cells of 8x8 pixels unless our own sheet records other cells, and the
// palette as a swatch of 16x16 squares (entry 16·row + column).
//
// Which of a sheet's two colours is ink: the one --ink names (the lighter or the darker), or the
// one whose glyphs have the checksum our own sheets record in a text chunk (so an edited picture
// is judged afresh, and a negated one reads the right way), or else the one that is not the
// paper: the colour of the empty cells, or without empty cells the colour of most pixels. Where
// that cannot be told for sure (as many empty cells of each colour, or none and 40% or more of
// the pixels ink), the sheet is refused with the --ink that decides.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "byte_order.h"
#include "convert.h"

namespace glyph13 {

namespace {

constexpr uint32_t largest_image = 128 * 64 + 17;  // pixels a side: a sheet of 8x8 cells at the largest --scale, with a grid

// Deflate packs at most 1032 bytes into one, and a pixel takes at least one bit, so a PNG file of
// n bytes cannot hold more than about n * 1032 * 8 pixels. A header that claims more is damaged,
// and is refused before any memory is set aside for its pixels.
bool fits_in_file(uint32_t width, uint32_t height, size_t file_bytes) {
  return uint64_t{width} * height <= uint64_t{file_bytes} * 1032 * 8 + 65536;
}

// RGBA pixels, one 32-bit word each: red in the low byte.
struct picture {
  uint32_t width = 0, height = 0;
  std::unique_ptr<uint32_t[]> pixels;
  uint32_t at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

// libpng's message without the name of its function ("png_image_finish_read: ...").
std::string libpng_words(const char* message) {
  const std::string text = message;
  const size_t colon = text.find(": ");
  return text.rfind("png_", 0) == 0 && colon != std::string::npos ? text.substr(colon + 2) : text;
}

bool decode_png(const input& in, picture& p, report& r) {
  if (in.bytes.empty()) return fail(r, where(in) + ": an empty file, not a PNG image");
  if (in.bytes.size() < 8 || png_sig_cmp(in.bytes.data(), 0, 8) != 0) {
    return fail(r, at_offset(in, 0) + ": not a PNG image (no PNG signature)");
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, in.bytes.data(), in.bytes.size())) {
    return fail(r, where(in) + ": a damaged PNG image (" + libpng_words(image.message) + ")");
  }
  if (image.width > largest_image || image.height > largest_image) {
    png_image_free(&image);
    return fail(r, where(in) + ": the image is larger than " + std::to_string(largest_image) + " pixels a side");
  }
  if (!fits_in_file(image.width, image.height, in.bytes.size())) {
    png_image_free(&image);
    return fail(r, where(in) + ": a damaged PNG image (" + std::to_string(image.width) + "x" +
                       std::to_string(image.height) + " pixels in " + std::to_string(in.bytes.size()) + " bytes)");
  }
  image.format = PNG_FORMAT_RGBA;
  p.width = image.width;
  p.height = image.height;
  p.pixels.reset(new uint32_t[static_cast<size_t>(p.width) * p.height]);  // left as it is: libpng writes it
  if (!png_image_finish_read(&image, nullptr, p.pixels.get(), 0, nullptr)) {
    return fail(r, where(in) + ": a damaged PNG image (" + libpng_words(image.message) + ")");
  }
  return true;
}

// Gray (one byte a pixel) or RGB (three bytes a pixel) into PNG.
bool encode_png(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height, bool rgb, std::string& out,
                const options& opt, report& r) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = rgb ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr) != 0;
  if (ok) {
    out.assign(size, '\0');
    ok = png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr) != 0;
    out.resize(size);
  }
  return ok || fail(r, opt.output + ": the PNG image could not be made (" + libpng_words(image.message) + ")");
}

std::string colour_text(uint32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF, c >> 24);
  return text;
}

// Brightness as seen over black: alpha scales it.
long brightness(uint32_t c) {
  const long luma = 299L * (c & 0xFF) + 587L * (c >> 8 & 0xFF) + 114L * (c >> 16 & 0xFF);
  return luma * static_cast<long>(c >> 24);
}

// The one colour of a square block, or the first pixel that differs.
bool block_colour(const picture& p, uint32_t x0, uint32_t y0, uint32_t size, uint32_t& colour, uint32_t& bad_x,
                  uint32_t& bad_y) {
  colour = p.at(x0, y0);
  for (uint32_t y = y0; y < y0 + size; ++y) {
    for (uint32_t x = x0; x < x0 + size; ++x) {
      if (p.at(x, y) != colour) {
        bad_x = x, bad_y = y;
        return false;
      }
    }
  }
  return true;
}

// ---- The font sheet ----

// The sheet's cells: 16 to a row, of width x height font pixels of scale x scale picture pixels,
// with grid lines between them or not.
struct sheet_shape {
  uint32_t scale;
  bool grid;
  int width = glyph_rows, height = glyph_rows;
  long glyphs = glyph_count;
  uint32_t line() const { return grid ? 1 : 0; }
  uint32_t cell_x(long column) const { return line() + column * (width * scale + line()); }
  uint32_t cell_y(long row) const { return line() + row * (height * scale + line()); }
  long rows() const { return (glyphs + 15) / 16; }
  bool is_classic() const { return width == glyph_rows && height == glyph_rows && glyphs == glyph_count; }
};

constexpr char mark_keyword[] = "glyph13";

// The text of the sheet's tEXt chunk of our keyword; empty when it has none.
std::string mark_of(const input& in) {
  const std::vector<uint8_t>& b = in.bytes;
  for (size_t at = 8; at + 12 <= b.size();) {
    const size_t length = big_endian_at(&b[at]);
    if (length > b.size() - at - 12) break;
    const std::string type(b.begin() + at + 4, b.begin() + at + 8), data(b.begin() + at + 8, b.begin() + at + 8 + length);
    if (type == "tEXt" && data.compare(0, sizeof mark_keyword, mark_keyword, sizeof mark_keyword) == 0) {
      return data.substr(sizeof mark_keyword);
    }
    at += 12 + length;
  }
  return "";
}

// The cells our own mark records for a sheet of other cells than 16x16 of 8x8: ", 8x16 cells, 512 glyphs".
void cells_of_mark(const std::string& mark, sheet_shape& s) {
  const size_t at = mark.find(", ", mark.find("glyphs "));
  int width, height;
  long glyphs;
  if (at == std::string::npos || std::sscanf(mark.c_str() + at, ", %dx%d cells, %ld glyphs", &width, &height, &glyphs) != 3) return;
  if (width < 1 || width > max_glyph_width || height < 1 || height > max_glyph_height || glyphs < 1 || glyphs > max_edit_glyphs) return;
  s.width = width, s.height = height, s.glyphs = glyphs;
}

// The scale and grid whose cells make a side of size pixels: cells pixels across n cells.
bool side_fits(uint32_t size, long cells, long pixels, sheet_shape& s) {
  for (bool grid : {false, true}) {
    const uint32_t lines = grid ? static_cast<uint32_t>(cells) + 1 : 0;
    if (size > lines && (size - lines) % (cells * pixels) == 0 && size > lines) {
      s.scale = static_cast<uint32_t>((size - lines) / (cells * pixels));
      s.grid = grid;
      return true;
    }
  }
  return false;
}

bool sheet_shape_of(const input& in, const picture& p, sheet_shape& s, report& r) {
  cells_of_mark(mark_of(in), s);
  sheet_shape down = s;
  if (side_fits(p.width, 16, s.width, s) && side_fits(p.height, s.rows(), s.height, down) && down.scale == s.scale &&
      down.grid == s.grid) {
    return true;
  }
  if (!s.is_classic()) {
    return fail(r, where(in) + ": the image is " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                       "; its mark says 16 cells a row of " + std::to_string(s.width) + "x" + std::to_string(s.height) +
                       " pixels for " + std::to_string(s.glyphs) + " glyphs");
  }
  return fail(r, where(in) + ": the image is " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                     "; a font sheet is 16x16 cells of 8x8 pixels: 128x128, N times that, or that with a grid"
                     " (128N+17 a side)");
}

std::string cell_text(int code) {
  return "cell " + std::to_string(code) + " (" + code_text(code) + ", row " + std::to_string(code / 16) +
         ", column " + std::to_string(code % 16) + ")";
}

// The picture pixel of font pixel i of the sheet: code by code, row by row, column by column.
struct sheet_pixel {
  int code, row, column;
  uint32_t x, y;
};

sheet_pixel pixel_of(const sheet_shape& s, size_t i) {
  const size_t cell = static_cast<size_t>(s.width) * s.height;
  const int code = static_cast<int>(i / cell), row = static_cast<int>(i % cell / s.width), column = static_cast<int>(i % s.width);
  return {code, row, column, s.cell_x(code % 16) + column * s.scale, s.cell_y(code / 16) + row * s.scale};
}

// The colour of each font pixel, code by code, row by row, column by column.
bool sheet_colours(const input& in, const picture& p, const sheet_shape& s, std::vector<uint32_t>& colours, report& r) {
  const size_t total = static_cast<size_t>(s.glyphs) * s.width * s.height;
  colours.reserve(total);
  for (size_t i = 0; i < total; ++i) {
    const sheet_pixel at = pixel_of(s, i);
    uint32_t colour = p.at(at.x, at.y), bad_x, bad_y;  // a block of one pixel is one colour
    if (s.scale > 1 && !block_colour(p, at.x, at.y, s.scale, colour, bad_x, bad_y)) {
      return fail(r, where(in) + ": " + cell_text(at.code) + " is ambiguous: pixel (" + std::to_string(bad_x) + ", " +
                         std::to_string(bad_y) + ") is not the colour of the rest of its " + std::to_string(s.scale) +
                         "x" + std::to_string(s.scale) + " block");
    }
    colours.push_back(colour);
  }
  return true;
}

// Each colour with its count, by sorting: for a sheet of more than two colours.
std::vector<std::pair<long, uint32_t>> counted_by_sorting(const std::vector<uint32_t>& colours) {
  std::vector<uint32_t> sorted = colours;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::pair<long, uint32_t>> counts;
  for (size_t i = 0, j; i < sorted.size(); i = j) {
    for (j = i + 1; j < sorted.size() && sorted[j] == sorted[i]; ++j) {
    }
    counts.push_back({static_cast<long>(j - i), sorted[i]});
  }
  return counts;
}

// Each colour of the sheet with its count, the most common first (of equal counts the higher
// colour first). Most sheets have two colours, counted in one pass.
std::vector<std::pair<long, uint32_t>> ranked_colours(const std::vector<uint32_t>& colours) {
  std::vector<std::pair<long, uint32_t>> ranked = {{0, colours[0]}, {0, 0}};
  for (uint32_t c : colours) {
    if (c == ranked[0].second) {
      ++ranked[0].first;
    } else if (ranked[1].first == 0 || c == ranked[1].second) {
      ranked[1] = {ranked[1].first + 1, c};
    } else {
      ranked = counted_by_sorting(colours);
      break;
    }
  }
  if (ranked[1].first == 0) ranked.pop_back();
  std::sort(ranked.rbegin(), ranked.rend());
  return ranked;
}

// The sheet's two colours, the more common first; a third colour anywhere makes its cell ambiguous.
bool two_colours(const input& in, const std::vector<uint32_t>& colours, const sheet_shape& s, uint32_t& a, uint32_t& b,
                 report& r) {
  const std::vector<std::pair<long, uint32_t>> ranked = ranked_colours(colours);
  a = ranked[0].second;
  b = ranked.size() > 1 ? ranked[1].second : ~a;  // a sheet of one colour is all paper
  if (ranked.size() <= 2) return true;
  for (size_t i = 0; i < colours.size(); ++i) {
    if (colours[i] == a || colours[i] == b) continue;
    const sheet_pixel at = pixel_of(s, i);
    return fail(r, where(in) + ": " + cell_text(at.code) + " is ambiguous: pixel (" + std::to_string(at.x) + ", " +
                       std::to_string(at.y) + ") is " + colour_text(colours[i]) + ", neither of the sheet's two colours " +
                       colour_text(a) + " and " + colour_text(b));
  }
  return true;
}

font_data glyphs_in(const std::vector<uint32_t>& colours, uint32_t ink, const sheet_shape& s) {
  font_data font;
  font.width = s.width, font.height = s.height;
  resize_font(font, s.glyphs);
  for (size_t i = 0; i < colours.size(); ++i) {
    const sheet_pixel at = pixel_of(s, i);
    if (colours[i] == ink) font.glyphs[at.code][at.row] |= static_cast<glyph_row>(1 << at.column);
  }
  return font;
}

// The checksum of the glyphs' rows, each in its bytes, bit 0 the leftmost pixel.
uint32_t glyphs_checksum(const font_data& font) {
  uLong sum = crc32(0, nullptr, 0);
  for (const glyph& g : font.glyphs) {
    for (int row = 0; row < font.height; ++row) {
      uint8_t bytes[2];
      row_to_bytes(g[row], font.width, bit_order::lsb, bytes);
      sum = crc32(sum, bytes, row_bytes(font.width));
    }
  }
  return static_cast<uint32_t>(sum);
}

// What our own sheets record: "ink light" or "ink dark", the checksum of the glyphs, and cells
// other than 16x16 of 8x8.
std::string mark_text(bool dark_ink, const font_data& font) {
  char text[96];
  std::snprintf(text, sizeof text, "ink %s, glyphs %08X", dark_ink ? "dark" : "light", glyphs_checksum(font));
  std::string mark = text;
  if (font.width != glyph_rows || font.height != glyph_rows || glyph_total(font) != glyph_count) {
    mark += ", " + size_text(font) + " cells, " + std::to_string(glyph_total(font)) + " glyphs";
  }
  return mark;
}

// The paper: the colour of most empty cells, or without any the colour of most pixels; tied when
// as many empty cells are of the other colour.
uint32_t paper_of(const std::vector<uint32_t>& colours, const sheet_shape& s, uint32_t most, long& empty_cells, bool& tied) {
  std::map<uint32_t, long> empty;
  const size_t size = static_cast<size_t>(s.width) * s.height;
  for (size_t cell = 0; cell < colours.size(); cell += size) {
    if (std::all_of(colours.begin() + cell, colours.begin() + cell + size, [&](uint32_t c) { return c == colours[cell]; })) {
      ++empty[colours[cell]];
    }
  }
  empty_cells = 0;
  tied = false;
  uint32_t paper = most;
  for (const auto& [c, n] : empty) {
    tied = n == empty_cells;
    if (n > empty_cells) paper = c, empty_cells = n;
  }
  return paper;
}

// The ink our own mark tells: the colour whose glyphs have the checksum it records, whichever
// ink it names (a sheet negated since keeps the mark).
std::optional<uint32_t> marked_ink(const input& in, const std::vector<uint32_t>& colours, const sheet_shape& s,
                                   uint32_t lighter, uint32_t darker) {
  const std::string mark = mark_of(in);
  if (mark.empty()) return std::nullopt;
  for (bool dark : {false, true}) {
    const font_data glyphs = glyphs_in(colours, dark ? darker : lighter, s);
    if (mark == mark_text(dark, glyphs) || mark == mark_text(!dark, glyphs)) return dark ? darker : lighter;
  }
  return std::nullopt;
}

// Which of the two colours is ink (see the top of this file); when the sheet does not tell for
// sure, refused, naming --ink.
bool ink_of(const input& in, const std::vector<uint32_t>& colours, const sheet_shape& s, uint32_t a, uint32_t b,
            const options& opt, uint32_t& ink, report& r) {
  const uint32_t lighter = brightness(a) >= brightness(b) ? a : b, darker = lighter == a ? b : a;
  const bool one_colour = std::find(colours.begin(), colours.end(), b) == colours.end();
  if (opt.dark_ink && !one_colour) return ink = *opt.dark_ink ? darker : lighter, true;
  if (const std::optional<uint32_t> marked = marked_ink(in, colours, s, lighter, darker)) return ink = *marked, true;
  long empty_cells;
  bool tied;
  ink = paper_of(colours, s, a, empty_cells, tied) == a ? b : a;
  const long ink_pixels = std::count(colours.begin(), colours.end(), ink);
  const std::string pass = ": which colour is ink cannot be told: pass --ink light or --ink dark";
  if (tied) return fail(r, where(in) + ": as many empty cells are " + colour_text(a) + " as " + colour_text(b) + pass);
  if (empty_cells == 0 && ink_pixels * 5 >= static_cast<long>(colours.size()) * 2) {
    return fail(r, where(in) + ": no cell is empty and " + std::to_string(ink_pixels * 100 / static_cast<long>(colours.size())) +
                       "% of the pixels are " + colour_text(ink) + pass);
  }
  return true;
}

std::string be32_text(uint32_t v) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>(v >> shift & 0xFF);
  return text;
}

// Our own mark, as a tEXt chunk right after the image header.
void put_mark(std::string& png, const std::string& text) {
  const std::string chunk = "tEXt" + std::string(mark_keyword, sizeof mark_keyword) + text;
  const uLong sum = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
  png.insert(33, be32_text(static_cast<uint32_t>(chunk.size() - 4)) + chunk + be32_text(static_cast<uint32_t>(sum)));
}

uint32_t sheet_scale(const options& opt) { return static_cast<uint32_t>(opt.scale.value_or(1)); }

}  // namespace

namespace {

// Reads the sheet; layout, when given, gets the scale, grid and ink it was drawn in.
bool read_sheet(const input& in, const options& opt, font_data& font, options* layout, report& r) {
  picture p;
  sheet_shape s{};
  std::vector<uint32_t> colours;
  uint32_t a, b;
  if (!decode_png(in, p, r) || !sheet_shape_of(in, p, s, r) || !sheet_colours(in, p, s, colours, r) ||
      !two_colours(in, colours, s, a, b, r)) {
    return false;
  }
  uint32_t ink;
  if (!ink_of(in, colours, s, a, b, opt, ink, r)) return false;
  const font_data sheet = glyphs_in(colours, ink, s);
  font.width = sheet.width, font.height = sheet.height;
  font.glyphs = sheet.glyphs;
  font.unicode.assign(font.glyphs.size(), {});
  if (layout != nullptr) {
    layout->scale = s.scale;
    layout->grid = s.grid;
    layout->dark_ink = brightness(ink) < brightness(ink == a ? b : a);
  }
  return true;
}

}  // namespace

bool read_png_sheet(const input& in, const options& opt, font_data& font, report& r) {
  return read_sheet(in, opt, font, nullptr, r);
}

bool png_sheet_layout(const input& in, const options& opt, options& layout, report& r) {
  font_data font;
  return read_sheet(in, opt, font, &layout, r);
}

bool write_png_sheet(const font_data& font, const options& opt, std::string& out, report& r) {
  if (!glyphs_fit(font, format::png, opt, r)) return false;
  const sheet_shape s{sheet_scale(opt), opt.grid, font.width, font.height, std::min<long>(glyph_total(font), max_edit_glyphs)};
  const uint32_t width = s.cell_x(16), height = s.cell_y(s.rows());  // the last grid lines included
  if (width > largest_image || height > largest_image) {
    return fail(r, out_name(opt) + ": the sheet would be " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels, larger than " + std::to_string(largest_image) + " a side");
  }
  font_data shown = font;
  resize_font(shown, s.glyphs);
  const bool dark = opt.dark_ink.value_or(false);
  const uint8_t ink = dark ? 0 : 255, paper = dark ? 255 : 0;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, s.grid ? 128 : paper);
  for (long code = 0; code < s.glyphs; ++code) {
    for (uint32_t y = 0; y < font.height * s.scale; ++y) {
      for (uint32_t x = 0; x < font.width * s.scale; ++x) {
        const bool set = pixel(shown.glyphs[code], static_cast<int>(y / s.scale), static_cast<int>(x / s.scale));
        pixels[(s.cell_y(code / 16) + y) * width + s.cell_x(code % 16) + x] = set ? ink : paper;
      }
    }
  }
  if (!encode_png(pixels, width, height, false, out, opt, r)) return false;
  put_mark(out, mark_text(dark, shown));
  return true;
}

bool read_swatch(const input& in, const options&, palette_data& pal, report& r) {
  picture p;
  if (!decode_png(in, p, r)) return false;
  if (p.width != p.height || p.width % 16 != 0 || p.width == 0) {
    return fail(r, where(in) + ": the image is " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                       "; a palette swatch is 16x16 squares of one size");
  }
  const uint32_t size = p.width / 16;
  for (int entry = 0; entry < 256; ++entry) {
    uint32_t colour, bad_x, bad_y;
    if (!block_colour(p, entry % 16 * size, entry / 16 * size, size, colour, bad_x, bad_y)) {
      return fail(r, where(in) + ": square " + std::to_string(entry) + " (row " + std::to_string(entry / 16) +
                         ", column " + std::to_string(entry % 16) + ") is not one colour: pixel (" +
                         std::to_string(bad_x) + ", " + std::to_string(bad_y) + ") differs");
    }
    for (int channel = 0; channel < 3; ++channel) pal[entry * 3 + channel] = eight_to_six(colour >> (8 * channel) & 0xFF);
  }
  return true;
}

bool write_swatch(const palette_data& pal, const options& opt, std::string& out, report& r) {
  if (!check_six_bit(pal, opt.input, r)) return false;
  const uint32_t size = static_cast<uint32_t>(opt.scale.value_or(16)), side = 16 * size;
  std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 3);
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) {
      const uint32_t entry = y / size * 16 + x / size;
      for (int channel = 0; channel < 3; ++channel) {
        pixels[(y * side + x) * 3 + channel] = six_to_eight(pal[entry * 3 + channel]);
      }
    }
  }
  return encode_png(pixels, side, side, true, out, opt, r);
}

}  // namespace glyph13
