// The formats glyph13-convert reads and writes, and how a file's name or first bytes tell which
// one it holds; shared by glyph13-convert and the editor's extended mode.
#include <cstring>

#include "convert.h"

namespace glyph13 {

namespace {

const format_entry formats[] = {
    {"fnt", format::fnt, kind::font, read_fnt, write_fnt, nullptr, nullptr, false, 8, 8, glyph_count, true, false},
    {"raw", format::raw, kind::font, read_raw, write_raw, nullptr, nullptr, false, max_glyph_width, max_glyph_height, max_edit_glyphs, false, false},
    {"psf", format::psf, kind::font, read_psf, write_psf, nullptr, nullptr, true, max_glyph_width, max_glyph_height, max_font_glyphs, false, true},
    {"bdf", format::bdf, kind::font, read_bdf, write_bdf, nullptr, nullptr, true, max_glyph_width, max_glyph_height, max_font_glyphs, false, false},
    {"png", format::png, kind::font, read_png_sheet, write_png_sheet, nullptr, nullptr, false, max_glyph_width, max_glyph_height, max_edit_glyphs, false, false},
    {"h", format::h, kind::font, read_header, write_header, nullptr, nullptr, false, max_glyph_width, max_glyph_height, max_font_glyphs, false, false},
    {"yaff", format::yaff, kind::font, read_yaff, write_yaff, nullptr, nullptr, true, max_glyph_width, max_glyph_height, max_font_glyphs, false, false},
    {"txt", format::txt, kind::font, read_txt, write_txt, nullptr, nullptr, false, max_glyph_width, max_glyph_height, max_font_glyphs, false, false},
    {"pal", format::pal, kind::palette, nullptr, nullptr, read_pal, write_pal, false, 0, 0, 0, false, false},
    {"gpl", format::gpl, kind::palette, nullptr, nullptr, read_gpl, write_gpl, false, 0, 0, 0, false, false},
    {"jasc", format::jasc, kind::palette, nullptr, nullptr, read_jasc, write_jasc, false, 0, 0, 0, false, false},
    {"swatch", format::swatch, kind::palette, nullptr, nullptr, read_swatch, write_swatch, false, 0, 0, 0, false, false},
};

const extension extensions[] = {
    {"fnt", format::fnt, 0},  {"f08", format::raw, 8},  {"f14", format::raw, 14}, {"f16", format::raw, 16},
    {"bin", format::raw, 0},  {"rom", format::raw, 0},  {"chr", format::raw, 0},  {"psf", format::psf, 0},
    {"psfu", format::psf, 0}, {"bdf", format::bdf, 0},  {"png", format::png, 0},  {"h", format::h, 0},
    {"hpp", format::h, 0},    {"yaff", format::yaff, 0}, {"txt", format::txt, 0}, {"pal", format::pal, 0},
    {"gpl", format::gpl, 0},
};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

std::string extension_of(const std::string& name) {
  std::string base = lower(name.substr(name.find_last_of('/') + 1));
  if (names_gzip(base)) base.resize(base.size() - 3);
  const size_t dot = base.find_last_of('.');
  return dot == std::string::npos ? std::string() : base.substr(dot + 1);
}

bool starts_with(const std::vector<uint8_t>& bytes, const char* text) {
  const size_t n = std::strlen(text);
  return bytes.size() >= n && std::memcmp(bytes.data(), text, n) == 0;
}

// The format the first bytes show, for inputs whose name does not tell.
format sniffed(const std::vector<uint8_t>& b) {
  if (starts_with(b, "\x36\x04") || starts_with(b, "\x72\xB5\x4A\x86")) return format::psf;
  if (starts_with(b, "STARTFONT")) return format::bdf;
  if (starts_with(b, "\x89PNG")) return format::png;
  if (starts_with(b, "JASC-PAL")) return format::jasc;
  if (starts_with(b, "GIMP Palette")) return format::gpl;
  return format::unknown;
}

}  // namespace

const std::span<const format_entry> format_table = formats;
const std::span<const extension> extension_table = extensions;

const format_entry& entry_of(format f) {
  for (const format_entry& e : formats) {
    if (e.f == f) return e;
  }
  return formats[0];
}

std::optional<format> format_named(const std::string& name) {
  for (const format_entry& e : formats) {
    if (name == e.name) return e.f;
  }
  if (name == "jasc-pal") return format::jasc;
  return std::nullopt;
}

const extension* extension_entry(const std::string& name) {
  const std::string ext = extension_of(name);
  for (const extension& e : extensions) {
    if (ext == e.ext) return &e;
  }
  return nullptr;
}

bool input_format(const options& opt, const input& in, format& f, report& r) {
  f = opt.from;
  if (f == format::unknown && opt.input != "-") {
    if (const extension* e = extension_entry(opt.input)) f = e->f;
  }
  if (f == format::pal && starts_with(in.bytes, "JASC-PAL")) f = format::jasc;
  if (f == format::unknown) f = sniffed(in.bytes);
  return f != format::unknown || fail(r, where(in) + ": its format cannot be told from its name or bytes: pass --from FMT");
}

bool output_format(const options& opt, format& f, report& r) {
  f = opt.to;
  if (f == format::unknown && opt.output != "-") {
    if (const extension* e = extension_entry(opt.output)) f = e->f;
  }
  if (f != format::unknown) return true;
  return fail(r, out_name(opt) + ": its format cannot be told from its name: pass --to FMT");
}

// A PNG is a font sheet, or a palette swatch when the other side is a palette.
void settle_png(format& from, format& to) {
  if (from == format::png && entry_of(to).k == kind::palette) from = format::swatch;
  if (to == format::png && entry_of(from).k == kind::palette) to = format::swatch;
}

}  // namespace glyph13
