// SPDX-License-Identifier: MIT
#include "documents.h"

#include <algorithm>

#include "glyph13/convert.h"
#include "glyph13/files.h"

// The library's names, unqualified, in this file only: it is the editor's door to the formats.
using namespace glyph13;

namespace {

struct document {
  std::string name;
  format f = format::unknown;
  options read_opt, write_opt;  // as glyph13-convert would read the file and write it again
  input in;                     // the file as last read or written, unpacked
  font_data font;               // the font with all the file held beside the glyphs
  palette_data palette{};
  bool saved_as_companion = false;  // the format cannot be written back: saves go to a companion
  std::vector<std::vector<unicode_text>> read_unicode;  // the font's table as the file gave it
};

// The documents, made at their first use rather than before the program starts: a font holds its
// glyphs on the heap, and memory short at the start is for the program to report.
document& font_document() {
  static document d;
  return d;
}

document& palette_document() {
  static document d;
  return d;
}

const char* kind_name(kind k) { return k == kind::font ? "font" : "palette"; }

// Reads d.name, into a fresh d, as a k, and settles how it is written back.
bool read_document(document& d, kind k, report& r) {
  d.read_opt.input = d.name;
  const size_t largest = k == kind::font ? largest_font_file : largest_palette_file;
  if (!load_input(d.name, d.in, r, largest) || !input_format(d.read_opt, d.in, d.f, r)) return false;
  if (k == kind::palette && d.f == format::png) d.f = format::swatch;
  const format_entry& e = entry_of(d.f);
  if (e.k != k) return fail(r, d.name + ": a " + kind_name(e.k) + " (" + e.name + "), not a " + kind_name(k));
  if (d.read_opt.size && !reads_with(d.f, "--size")) return fail(r, "--size means nothing for " + d.name + " (" + e.name + ")");
  if (const std::optional<told_by_name> n = name_format(d.name); n && n->height != 0) d.read_opt.height = n->height;
  d.write_opt = d.read_opt;
  d.write_opt.output = d.name;
  d.write_opt.name = base_name(d.name);
  d.write_opt.psf2 = is_psf2(d.in.bytes);
  if (k == kind::palette) return e.read_palette(d.in, d.read_opt, d.palette, r);
  if (!e.read_font(d.in, d.read_opt, d.font, r)) return false;
  if (d.f == format::png && !png_sheet_layout(d.in, d.read_opt, d.write_opt, r)) return false;  // written as drawn
  d.read_unicode = d.font.unicode;
  if (glyph_total(d.font) > max_edit_glyphs) {
    r.notes.push_back(d.name + ": " + std::to_string(glyph_total(d.font)) + " glyphs; glyphs 0-" +
                      std::to_string(max_edit_glyphs - 1) + " are edited, the others kept as they are");
  }
  // A raw font is written back only in the layout it was read in: when writing it gives the file again.
  std::string again;
  report quiet;
  // A format that is read only (through FreeType) is saved as a companion too.
  d.saved_as_companion = e.write_font == nullptr || (d.f == format::raw && !(write_raw(d.font, d.write_opt, again, quiet) &&
                                                                       again == std::string(d.in.bytes.begin(), d.in.bytes.end())));
  return true;
}

std::string notes_of(const report& r) {
  std::string text;
  for (const std::string& n : r.notes) text += (text.empty() ? "" : "\n") + n;
  return text;
}

// The file's bytes for the font: the formats whose rows rewrite in place (PSF, BDF) change only in
// the glyphs that changed, so all else they hold stays as it was; the others, a font whose table of
// Unicode values moved with its glyphs, and a new font are written whole.
bool font_bytes(const document& d, std::string& out, report& r) {
  const format_entry& e = entry_of(d.f);
  if (e.rewrite_font != nullptr && !d.in.bytes.empty() && d.font.unicode == d.read_unicode) return e.rewrite_font(d.in, d.read_opt, d.font, out, r);
  return e.write_font(d.font, d.write_opt, out, r);
}

// Writes out as the file d.name (packed again when it was gzip data); d.in becomes what was written,
// and d.read_unicode the table it now holds, so that a later save rewrites in place only while the
// table is still that one.
bool write_document(document& d, std::string& out, report& r) {
  std::string bytes = out;
  if (d.in.unpacked && !gzip_pack(out, bytes)) return fail(r, d.name + ": the file could not be packed");
  if (!save_output(d.name, bytes, r)) return false;
  d.in.bytes.assign(out.begin(), out.end());
  d.read_unicode = d.font.unicode;
  return true;
}

// The format of the companion a font is saved as when its own cannot be written back: the
// editor's fnt while that holds it (256 glyphs of 8x8 or fewer), else BDF, which holds every size
// and keeps each glyph's code.
format companion_format(const font_data& font) {
  return font.width == glyph_rows && font.height == glyph_rows && glyph_total(font) <= glyph_count ? format::fnt : format::bdf;
}

// The companion's name: NAME.EXT, or when a file of that name is there already, the first free
// NAME.N.EXT, so that no other file is overwritten.
std::string companion_name(const document& d) {
  const std::string extension = std::string(".") + entry_of(companion_format(d.font)).name;
  std::string companion = d.name + extension;
  for (int n = 1; file_name_taken(companion.c_str()); ++n) {
    companion = d.name + "." + std::to_string(n) + extension;
  }
  return companion;
}

// The companion is said with the other file that kept its name, when there is one.
std::string companion_message(const document& d, const std::string& companion) {
  const std::string taken = d.name + "." + entry_of(companion_format(d.font)).name;
  return d.name + " cannot be written back in its layout: saved as " + companion +
         (companion == taken ? "" : " (" + taken + " is another file, kept as it is)");
}

// A font whose own format cannot be written back (a raw font whose layout the reading guessed, a
// font read through FreeType) becomes its companion beside it, once that is written.
bool save_as_companion(document& d, std::string& message, report& r) {
  document companion = d;
  companion.name = companion_name(d);
  companion.f = companion_format(d.font);
  companion.in = input{};
  companion.read_opt.size.reset();  // the companion has no pixel sizes
  companion.write_opt.output = companion.name;
  companion.saved_as_companion = false;
  std::string out;
  if (!entry_of(companion.f).write_font(companion.font, companion.write_opt, out, r) || !write_document(companion, out, r)) return false;
  message = companion_message(d, companion.name);
  d = std::move(companion);
  return true;
}

// Reads d's file again (at the pixel size it was read at); d changes only when that succeeds.
// message gets what the reading noted, or its error: with --size N where that would read the font,
// the one option of glyph13-convert's that the editor takes too.
bool reread(document& d, kind k, std::string& message) {
  document fresh;
  fresh.name = d.name;
  fresh.read_opt.size = d.read_opt.size;
  report r;
  const bool read = read_document(fresh, k, r);
  message = read ? notes_of(r) : r.hint == fit_hint::size ? error_line(r) : r.error;
  if (read) d = std::move(fresh);
  return read;
}

// The part of the document's font the editor edits: its size, its properties, its first
// max_edit_glyphs glyphs and their Unicode values.
void give_edited_part(const font_data& font, font_data& edited) {
  const long count = std::min<long>(glyph_total(font), max_edit_glyphs);
  edited.width = font.width;
  edited.height = font.height;
  edited.has_unicode = font.has_unicode;
  edited.properties = font.properties;
  edited.glyphs.assign(font.glyphs.begin(), font.glyphs.begin() + count);
  edited.unicode.assign(font.unicode.begin(), font.unicode.begin() + count);
}

// The edited part back into the document's font (its properties too); the glyphs past it stay.
void take_edited_part(const font_data& edited, font_data& font) {
  std::copy(edited.glyphs.begin(), edited.glyphs.end(), font.glyphs.begin());
  std::copy(edited.unicode.begin(), edited.unicode.end(), font.unicode.begin());
  font.properties = edited.properties;
}

}  // namespace

bool open_font_document(const char* name, font_data& glyphs, std::string& message, std::optional<long> pixel_size) {
  font_document() = document{};
  font_document().name = name;
  font_document().read_opt.size = pixel_size;
  return reread_font_document(glyphs, message);
}

bool reread_font_document(font_data& glyphs, std::string& message) {
  if (!reread(font_document(), kind::font, message)) return false;
  give_edited_part(font_document().font, glyphs);
  return true;
}

bool save_font_document(const font_data& glyphs, std::string& message) {
  document& d = font_document();
  report r;
  take_edited_part(glyphs, d.font);
  message.clear();
  std::string out;
  const bool saved = d.saved_as_companion ? save_as_companion(d, message, r) : font_bytes(d, out, r) && write_document(d, out, r);
  if (!saved) message = r.error;
  return saved;
}

const std::string& font_document_name() { return font_document().name; }

std::string font_save_target() {
  const document& d = font_document();
  return d.saved_as_companion ? companion_name(d) : d.name;
}

bool font_document_is_fnt() { return font_document().f == format::fnt; }

std::string font_document_format() {
  const document& d = font_document();
  return d.f == format::unknown ? "" : entry_of(d.f).name;
}

bool font_document_table_moves() { return font_document().f == format::psf && font_document().font.has_unicode; }

namespace {

// The file can be opened for reading.
bool file_exists(const char* name) {
  file_stream* file = file_open_read(name);
  if (file != nullptr) file_close(file);
  return file != nullptr;
}

// The settings of a new PSF: PSF1 where it holds the font, code page 437's table for 256 glyphs.
void settle_new_psf(document& d, report& r) {
  const long count = glyph_total(d.font);
  d.write_opt.psf2 = !(d.font.width == glyph_rows && (count == glyph_count || count == 2 * glyph_count));
  if (count == glyph_count) {
    set_cp437_table(d.font);
  } else {
    r.notes.push_back(d.name + ": " + std::to_string(count) + " glyphs, with no Unicode table");
  }
}

}  // namespace

bool new_font_document(const char* name, int width, int height, long count, font_data& glyphs, std::string& message) {
  document& d = font_document();
  d = document{};
  d.name = name;
  report r;
  d.write_opt.output = d.name;
  d.write_opt.name = base_name(d.name);
  const bool made = !file_exists(name) ? output_format(d.write_opt, d.f, r) && (entry_of(d.f).k == kind::font ||
                                                                                  fail(r, d.name + ": not a font format"))
                                       : fail(r, d.name + ": the file is there already; --new makes a file that is not");
  if (!made) {
    message = r.error;
    return false;
  }
  d.font.width = width;
  d.font.height = height;
  resize_font(d.font, count);
  if (d.f == format::psf) settle_new_psf(d, r);
  d.in.unpacked = names_gzip(d.name);
  d.read_unicode = d.font.unicode;
  give_edited_part(d.font, glyphs);
  message = notes_of(r);
  return true;
}

bool open_palette_document(const char* name, uint8_t* rgb, std::string& message) {
  palette_document() = document{};
  palette_document().name = name;
  return reread_palette_document(rgb, message);
}

bool reread_palette_document(uint8_t* rgb, std::string& message) {
  if (!reread(palette_document(), kind::palette, message)) return false;
  std::copy(palette_document().palette.begin(), palette_document().palette.end(), rgb);
  return true;
}

bool save_palette_document(const uint8_t* rgb, std::string& message) {
  document& d = palette_document();
  report r;
  std::copy(rgb, rgb + palette_size, d.palette.begin());
  std::string out;
  const bool saved = entry_of(d.f).write_palette(d.palette, d.write_opt, out, r) && write_document(d, out, r);
  message = saved ? "" : r.error;
  return saved;
}

const std::string& palette_document_name() { return palette_document().name; }

void close_documents() {
  font_document() = document{};
  palette_document() = document{};
}
