// PNG pictures through libpng: the font as a sheet of 16x16 cells of 8x8 pixels (code 16·row +
// column), and the palette as a swatch of 16x16 squares (entry 16·row + column).
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "convert.h"

namespace {

constexpr uint32_t largest_image = 128 * 64 + 17;  // pixels a side: a sheet at the largest --scale, with a grid

// Deflate packs at most 1032 bytes into one, and a pixel takes at least one bit, so a PNG file of
// n bytes cannot hold more than about n * 1032 * 8 pixels. A header that claims more is damaged,
// and is refused before any memory is set aside for its pixels.
bool fits_in_file(uint32_t width, uint32_t height, size_t file_bytes) {
  return uint64_t{width} * height <= uint64_t{file_bytes} * 1032 * 8 + 65536;
}

// RGBA pixels, one 32-bit word each: red in the low byte.
struct picture {
  uint32_t width = 0, height = 0;
  std::unique_ptr<uint32_t[]> pixels;  // not cleared first: libpng writes every one
  uint32_t at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

bool decode_png(const input& in, picture& p, report& r) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, in.bytes.data(), in.bytes.size())) {
    return fail(r, where(in) + ": not a PNG image (" + image.message + ")");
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
  p.pixels = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(p.width) * p.height);
  if (!png_image_finish_read(&image, nullptr, p.pixels.get(), 0, nullptr)) {
    return fail(r, where(in) + ": a damaged PNG image (" + image.message + ")");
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
  return ok || fail(r, opt.output + ": the PNG image could not be made (" + image.message + ")");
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

struct sheet_shape {
  uint32_t scale;
  bool grid;
  uint32_t cell_origin(int index) const { return (grid ? 1 : 0) + index * (cell_rows * scale + (grid ? 1 : 0)); }
};

bool sheet_shape_of(const input& in, const picture& p, sheet_shape& s, report& r) {
  const uint32_t w = p.width;
  if (w == p.height && w % 128 == 0) {
    s = {w / 128, false};
    return true;
  }
  if (w == p.height && w > 17 && (w - 17) % 128 == 0) {
    s = {(w - 17) / 128, true};
    return true;
  }
  return fail(r, where(in) + ": the image is " + std::to_string(w) + "x" + std::to_string(p.height) +
                     "; a font sheet is 16x16 cells of 8x8 pixels: 128x128, N times that, or that with a grid"
                     " (128N+17 a side)");
}

std::string cell_text(int code) {
  return "cell " + std::to_string(code) + " (" + code_text(code) + ", row " + std::to_string(code / 16) +
         ", column " + std::to_string(code % 16) + ")";
}

// The colour of each font pixel, code by code, row by row, column by column.
bool sheet_colours(const input& in, const picture& p, const sheet_shape& s, std::vector<uint32_t>& colours, report& r) {
  colours.reserve(code_count * cell_rows * cell_rows);
  for (int code = 0; code < code_count; ++code) {
    for (int row = 0; row < cell_rows; ++row) {
      for (int column = 0; column < cell_rows; ++column) {
        const uint32_t x = s.cell_origin(code % 16) + column * s.scale, y = s.cell_origin(code / 16) + row * s.scale;
        uint32_t colour = p.at(x, y), bad_x, bad_y;  // a block of one pixel is one colour
        if (s.scale > 1 && !block_colour(p, x, y, s.scale, colour, bad_x, bad_y)) {
          return fail(r, where(in) + ": " + cell_text(code) + " is ambiguous: pixel (" + std::to_string(bad_x) + ", " +
                             std::to_string(bad_y) + ") is not the colour of the rest of its " +
                             std::to_string(s.scale) + "x" + std::to_string(s.scale) + " block");
        }
        colours.push_back(colour);
      }
    }
  }
  return true;
}

// The sheet's paper and ink: its two most common colours, ink the lighter one (the darker with
// --ink dark); a third colour anywhere makes that cell ambiguous.
bool paper_and_ink(const input& in, const std::vector<uint32_t>& colours, const sheet_shape& s, const options& opt,
                   uint32_t& ink, report& r) {
  std::vector<uint32_t> sorted = colours;  // counted in runs: a sheet has 16,384 pixels, mostly of two colours
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::pair<long, uint32_t>> ranked;
  for (size_t i = 0, j; i < sorted.size(); i = j) {
    for (j = i + 1; j < sorted.size() && sorted[j] == sorted[i]; ++j) {
    }
    ranked.push_back({static_cast<long>(j - i), sorted[i]});
  }
  std::sort(ranked.rbegin(), ranked.rend());
  if (ranked.size() == 1) {
    ink = ~ranked[0].second;  // one colour: all paper
    return true;
  }
  const uint32_t a = ranked[0].second, b = ranked[1].second;
  for (size_t i = 0; i < colours.size(); ++i) {
    if (colours[i] == a || colours[i] == b) continue;
    const int code = static_cast<int>(i / 64), row = static_cast<int>(i / 8 % 8), column = static_cast<int>(i % 8);
    return fail(r, where(in) + ": " + cell_text(code) + " is ambiguous: pixel (" +
                       std::to_string(s.cell_origin(code % 16) + column * s.scale) + ", " +
                       std::to_string(s.cell_origin(code / 16) + row * s.scale) + ") is " + colour_text(colours[i]) +
                       ", neither of the sheet's two colours " + colour_text(a) + " and " + colour_text(b));
  }
  const long brighter = brightness(a) - brightness(b);
  if (brighter == 0) ink = b;  // as bright as each other: the less common one is ink
  else ink = (brighter > 0) != opt.dark_ink ? a : b;
  return true;
}

uint32_t sheet_scale(const options& opt) { return static_cast<uint32_t>(opt.scale.value_or(1)); }

}  // namespace

bool read_png_sheet(const input& in, const options& opt, font_data& font, report& r) {
  picture p;
  sheet_shape s{};
  std::vector<uint32_t> colours;
  uint32_t ink;
  if (!decode_png(in, p, r) || !sheet_shape_of(in, p, s, r) || !sheet_colours(in, p, s, colours, r) ||
      !paper_and_ink(in, colours, s, opt, ink, r)) {
    return false;
  }
  for (size_t i = 0; i < colours.size(); ++i) {
    if (colours[i] == ink) font.glyphs[i / 64][i / 8 % 8] |= static_cast<uint8_t>(1 << (i % 8));
  }
  return true;
}

bool write_png_sheet(const font_data& font, const options& opt, std::string& out, report& r) {
  const sheet_shape s{sheet_scale(opt), opt.grid};
  const uint32_t side = s.cell_origin(16);  // the last grid line included
  const uint8_t ink = opt.dark_ink ? 0 : 255, paper = opt.dark_ink ? 255 : 0;
  std::vector<uint8_t> pixels(static_cast<size_t>(side) * side, s.grid ? 128 : paper);
  for (int code = 0; code < code_count; ++code) {
    for (uint32_t y = 0; y < cell_rows * s.scale; ++y) {
      for (uint32_t x = 0; x < cell_rows * s.scale; ++x) {
        const bool set = pixel(font.glyphs[code], static_cast<int>(y / s.scale), static_cast<int>(x / s.scale));
        pixels[(s.cell_origin(code / 16) + y) * side + s.cell_origin(code % 16) + x] = set ? ink : paper;
      }
    }
  }
  return encode_png(pixels, side, side, false, out, opt, r);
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
