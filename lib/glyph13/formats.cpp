// SPDX-License-Identifier: MIT
// The formats glyph13-convert reads and writes, and how a file's name or first bytes tell which
// one it holds; shared by glyph13-convert and the editor's extended mode.
#include <algorithm>
#include <cstring>

#include "byte_order.h"
#include "convert.h"
#include "freetype.h"

namespace glyph13 {

namespace {

// Keeps one constant table, a row for each format, and answers questions about it by searching
// from the top, so the earlier of two matching rows wins. input_format settles a file's format in
// steps: --from, then the extension, then corrections from the bytes where two formats share an
// extension, and last the magic bytes. output_format has only --to and the name. settle_png works
// on both results, so it belongs after them. The searches change nothing; what is learnt goes back
// through return values, f and the report.
constexpr format_entry formats[] = {
    {.name = "fnt", .f = format::fnt, .k = kind::font, .read_font = read_fnt, .write_font = write_fnt,
     .max_width = 8, .max_height = 8, .max_glyphs = glyph_count, .fixed = true,
     .extensions = {{"fnt"}}, .fuzz_family = "raw", .download = "fnt"},
    {.name = "raw", .f = format::raw, .k = kind::font, .read_font = read_raw, .write_font = write_raw,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_edit_glyphs,
     .extensions = {{"f08", 8}, {"f14", 14}, {"f16", 16}, {"bin"}, {"rom"}, {"chr"}},
     .option_names = {"--bit-order", "--layout", "--count", "--first"},
     .reading_options = {"--offset", "--height", "--width", "--rows", "--cut"}, .fuzz_family = "raw"},
    {.name = "psf", .f = format::psf, .k = kind::font, .read_font = read_psf, .write_font = write_psf, .unicode = true,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs, .psf1 = true,
     .extensions = {{"psf"}, {"psfu"}}, .magic = {"\x36\x04", "\x72\xB5\x4A\x86"}, .rewrite_font = rewrite_psf,
     .option_names = {"--psf2", "--codepage"}, .reading_options = {"--rows", "--cut"}, .fuzz_family = "psf",
     .download = "psf"},
    {.name = "bdf", .f = format::bdf, .k = kind::font, .read_font = read_bdf, .write_font = write_bdf, .unicode = true,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs,
     .extensions = {{"bdf"}}, .magic = {"STARTFONT"}, .rewrite_font = rewrite_bdf,
     .option_names = {"--codepage", "--name"}, .reading_options = {"--rows", "--cut"}, .fuzz_family = "bdf",
     .download = "bdf"},
    {.name = "png", .f = format::png, .k = kind::font, .read_font = read_png_sheet, .write_font = write_png_sheet,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_edit_glyphs,
     .extensions = {{"png"}}, .magic = {"\x89PNG"}, .option_names = {"--scale", "--grid", "--ink"},
     .reading_options = {"--rows", "--cut"}, .fuzz_family = "png", .download = "png"},
    {.name = "h", .f = format::h, .k = kind::font, .read_font = read_header, .write_font = write_header,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs,
     .extensions = {{"h"}, {"hpp"}}, .option_names = {"--bit-order", "--layout", "--first", "--name", "--count"},
     .reading_options = {"--rows", "--cut"}, .fuzz_family = "header", .download = "h",
     .download_label = "C header"},
    {.name = "yaff", .f = format::yaff, .k = kind::font, .read_font = read_yaff, .write_font = write_yaff,
     .unicode = true, .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs,
     .extensions = {{"yaff"}}, .option_names = {"--codepage", "--name"}, .reading_options = {"--rows", "--cut"},
     .fuzz_family = "text", .download = "yaff"},
    {.name = "txt", .f = format::txt, .k = kind::font, .read_font = read_txt, .write_font = write_txt,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs,
     .extensions = {{"txt"}}, .reading_options = {"--rows", "--cut"}, .fuzz_family = "text", .download = "txt",
     .download_label = "text grid"},
    {.name = "pal", .f = format::pal, .k = kind::palette, .read_palette = read_pal, .write_palette = write_pal,
     .extensions = {{"pal"}}, .fuzz_family = "palette", .download = "pal"},
    {.name = "gpl", .f = format::gpl, .k = kind::palette, .read_palette = read_gpl, .write_palette = write_gpl,
     .extensions = {{"gpl"}}, .magic = {"GIMP Palette"}, .option_names = {"--name"}, .fuzz_family = "palette",
     .download = "gpl"},
    {.name = "jasc", .f = format::jasc, .k = kind::palette, .read_palette = read_jasc, .write_palette = write_jasc,
     .magic = {"JASC-PAL"}, .fuzz_family = "palette"},
    {.name = "swatch", .f = format::swatch, .k = kind::palette, .read_palette = read_swatch,
     .write_palette = write_swatch, .option_names = {"--scale"}, .fuzz_family = "png", .download = "png",
     .download_options = "--to swatch"},
    // The display libraries' sources, each read back (--from; a .py is a MicroPython module).
    {.name = "u8x8", .f = format::u8x8, .k = kind::font, .read_font = read_u8x8, .write_font = write_u8x8,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = glyph_count,
     .option_names = {"--first", "--count", "--name"}, .fuzz_family = "header", .download = "u8x8.h",
     .download_options = "--to u8x8", .download_label = "u8g2 u8x8 font"},
    {.name = "gfx", .f = format::gfx, .k = kind::font, .read_font = read_gfx, .write_font = write_gfx,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs,
     .option_names = {"--first", "--count", "--name", "--proportional", "--baseline"}, .fuzz_family = "header",
     .download = "gfx.h",
     .download_options = "--to gfx", .download_label = "Adafruit GFX font"},
    {.name = "glcdfont", .f = format::glcdfont, .k = kind::font, .read_font = read_glcdfont,
     .write_font = write_glcdfont, .max_width = 6, .max_height = glyph_rows, .max_glyphs = glyph_count,
     .fuzz_family = "header", .download = "glcdfont.c", .download_options = "--to glcdfont",
     .download_label = "GFX classic (5x7)"},
    {.name = "mpy", .f = format::mpy, .k = kind::font, .read_font = read_mpy, .write_font = write_mpy,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs, .extensions = {{"py"}},
     .option_names = {"--first", "--count", "--name", "--proportional", "--baseline"}, .fuzz_family = "text", .download = "py",
     .download_options = "--to mpy", .download_label = "MicroPython font"},
    {.name = "charset", .f = format::charset, .k = kind::font, .read_font = read_charset, .write_font = write_charset,
     .unicode = true, .max_width = glyph_rows, .max_height = glyph_rows, .max_glyphs = glyph_count,
     .extensions = {{"64c"}}, .option_names = {"--machine", "--load-address", "--codepage"}, .fuzz_family = "raw",
     .download = "64c", .download_options = "--to charset", .download_label = "8-bit machine charset"},
    // Read through FreeType (freetype.h), never written.
    {.name = "pcf", .f = format::pcf, .k = kind::font, .read_font = read_freetype,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs,
     .extensions = {{"pcf"}}, .magic = {"\x01" "fcp"}, .reading_options = {"--codepage", "--size", "--rows", "--cut"},
     .fuzz_family = "freetype"},
    {.name = "otb", .f = format::otb, .k = kind::font, .read_font = read_freetype,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs,
     .extensions = {{"otb"}}, .reading_options = {"--codepage", "--size", "--rows", "--cut"}, .fuzz_family = "freetype"},
    {.name = "ttf", .f = format::ttf, .k = kind::font, .read_font = read_freetype,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs,
     .extensions = {{"ttf"}, {"otf"}}, .magic = {std::string_view("\0\1\0\0", 4), "OTTO"},
     .reading_options = {"--codepage", "--size", "--rows", "--cut"}, .fuzz_family = "freetype"},
    {.name = "fon", .f = format::fon, .k = kind::font, .read_font = read_freetype,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs,
     .extensions = {{"fon"}}, .magic = {"MZ"}, .reading_options = {"--size", "--rows", "--cut"}, .fuzz_family = "freetype"},
    // A Windows font resource is told by its header (a .fnt without one is the editor's own fnt).
    {.name = "winfnt", .f = format::winfnt, .k = kind::font, .read_font = read_freetype,
     .max_width = max_glyph_width, .max_height = max_glyph_height, .max_glyphs = max_font_glyphs,
     .reading_options = {"--rows", "--cut"}, .fuzz_family = "freetype"},
};

// Only ASCII A to Z change, whatever the locale; the bytes of a UTF-8 name above 127 pass as they
// are.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// The extension in small letters without its dot, or an empty string when there is none.
// "fonts/A.F16.gz" becomes "a.f16.gz", loses its last three characters if names_gzip accepts it,
// and leaves "f16".
std::string extension_of(const std::string& name) {
  // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole name is kept. Cutting
  // the directories first keeps the dot of "v1.2/font" from starting an extension.
  std::string base = lower(name.substr(name.find_last_of('/') + 1));
  if (names_gzip(base)) base.resize(base.size() - 3);
  const size_t dot = base.find_last_of('.');
  return dot == std::string::npos ? std::string() : base.substr(dot + 1);
}

// The format the first bytes show, for inputs whose name does not tell.
format sniffed(const std::vector<uint8_t>& b) {
  // Rows without a magic never match here, so raw, h and txt files need a telling name or --from.
  for (const format_entry& e : formats) {
    if (shows_magic(b, e)) return e.f;
  }
  return format::unknown;
}

bool named_in(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

const std::span<const format_entry> format_table = formats;

// The version is the little-endian word at byte 0, the size the four bytes at byte 2. Asking for
// the exact size keeps raw glyph data from passing by chance: a file of 4096 bytes would have to
// begin with hex 00 02 or 00 03, then 00 10 00 00.
bool is_windows_font_resource(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 118) return false;  // the smallest header, version 2's
  const uint32_t version = little_endian_at(bytes.data(), 2);
  return (version == 0x200 || version == 0x300) && little_endian_at(bytes.data() + 2, 4) == bytes.size();
}

const format_entry& entry_of(format f) {
  for (const format_entry& e : formats) {
    if (e.f == f) return e;
  }
  // No row carries format::unknown, so asking for it ends here with the fnt row, a font's. A
  // caller that must tell unknown apart has to test for it first.
  return formats[0];
}

std::optional<format> format_named(const std::string& name) {
  for (const format_entry& e : formats) {
    if (name == e.name) return e.f;
  }
  if (name == "jasc-pal") return format::jasc;
  return std::nullopt;
}

bool shows_magic(const std::vector<uint8_t>& bytes, const format_entry& e) {
  for (std::string_view m : e.magic) {
    // An empty magic is skipped because comparing zero bytes succeeds and would match every file.
    // The size is tested before memcmp so that a short file is not read past its end. The compare
    // goes by length, not up to a NUL, as one ttf magic is 00 01 00 00.
    if (!m.empty() && bytes.size() >= m.size() && std::memcmp(bytes.data(), m.data(), m.size()) == 0) return true;
  }
  return false;
}

// The row gives the format and the matching slot its height: "vga.f14" yields raw and 14. A name
// without an extension matches nothing, as no row lists an empty one.
std::optional<told_by_name> name_format(const std::string& name) {
  const std::string ending = extension_of(name);
  for (const format_entry& e : formats) {
    for (const extension& x : e.extensions) {
      // The null test comes first because a std::string must not be compared with a null pointer;
      // an unfilled slot is passed over.
      if (x.ext != nullptr && ending == x.ext) return told_by_name{e.f, x.height};
    }
  }
  return std::nullopt;
}

// Reading accepts the options of both lists, writes_with those of option_names alone: for raw,
// --bit-order passes both and --offset only this one. format::unknown is answered from the fnt
// row, which lists none, so the result is false.
bool reads_with(format f, std::string_view option) {
  const format_entry& e = entry_of(f);
  return named_in(e.option_names, option) || named_in(e.reading_options, option);
}

bool writes_with(format f, std::string_view option) { return named_in(entry_of(f).option_names, option); }

namespace {

// Fonts that no row tells by its first bytes: what each is, and what reads it.
struct foreign_format {
  std::string_view magic, what, reader;
};

// Consulted only after --from, the name and the table's own magics have failed to tell. A font
// beginning "true" therefore goes to the ttf reader when it is called x.ttf, and gets this advice
// when its name says nothing.
constexpr foreign_format foreign_formats[] = {
    {"true", "a TrueType font", "--from ttf --size N reads it"},
    {"wOFF", "a WOFF web font", "no --from reads it"},
    {"wOF2", "a WOFF2 web font", "no --from reads it"},
    {"PFF2", "a GRUB font", "no --from reads it"},
};

// The one line for a file whose format is not told: what it is and what reads it, where its first
// bytes tell; else the --from that decides.
bool refuse_untold(const input& in, report& r) {
  for (const foreign_format& ff : foreign_formats) {
    // The size test keeps std::equal inside the input, since it reads magic.size() bytes without
    // looking for their end.
    if (in.bytes.size() >= ff.magic.size() && std::equal(ff.magic.begin(), ff.magic.end(), in.bytes.begin())) {
      return fail(r, where(in) + ": " + std::string(ff.what) + ", which glyph13-convert does not read: " + std::string(ff.reader));
    }
  }
  return fail(r, where(in) + ": its format cannot be told from its name or bytes: pass --from FMT");
}

}  // namespace

bool input_format(const options& opt, const input& in, format& f, report& r) {
  f = opt.from;
  // An input of "-" gives no file name to go by, so without --from its bytes decide.
  if (f == format::unknown && opt.input != "-") {
    if (const std::optional<told_by_name> n = name_format(opt.input)) f = n->f;
  }
  // JASC palettes can carry the .pal extension too, so the bytes overrule it, and an explicit
  // --from pal as well.
  if (f == format::pal && shows_magic(in.bytes, entry_of(format::jasc))) f = format::jasc;
  // The header overrules fnt, whether that came from the name or from --from. An unknown format is
  // tested here too, because the winfnt row has no magic for sniffed to find.
  if ((f == format::fnt || f == format::unknown) && is_windows_font_resource(in.bytes)) f = format::winfnt;
  // Only a format still untold is sniffed: x.bdf stays bdf even if its bytes begin like a PNG.
  if (f == format::unknown) f = sniffed(in.bytes);
  if (f == format::unknown) return refuse_untold(in, r);
  // The kind can be asked only once f is known: for format::unknown entry_of would answer with a
  // font's row, and the limit would not apply.
  if (entry_of(f).k == kind::palette && in.bytes.size() > largest_palette_file) {
    return fail(r, where(in) + ": more than 1 MiB; no palette file comes near that");
  }
  return true;
}

// An output has no bytes to look at, so an untold format is refused. swatch lists no extension:
// x.png gives png, which settle_png turns into swatch when the input is a palette.
bool output_format(const options& opt, format& f, report& r) {
  f = opt.to;
  if (f == format::unknown && opt.output != "-") {
    if (const std::optional<told_by_name> n = name_format(opt.output)) f = n->f;
  }
  if (f != format::unknown) return true;
  return fail(r, out_name(opt) + ": its format cannot be told from its name: pass --to FMT");
}

// A PNG is a font sheet, or a palette swatch when the other side is a palette.
void settle_png(format& from, format& to) {
  // The far side decides: png to pal reads a swatch, while png to png leaves two font sheets,
  // since the png row's kind is font.
  if (from == format::png && entry_of(to).k == kind::palette) from = format::swatch;
  // The mirror case, as in gpl to png. At most one of these two lines changes anything, because a
  // side changed above faces a palette, which is not png.
  if (to == format::png && entry_of(from).k == kind::palette) to = format::swatch;
}

}  // namespace glyph13
