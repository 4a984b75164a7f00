// SPDX-License-Identifier: MIT
// Checks on a font the extended mode opened by name, shared by the soak and the save-by-name fuzz
// target: after every save the file on disk is exactly what its own model says. The model is the
// file as it was made (fixtures below) and the glyphs the editor held at the save: the file stays
// packed when it was, its glyphs 0-255 read back as the editor's, and every other byte is kept (in
// a PSF all bytes past the first 256 glyphs and before them; in a BDF every line outside the glyph
// blocks, in order, CHARS apart). The models are written here by hand, not through the library's
// writers, so that a writer's fault shows.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "glyph13/convert.h"

namespace by_name_checks {

using bytes = std::vector<uint8_t>;

struct fixture {
  std::string name;  // its file name, which tells its format
  bytes contents;    // as written to disk (packed for .gz)
};

inline void put_u16(bytes& b, unsigned v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put_u32(bytes& b, unsigned v) {
  put_u16(b, v & 0xFFFF);
  put_u16(b, v >> 16);
}

inline uint8_t glyph_row_of(int k, int r) { return static_cast<uint8_t>(k * 7 + r * 31 + (k >> 8)); }

// A PSF1 or PSF2 of count glyphs of 8 x height with a Unicode table: glyph k is U+0400 + k.
inline bytes psf_font(bool psf2, int count, int height = 8) {
  bytes b;
  const unsigned rows = static_cast<unsigned>(height);
  if (psf2) {
    b = {0x72, 0xB5, 0x4A, 0x86};
    for (unsigned field : {0u, 32u, 1u, static_cast<unsigned>(count), rows, rows, 8u}) put_u32(b, field);
  } else {
    b = {0x36, 0x04, static_cast<uint8_t>(count == 512 ? 0x03 : 0x02), static_cast<uint8_t>(height)};
  }
  for (int k = 0; k < count; ++k) {
    for (int r = 0; r < height; ++r) b.push_back(glyph_row_of(k, r));
  }
  for (int k = 0; k < count; ++k) {
    const unsigned u = 0x400 + k;
    if (psf2) {
      b.push_back(static_cast<uint8_t>(0xC0 | u >> 6));
      b.push_back(static_cast<uint8_t>(0x80 | (u & 0x3F)));
      b.push_back(0xFF);
    } else {
      put_u16(b, u);
      put_u16(b, 0xFFFF);
    }
  }
  return b;
}

// A BDF of 8x8 glyphs at every fourth code, with a line between each two glyphs; ISO10646 (code
// page 437 characters) or FontSpecific (the codes themselves).
inline bytes bdf_font(bool unicode) {
  std::string text = "STARTFONT 2.1\nCOMMENT a fixture\nFONT -fixture-test-Medium-R-Normal--8-80-75-75-C-80-" +
                     std::string(unicode ? "ISO10646-1" : "FontSpecific-0") +
                     "\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 7\nFONT_DESCENT 1\n"
                     "ENDPROPERTIES\nCHARS 64\n";
  for (int code = 0; code < 256; code += 4) {
    const long encoding = unicode ? static_cast<long>(glyph13::cp437_unicode(code)) : code;
    text += "STARTCHAR g" + std::to_string(code) + "\nENCODING " + std::to_string(encoding) +
            "\nSWIDTH 750 0\nDWIDTH 6 0\nBBX 8 8 0 -1\nBITMAP\n";
    for (int r = 0; r < 8; ++r) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", glyph_row_of(code, r));
      text += std::string(hex) + "\n";
    }
    text += "ENDCHAR\nCOMMENT after glyph " + std::to_string(code) + "\n";
  }
  text += "ENDFONT\n";
  return bytes(text.begin(), text.end());
}

inline bytes gzip_of(const bytes& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  bytes out(deflateBound(&z, data.size()) + 32);
  z.next_in = const_cast<uint8_t*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The fonts a soak opens by name, in turn: 8x8 ones that the classic table holds, and 8x16 ones
// of 256 and 512 glyphs that the extended mode edits in a store of their own size.
inline std::vector<fixture> fixtures() {
  return {{"p1-256.psf", psf_font(false, 256)}, {"p1-512.psf", psf_font(false, 512)},
          {"p2-256.psf", psf_font(true, 256)},  {"p2-512.psf", psf_font(true, 512)},
          {"p2-512.psf.gz", gzip_of(psf_font(true, 512))}, {"table.bdf", bdf_font(true)},
          {"codes.bdf", bdf_font(false)}, {"tall-p1-256.psf", psf_font(false, 256, 16)},
          {"tall-p2-512.psf", psf_font(true, 512, 16)}};
}

inline bool packed(const bytes& b) { return b.size() >= 2 && b[0] == 0x1F && b[1] == 0x8B; }

// What the editor holds of a font, as bytes to compare: a font the classic table holds (256
// glyphs of 8x8) as a .fnt holds it, any other its size, every glyph's rows (two bytes each) and
// its Unicode table, glyph by glyph.
inline bytes held_glyphs(const glyph13::font_data& font) {
  const bool classic = font.width == 8 && font.height == 8 && font.glyphs.size() == 256;
  bytes b(classic ? 2048 : 0);
  if (classic) {
    glyph13::classic_bytes(font, b.data());
    return b;
  }
  for (const int side : {font.width, font.height}) b.push_back(static_cast<uint8_t>(side));
  for (size_t k = 0; k < font.glyphs.size(); ++k) {
    for (int r = 0; r < font.height; ++r) put_u16(b, font.glyphs[k][r]);
    for (const glyph13::unicode_text& text : font.unicode[k]) {
      for (const char32_t u : text) put_u32(b, u);
      put_u32(b, 0xFFFFFFFEu);  // the end of one text
    }
    put_u32(b, 0xFFFFFFFFu);  // the end of the glyph's texts
  }
  return b;
}

// The font of the file (unpacked) as the library reads it; false when it cannot.
inline bool library_reading(const std::string& name, const bytes& contents, glyph13::font_data& font) {
  glyph13::input in{name, contents, false};
  glyph13::report r;
  glyph13::options opt;
  opt.input = name;
  glyph13::format f;
  return glyph13::input_format(opt, in, f, r) && glyph13::entry_of(f).read_font(in, opt, font, r);
}

// The font of the file (unpacked) as held_glyphs gives it; empty when it cannot be read.
inline bytes file_glyphs(const std::string& name, const bytes& contents) {
  glyph13::font_data font;
  return library_reading(name, contents, font) ? held_glyphs(font) : bytes{};
}

// A property line that F4 and F5 (the cap height and the x-height) set, or the properties' count
// that a property they add changes: the user's change, which the soak does not follow.
inline bool set_by_a_guide_key(const std::string& line) {
  for (const char* start : {"CAP_HEIGHT ", "X_HEIGHT ", "STARTPROPERTIES "}) {
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

// The lines of a BDF outside its glyph blocks, CHARS and the lines the guide keys set left out.
inline std::vector<std::string> lines_between_glyphs(const std::string& text) {
  std::vector<std::string> kept;
  bool in_glyph = false;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    if (line.rfind("STARTCHAR", 0) == 0) in_glyph = true;
    if (!in_glyph && line.rfind("CHARS ", 0) != 0 && !set_by_a_guide_key(line)) kept.push_back(line);
    if (line.rfind("ENDCHAR", 0) == 0) in_glyph = false;
  }
  return kept;
}

// The bytes of a PSF outside its glyphs: its header, and its Unicode table after them.
inline bytes psf_header(const bytes& psf) { return bytes(psf.begin(), psf.begin() + (psf[0] == 0x36 ? 4 : 32)); }
inline bytes psf_table(const bytes& psf) {
  const bool psf1 = psf[0] == 0x36;
  const size_t count = psf1 ? (psf[2] & 1 ? 512 : 256) : psf[16] | psf[17] << 8 | psf[18] << 16;
  const size_t start = psf1 ? 4 + count * psf[3] : 32 + count * (psf[20] | psf[21] << 8);
  return bytes(psf.begin() + static_cast<long>(std::min(start, psf.size())), psf.end());
}

// What is wrong with unpacked, the file's bytes after a save of glyphs (as held_glyphs gives
// them), against the original (unpacked); empty when nothing. A PSF keeps its header, and its
// Unicode table byte for byte unless the glyphs moved it (insert and delete in a font of more
// glyphs than the classic table holds); a BDF keeps every line between its glyphs.
inline std::string problem_of(const std::string& name, const bytes& original, const bytes& unpacked,
                              const bytes& glyphs) {
  if (file_glyphs(name, unpacked) != glyphs) return name + ": its glyphs are not those saved";
  if (name.find(".psf") != std::string::npos) {
    glyph13::font_data was, now;
    const bool table_kept = library_reading(name, original, was) && library_reading(name, unpacked, now) &&
                            was.unicode == now.unicode;
    if (psf_header(unpacked) != psf_header(original) ||
        (table_kept && (unpacked.size() != original.size() || psf_table(unpacked) != psf_table(original)))) {
      return name + ": a byte outside the glyphs changed";
    }
    return "";
  }
  const std::vector<std::string> before = lines_between_glyphs(std::string(original.begin(), original.end()));
  const std::vector<std::string> after = lines_between_glyphs(std::string(unpacked.begin(), unpacked.end()));
  return before == after ? "" : name + ": a line between its glyphs changed";
}

// Unpacks gzip data; empty when it is damaged.
inline bytes gunzip_of(const bytes& data) {
  z_stream z{};
  inflateInit2(&z, 15 + 16);
  bytes out;
  uint8_t chunk[65536];
  z.next_in = const_cast<uint8_t*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
  }
  inflateEnd(&z);
  return status == Z_STREAM_END ? out : bytes{};
}

// The whole check of a saved file: packed as it was made, and problem_of its contents.
inline std::string saved_problem(const fixture& f, const bytes& on_disk, const bytes& glyphs) {
  if (packed(on_disk) != packed(f.contents)) return f.name + ": saved " + (packed(on_disk) ? "packed" : "unpacked");
  const bytes original = packed(f.contents) ? gunzip_of(f.contents) : f.contents;
  return problem_of(f.name, original, packed(on_disk) ? gunzip_of(on_disk) : on_disk, glyphs);
}

}  // namespace by_name_checks
