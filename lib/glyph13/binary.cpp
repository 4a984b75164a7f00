// SPDX-License-Identifier: MIT
// The binary font formats: the editor's .fnt, headerless raw fonts as ROM dumps and DOS tools keep
// them, and the Linux console's PSF1 and PSF2 with their Unicode tables.
#include <algorithm>
#include <bit>

#include "convert.h"

namespace glyph13 {

namespace {

// ---- fnt ----

// The editor reads a short file as far as it reaches and a long one up to 2048 bytes.
void note_fnt_length(const input& in, report& r) {
  const size_t size = in.bytes.size();
  // Code n owns bytes 8n to 8n+7, so the division names the first code without all its rows: a
  // 1000-byte file gives 1000 / 8 = 125, and codes 125 to 255 are empty. A length that is no
  // multiple of 8 leaves that first code partly filled. Either way this is only a note and reading
  // goes on.
  if (size < glyph_count * glyph_rows) {
    note(r, where(in) + ": " + std::to_string(size) + " bytes, short of 2048: codes from " +
                std::to_string(size / glyph_rows) + " on are (partly) empty, as the editor reads it");
  } else if (size > glyph_count * glyph_rows) {
    note(r, where(in) + ": the " + std::to_string(size - 2048) + " bytes after the first 2048 are not read");
  }
}

// ---- raw ----

struct raw_shape {
  // All fields are long, so products such as count * glyph_bytes() are worked out in one signed
  // type and compare directly with the bytes available.
  long offset, count, first, height, width;
  long glyph_bytes() const { return height * row_bytes(static_cast<int>(width)); }
};

// The glyph count and height that fill the whole file, for files of the usual sizes of one-byte rows.
bool shape_from_size(long available, raw_shape& shape) {
  struct usual {
    long size, count, height;
  };
  // Each size is count * height with one byte a row, for example 3584 = 256 * 14. A size stands
  // for one shape only: 4096 bytes are taken as 256 glyphs of 16 rows, and 512 glyphs of 8 rows
  // need --count or --height.
  static constexpr usual sizes[] = {{768, 96, 8}, {1024, 128, 8}, {2048, 256, 8}, {3584, 256, 14}, {4096, 256, 16}};
  for (const usual& u : sizes) {
    // The width must be set in shape before the call. Two-byte rows match no entry, so a wide raw
    // font needs its shape from the options.
    if (u.size == available && row_bytes(static_cast<int>(shape.width)) == 1) {
      shape.count = u.count;
      shape.height = u.height;
      return true;
    }
  }
  return false;
}

// Glyphs of the ordinary width are told by their rows alone; the width is spelled out only when it
// differs from 8.
std::string rows_of(const raw_shape& shape) {
  return shape.width == glyph_rows ? std::to_string(shape.height) + " rows"
                                   : std::to_string(shape.width) + "x" + std::to_string(shape.height) + " pixels";
}

bool raw_shape_of(const input& in, const options& opt, raw_shape& shape, report& r) {
  const long size = static_cast<long>(in.bytes.size());
  // The offset is checked against the file size before the subtraction, so available can't go
  // negative for an offset past the end. An offset equal to the size passes here and ends in the
  // "no glyph fits" message unless a count is given.
  shape.offset = opt.offset.value_or(0);
  if (shape.offset > size) {
    return fail(r, where(in) + ": --offset " + std::to_string(shape.offset) + " is past the end of its " +
                       std::to_string(size) + " bytes");
  }
  const long available = size - shape.offset;
  // 0 marks a count that is not known yet; the size table or the division further down fills it
  // in.
  shape.count = opt.count.value_or(0);
  shape.height = opt.height.value_or(glyph_rows);
  shape.width = opt.width.value_or(glyph_rows);
  // Only a whole file tells the glyphs' shape by its size; with --offset or --count they are 8 rows
  // high unless --height says otherwise.
  const bool whole = !opt.offset && !opt.count;
  // shape_from_size overwrites count and height, so it runs only when neither they nor the offset
  // were given. A --width alone still goes through the table.
  if (whole && !opt.height && !shape_from_size(available, shape)) {
    return fail(r, where(in) + ": " + std::to_string(available) +
                       " bytes are no whole font of the usual sizes (768, 1024, 2048, 3584 or 4096 bytes):"
                       " pass --count (and --offset or --height)");
  }
  // As many whole glyphs as fit, up to 256. With --offset 100 in an 1124-byte file, 1024 bytes
  // remain and 1024 / 8 gives 128 glyphs; a 2048-byte file with --height 16 also gives 128.
  if (shape.count == 0) shape.count = std::min<long>(available / shape.glyph_bytes(), glyph_count);
  if (shape.count == 0) {
    return fail(r, where(in) + ": no glyph of " + rows_of(shape) + " fits in the " + std::to_string(available) +
                       " bytes from offset " + std::to_string(shape.offset));
  }
  // A set of 96 glyphs is taken as the printable ASCII range, which starts at the space, code 32.
  // This holds for a count from the options, the table or the division alike, and --first
  // overrides it.
  shape.first = opt.first.value_or(shape.count == 96 ? 32 : 0);
  // Only a count from the options can ask for too much, since a derived count was made to fit.
  // After this check read_raw can step through the glyphs without looking at the file's end again.
  const long need = shape.count * shape.glyph_bytes();
  if (need > available) {
    return fail(r, at_offset(in, in.bytes.size()) + ": the file ends here; " + std::to_string(shape.count) +
                       " glyphs of " + rows_of(shape) + " from offset " + std::to_string(shape.offset) + " need " +
                       std::to_string(need) + " bytes");
  }
  if (need < available) {
    note(r, where(in) + ": the " + std::to_string(available - need) + " bytes after the glyphs are not read");
  }
  return true;
}

// Without an explicit order, columns put the lowest bit first and rows the highest. An unset run
// compares unequal to column and so counts as rows. Reading and writing both ask here, which keeps
// their defaults the same.
bit_order raw_order(const options& opt) {
  if (opt.order) return *opt.order;
  return opt.run == byte_run::column ? bit_order::lsb : bit_order::msb;
}

// ---- psf ----

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
  // Least significant byte first. The top byte is cast before the shift because a byte promotes to
  // int, where a value of 0x80 or more shifted by 24 would reach the sign bit. The caller makes
  // sure that at + 3 is inside the file.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Low byte first, and bits above the 16th are dropped; check_psf1_table keeps larger code points
// from getting here.
void put_u16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}

void put_u32(std::string& out, uint32_t v) {
  put_u16(out, v & 0xFFFF);
  put_u16(out, v >> 16);
}

// What both PSF versions come down to once their headers are checked, so the code after
// psf_layout_of needs no version test. glyph_start is a byte offset from the start of the file,
// and utf8 tells how the Unicode table is encoded.
struct psf_layout {
  size_t glyph_start;
  long count, height, width;
  bool table, utf8;
  size_t glyph_size() const { return static_cast<size_t>(height * row_bytes(static_cast<int>(width))); }
};

bool psf1_layout(const input& in, psf_layout& p, report& r) {
  const std::vector<uint8_t>& b = in.bytes;
  // The length is tested before any header byte is indexed.
  if (b.size() < 4) return fail(r, at_offset(in, b.size()) + ": the PSF1 header ends early");
  if (b[2] > 7) return fail(r, at_offset(in, 2) + ": PSF1 mode " + std::to_string(b[2]) + " is not one of 0-7");
  if (b[3] == 0) return fail(r, at_offset(in, 3) + ": PSF1 glyph height 0");
  // Bit 0 of the mode chooses 512 glyphs over 256, and either of bits 1 and 2 means that a Unicode
  // table follows. Mode 3 is thus 512 glyphs with a table. The width is fixed at 8 and the table
  // holds 16-bit units.
  p = {4, b[2] & 1 ? 512 : 256, b[3], 8, (b[2] & 6) != 0, false};
  return true;
}

bool psf2_layout(const input& in, psf_layout& p, report& r) {
  const std::vector<uint8_t>& b = in.bytes;
  if (b.size() < 32) return fail(r, at_offset(in, b.size()) + ": the PSF2 header ends early");
  const uint32_t version = u32_at(b, 4), header = u32_at(b, 8), flags = u32_at(b, 12);
  const uint32_t length = u32_at(b, 16), charsize = u32_at(b, 20), height = u32_at(b, 24), width = u32_at(b, 28);
  if (version != 0) return fail(r, at_offset(in, 4) + ": PSF2 version " + std::to_string(version) + ", not 0");
  // The glyphs start where the header says it ends, so a header longer than 32 bytes is skipped
  // over. The upper bound also keeps the subtraction in psf_layout_of from wrapping around.
  if (header < 32 || header > b.size()) {
    return fail(r, at_offset(in, 8) + ": PSF2 header size " + std::to_string(header) + " is not 32 to the file size");
  }
  if (length == 0) return fail(r, at_offset(in, 16) + ": PSF2 glyph count 0: no glyph in it");
  if (length > max_font_glyphs) {
    return fail(r, at_offset(in, 16) + ": PSF2 " + std::to_string(length) + " glyphs; glyph13 holds at most " +
                       std::to_string(max_font_glyphs));
  }
  // These limits come before the row arithmetic: they make the cast of width to int and the
  // product height * bytes fit. Heights up to 256 are let through although the font model may hold
  // fewer rows; read_psf deals with those through psf_cut.
  if (width == 0 || height == 0 || height > 256) {
    return fail(r, at_offset(in, 24) + ": PSF2 glyphs of " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels: a glyph is 1 to 256 rows of at least one pixel");
  }
  if (width > max_glyph_width) {
    return fail(r, at_offset(in, 28) + ": the glyphs are " + std::to_string(width) + " pixels wide; glyph13 holds " +
                       std::to_string(max_glyph_width));
  }
  const int bytes = row_bytes(static_cast<int>(width));
  // The stored glyph size must agree with the dimensions, because later code steps by the computed
  // size. A 12x16 glyph has two bytes a row and so 32 bytes.
  if (charsize != height * bytes) {
    return fail(r, at_offset(in, 20) + ": PSF2 glyph size " + std::to_string(charsize) + " bytes, but " +
                       std::to_string(height) + " rows of " + (bytes == 1 ? "one byte" : "two bytes") + " make " +
                       std::to_string(height * bytes));
  }
  p = {header, static_cast<long>(length), static_cast<long>(height), static_cast<long>(width), (flags & 1) != 0, true};
  return true;
}

// The Unicode entries of one glyph: code points up to the first sequence mark, then sequences.
struct table_reader {
  const input& in;
  size_t at;
  bool utf8;
};

bool take_unicode(table_reader& t, char32_t& u, report& r) {
  const std::vector<uint8_t>& b = t.in.bytes;
  if (t.utf8) {
    // The bytes 0xFE and 0xFF never occur in UTF-8, so PSF2 uses them as bare marks. They are
    // turned into the 16-bit marks of PSF1, which lets read_entry handle both encodings with the
    // same tests. The caller has checked that t.at is inside the file.
    if (b[t.at] == 0xFE || b[t.at] == 0xFF) {
      u = b[t.at] == 0xFE ? 0xFFFE : 0xFFFF;
      ++t.at;
      return true;
    }
    // The start is kept so that the message points at the beginning of the bad character, wherever
    // take_utf8 leaves t.at.
    const size_t start = t.at;
    return take_utf8(b.data(), b.size(), t.at, u) || fail(r, at_offset(t.in, start) + ": bad UTF-8 in the Unicode table");
  }
  if (t.at + 2 > b.size()) return fail(r, at_offset(t.in, t.at) + ": the Unicode table ends early");
  u = b[t.at] | b[t.at + 1] << 8;
  t.at += 2;
  return true;
}

bool read_entry(table_reader& t, std::vector<unicode_text>& entry, report& r) {
  // Once a sequence mark is seen, code points join the latest sequence until the end mark. The
  // units 0041 FFFE 0041 030A FFFF give two texts: U+0041 alone, then the sequence U+0041 U+030A.
  bool in_sequence = false;
  while (true) {
    if (t.at >= t.in.bytes.size()) return fail(r, at_offset(t.in, t.at) + ": the Unicode table ends early");
    char32_t u;
    if (!take_unicode(t, u, r)) return false;
    if (u == 0xFFFF) return true;
    if (u == 0xFFFE) {
      in_sequence = true;
      // The new text starts empty and the following code points fill it. Two marks in a row leave
      // an empty one behind, which read_psf_table rejects.
      entry.emplace_back();
    } else if (in_sequence) {
      entry.back() += u;
    } else {
      entry.emplace_back(1, u);
    }
  }
}

bool read_psf_table(const input& in, const psf_layout& p, size_t at, font_data& font, report& r) {
  // One reader runs through all entries, so each starts where the last one ended. There is exactly
  // one entry per glyph, in glyph order, and bytes after the last entry are not looked at.
  table_reader t{in, at, p.utf8};
  for (long k = 0; k < p.count; ++k) {
    std::vector<unicode_text> entry;
    if (!read_entry(t, entry, r)) return false;
    for (unicode_text& text : entry) {
      if (text.empty()) return fail(r, at_offset(in, t.at) + ": an empty sequence in the Unicode table");
    }
    font.unicode[k] = std::move(entry);
  }
  // Set only after every entry was read, so a table that fails halfway does not mark the font as
  // having one.
  font.has_unicode = true;
  return true;
}

bool check_psf1_table(const font_data& font, const options& opt, report& r) {
  for (long k = 0; k < glyph_total(font); ++k) {
    for (const unicode_text& text : font.unicode[k]) {
      for (char32_t u : text) {
        // PSF1 stores 16-bit units and uses 0xFFFE and 0xFFFF as its marks, so U+FFFD is the
        // highest code point that can stand in its table. The hint tells the caller that PSF2
        // would take the font.
        if (u > 0xFFFD) {
          r.hint = fit_hint::psf2;
          return fail(r, out_name(opt) + ": code " + code_text(static_cast<int>(k)) + " stands for " + unicode_name(u) +
                             ", which PSF1 cannot hold");
        }
      }
    }
  }
  return true;
}

// Decides between the two table modes of a PSF1 header: a text of two or more code points needs
// the mode that announces sequences.
bool has_sequences(const font_data& font) {
  for (const auto& entry : font.unicode) {
    for (const unicode_text& text : entry) {
      if (text.size() > 1) return true;
    }
  }
  return false;
}

// Code points first, then each sequence after a sequence mark, then the end mark; count entries,
// those past the font's glyphs empty.
void put_psf_table(const font_data& font, long count, bool utf8, std::string& out) {
  auto put = [&](char32_t u) { utf8 ? put_utf8(out, u) : put_u16(out, u); };
  // The UTF-8 table takes the mark as one bare byte, not as an encoded character. In PSF1 0xFF00 |
  // 0xFE gives the unit 0xFFFE, and 0xFF gives 0xFFFF.
  auto put_mark = [&](uint8_t mark) { utf8 ? void(out += static_cast<char>(mark)) : put_u16(out, 0xFF00 | mark); };
  const std::vector<unicode_text> none;
  for (long k = 0; k < count; ++k) {
    const std::vector<unicode_text>& entry = k < glyph_total(font) ? font.unicode[k] : none;
    // Two passes, because a reader takes everything after the first sequence mark as part of a
    // sequence. A single code point written after one would be joined to it.
    for (const unicode_text& text : entry) {
      if (text.size() == 1) put(text[0]);
    }
    for (const unicode_text& text : entry) {
      if (text.size() == 1) continue;
      put_mark(0xFE);
      for (char32_t u : text) put(u);
    }
    // Written for empty entries too: readers find a glyph's entry by counting end marks, so a
    // missing one would shift all later entries by a glyph.
    put_mark(0xFF);
  }
}

}  // namespace

bool is_psf2(const std::vector<uint8_t>& b) {
  return b.size() >= 4 && b[0] == 0x72 && b[1] == 0xB5 && b[2] == 0x4A && b[3] == 0x86;
}

namespace {

bool psf_layout_of(const input& in, psf_layout& p, report& r) {
  const std::vector<uint8_t>& b = in.bytes;
  const bool psf1 = b.size() >= 2 && b[0] == 0x36 && b[1] == 0x04;
  const bool psf2 = is_psf2(b);
  if (!psf1 && !psf2) return fail(r, at_offset(in, 0) + ": not a PSF font (no PSF1 or PSF2 magic number)");
  if (!(psf1 ? psf1_layout(in, p, r) : psf2_layout(in, p, r))) return false;
  const size_t glyph_bytes = p.count * p.glyph_size();
  // Both header readers leave glyph_start at or below the file size, so the subtraction can't
  // wrap. Passing this test is what lets psf_glyph and psf_cut index the glyph bytes without
  // checks of their own.
  if (b.size() - p.glyph_start < glyph_bytes) {
    return fail(r, at_offset(in, b.size()) + ": the glyphs end early: " + std::to_string(p.count) + " glyphs of " +
                       std::to_string(p.glyph_size()) + " bytes need " + std::to_string(glyph_bytes) +
                       " bytes after the header");
  }
  return true;
}

// Glyph k of the file, its rows from cut on, height of them.
glyph psf_glyph(const std::vector<uint8_t>& b, const psf_layout& p, long k, long cut, long height) {
  glyph g{};
  // cut + height must not exceed p.height, or the rows would come from the next glyph. Rows of g
  // from height on stay blank.
  const size_t at = p.glyph_start + k * p.glyph_size(), row_size = row_bytes(static_cast<int>(p.width));
  for (long row = 0; row < height; ++row) {
    g[row] = row_from_bytes(&b[at + (cut + row) * row_size], static_cast<int>(p.width), bit_order::msb);
  }
  return g;
}

// The row from which glyphs taller than the font model holds are read: only with the options'
// agreement to keep 8 rows.
bool psf_cut(const input& in, const options& opt, const psf_layout& p, long& cut, report& r) {
  const std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
  // Dropping rows loses part of the picture, so without the option this fails and leaves a hint
  // that the option would help.
  if (!opt.rows) {
    r.hint = fit_hint::rows;
    return fail(r, where(in) + ": the glyphs are " + size + "; glyph13 holds " + std::to_string(max_glyph_height) + " rows");
  }
  // For each row, the set bits of that row summed over all glyphs; a byte of 0x18 adds 2.
  // choose_cut gets these sums to settle which rows to keep.
  std::vector<long> ink(p.height, 0);
  const size_t row_size = row_bytes(static_cast<int>(p.width));
  for (long k = 0; k < p.count; ++k) {
    for (long row = 0; row < p.height; ++row) {
      for (size_t i = 0; i < row_size; ++i) ink[row] += std::popcount(in.bytes[p.glyph_start + k * p.glyph_size() + row * row_size + i]);
    }
  }
  return choose_cut(ink, p.height, size, opt, where(in), cut, r);
}

}  // namespace

bool read_fnt(const input& in, const options&, font_data& font, report& r) {
  note_fnt_length(in, r);
  // Zeroed first, so the codes that a short file doesn't reach come out blank. The copy stops at
  // the shorter of file and buffer.
  uint8_t bytes[font_file_size] = {};
  std::copy_n(in.bytes.begin(), std::min<size_t>(in.bytes.size(), font_file_size), bytes);
  put_classic_bytes(bytes, font);
  r.mirrored = looks_mirrored(in);
  return true;
}

bool write_fnt(const font_data& font, const options& opt, std::string& out, report& r) {
  // Checked before the conversion to the fixed-size buffer; on failure out is left as it was.
  if (!glyphs_fit(font, format::fnt, opt, r)) return false;
  uint8_t bytes[font_file_size];
  classic_bytes(font, bytes);
  out.assign(bytes, bytes + font_file_size);
  return true;
}

bool read_raw(const input& in, const options& opt, font_data& font, report& r) {
  raw_shape shape{};
  if (!raw_shape_of(in, opt, shape, r)) return false;
  const uint8_t* start = in.bytes.data() + shape.offset;
  const byte_run run = opt.run.value_or(byte_run::row);
  const bit_order order = raw_order(opt);
  // The 8x8 cell is the one shape that can be stored by columns. It goes through glyph_from_bytes,
  // which knows both runs; other shapes are read row by row.
  const bool cell = shape.height == glyph_rows && shape.width == glyph_rows;
  if (run == byte_run::column && !cell) {
    return fail(r, where(in) + ": a column layout needs 8x8 glyphs, not " + std::to_string(shape.width) + "x" +
                       std::to_string(shape.height));
  }
  std::vector<glyph> glyphs(shape.count);
  for (long k = 0; k < shape.count; ++k) {
    // Glyphs lie end to end with no padding between them, and raw_shape_of has already checked
    // that the last one ends inside the file.
    const uint8_t* bytes = start + k * shape.glyph_bytes();
    if (cell) {
      glyphs[k] = glyph_from_bytes(bytes, run, order);
      continue;
    }
    const int width = static_cast<int>(shape.width), size = row_bytes(width);
    for (long row = 0; row < shape.height; ++row) glyphs[k][row] = row_from_bytes(bytes + row * size, width, order);
  }
  font.width = static_cast<int>(shape.width);
  font.height = static_cast<int>(shape.height);
  place_glyphs(glyphs, shape.first, font);
  return true;
}

bool write_raw(const font_data& font, const options& opt, std::string& out, report& r) {
  if (!glyphs_fit(font, format::raw, opt, r)) return false;
  // On writing, --width and --height only confirm the font's size; nothing is scaled or cropped to
  // meet them.
  if ((opt.height && *opt.height != font.height) || (opt.width && *opt.width != font.width)) {
    return fail(r, out_name(opt) + ": the glyphs are " + size_text(font) + ", not " +
                       std::to_string(opt.width.value_or(font.width)) + "x" + std::to_string(opt.height.value_or(font.height)));
  }
  const long total = std::min<long>(glyph_total(font), max_edit_glyphs);
  const long count = opt.count.value_or(total);
  // The same rule as on reading, so 96 glyphs written with defaults return to codes 32 to 127 when
  // read back. It looks at the count alone, so a font of exactly 96 glyphs needs --first 0, since
  // 32 + 96 runs past its end.
  const long first = opt.first.value_or(count == 96 ? 32 : 0);
  if (first + count > total) {
    return fail(r, out_name(opt) + ": --first " + std::to_string(first) + " and --count " + std::to_string(count) +
                       " run past code " + std::to_string(total - 1));
  }
  // Blank glyphs outside the range are passed over in silence; only lost ink is worth a note.
  long left_out = 0;
  for (long k = 0; k < total; ++k) {
    if ((k < first || k >= first + count) && !is_blank(font.glyphs[k])) ++left_out;
  }
  if (left_out > 0) {
    note(r, out_name(opt) + ": " + count_of(left_out, "glyph") + " with ink outside codes " +
                std::to_string(first) + " to " + std::to_string(first + count - 1) + " are not written");
  }
  const byte_run run = opt.run.value_or(byte_run::row);
  const bool cell = font.width == glyph_rows && font.height == glyph_rows;
  if (run == byte_run::column && !cell) {
    return fail(r, out_name(opt) + ": a column layout needs 8x8 glyphs, not " + size_text(font));
  }
  for (long k = first; k < first + count; ++k) {
    // Room for the tallest glyph with two-byte rows. Only the bytes actually filled are appended.
    uint8_t bytes[2 * max_glyph_height];
    if (cell) {
      glyph_to_bytes(font.glyphs[k], run, raw_order(opt), bytes);
      out.append(bytes, bytes + glyph_rows);
      continue;
    }
    const int size = row_bytes(font.width);
    for (int row = 0; row < font.height; ++row) row_to_bytes(font.glyphs[k][row], font.width, raw_order(opt), bytes + row * size);
    out.append(bytes, bytes + font.height * size);
  }
  return true;
}

bool read_psf(const input& in, const options& opt, font_data& font, report& r) {
  psf_layout p{};
  long cut = 0;
  // The layout must succeed before its height is looked at, and psf_cut runs only for glyphs too
  // tall for the model. For all others cut stays 0 and the glyphs are read from their top row.
  if (!psf_layout_of(in, p, r) || (p.height > max_glyph_height && !psf_cut(in, opt, p, cut, r))) return false;
  font.width = static_cast<int>(p.width);
  font.height = static_cast<int>(p.height > max_glyph_height ? glyph_rows : p.height);
  // The font gets its glyph count before the loop and the table reader index into it by glyph
  // number.
  resize_font(font, p.count);
  for (long k = 0; k < p.count; ++k) font.glyphs[k] = psf_glyph(in.bytes, p, k, cut, font.height);
  // Without a table nothing in the file says which characters the glyphs stand for, so their
  // positions are all there is. With one, it starts right behind the last glyph.
  font.raw_codes = !p.table;
  return !p.table || read_psf_table(in, p, p.glyph_start + p.count * p.glyph_size(), font, r);
}

bool write_psf(const font_data& font, const options& opt, std::string& out, report& r) {
  if (!glyphs_fit(font, format::psf, opt, r)) return false;
  const long total = glyph_total(font);
  // PSF2 states its exact count, while PSF1 knows only two sizes. A font of 300 glyphs becomes a
  // PSF1 file of 512, the last 212 blank.
  const long count = opt.psf2 ? total : total > glyph_count ? max_edit_glyphs : glyph_count;
  const int width = opt.psf2 ? font.width : glyph_rows, size = row_bytes(width);
  if (opt.psf2) {
    out = "\x72\xB5\x4A\x86";
    // The fields follow the magic in the order psf2_layout reads them: version, header size,
    // flags, glyph count, bytes per glyph, height, width. Seven fields of four bytes and the magic
    // make the 32 given as header size.
    for (uint32_t field : {0u, 32u, font.has_unicode ? 1u : 0u, static_cast<uint32_t>(count),
                           static_cast<uint32_t>(font.height * size), static_cast<uint32_t>(font.height),
                           static_cast<uint32_t>(width)}) {
      put_u32(out, field);
    }
  } else {
    // The table is checked before the header is written, so a font that PSF1 can't hold fails with
    // out still untouched.
    if (font.has_unicode && !check_psf1_table(font, opt, r)) return false;
    // A font of 300 glyphs with sequences gets 0x06 | 0x01 = 0x07; one of 256 with single code
    // points only gets 0x02.
    const int mode = (font.has_unicode ? (has_sequences(font) ? 0x06 : 0x02) : 0) | (count > glyph_count ? 0x01 : 0);
    out = {'\x36', '\x04', static_cast<char>(mode), static_cast<char>(font.height)};
  }
  for (long k = 0; k < count; ++k) {
    for (int row = 0; row < font.height; ++row) {
      uint8_t bytes[2];
      // The padding glyphs of PSF1 are written as zero rows, and put_psf_table gives them empty
      // entries by the same count.
      row_to_bytes(k < total ? font.glyphs[k][row] : 0, width, bit_order::msb, bytes);
      out.append(bytes, bytes + size);
    }
  }
  if (font.has_unicode) put_psf_table(font, count, opt.psf2, out);
  return true;
}

bool rewrite_psf(const input& in, const options&, const font_data& font, std::string& out, report& r) {
  psf_layout p{};
  if (!psf_layout_of(in, p, r)) return false;
  const std::string holds = where(in) + ": holds " + std::to_string(p.count) + " glyphs of " + std::to_string(p.width) +
                            "x" + std::to_string(p.height);
  if (p.width != font.width || p.height != font.height) return fail(r, holds + "; the glyphs are " + size_text(font));
  // The result starts as a copy of the whole file and only changed glyphs are written over it. The
  // header, the Unicode table and any bytes after it stay as they were, and the length never
  // changes.
  out.assign(in.bytes.begin(), in.bytes.end());
  const size_t row_size = row_bytes(font.width);
  for (long k = 0; k < glyph_total(font); ++k) {
    // Unchanged glyphs are skipped, so their bytes are kept exactly. Codes past the file's count
    // are accepted while blank, since a font in memory may hold more glyphs than the file; glyphs
    // of the file beyond the font's total are left alone.
    if (k >= p.count ? is_blank(font.glyphs[k]) : font.glyphs[k] == psf_glyph(in.bytes, p, k, 0, p.height)) continue;
    if (k >= p.count) return fail(r, holds + "; the changed glyph " + code_text(static_cast<int>(k)) + " has no place in it");
    for (int row = 0; row < font.height; ++row) {
      uint8_t bytes[2];
      row_to_bytes(font.glyphs[k][row], font.width, bit_order::msb, bytes);
      // The target is counted from the start of the file: with a 32-byte header and 16-byte glyphs
      // of one-byte rows, row 3 of glyph 2 is byte 32 + 32 + 3 = 67.
      std::copy(bytes, bytes + row_size, out.begin() + p.glyph_start + k * p.glyph_size() + row * row_size);
    }
  }
  return true;
}

}  // namespace glyph13
