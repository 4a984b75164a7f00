// SPDX-License-Identifier: MIT
// glyph13-convert INPUT OUTPUT [options]: converts between the editor's font and palette files and
// the formats other tools and devices use. glyph13-convert --probe FILE: how a blob could be read.
//
// The format of each side comes from --from and --to, or from the file's name, or (for standard
// input and unknown names) from the first bytes. The output is written only when the whole
// conversion succeeded, through the file layer's safe replace.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "glyph13/convert.h"

// The library's names, unqualified: this program is written against them.
using namespace glyph13;

namespace {

struct option_entry {
  const char* name;
  const char* value;  // what follows it in the usage; empty for a switch
  const char* help;   // after the formats it means something for, which the format rows tell
};

const option_entry option_entries[] = {
    {"--from", "FMT", "the input's format, when its name does not tell"},
    {"--to", "FMT", "the output's format, when its name does not tell"},
    {"--bit-order", "msb|lsb", "the bit of the leftmost (column layout: top) pixel"},
    {"--layout", "L", "row or column, or row-msb, row-lsb, column-msb, column-lsb"},
    {"--offset", "N", "where the glyphs start"},
    {"--count", "N", "how many glyphs, 1 to 512 (96 of them start at code 32)"},
    {"--first", "N", "the code of the first glyph"},
    {"--height", "N", "rows a glyph (8 with --offset or --count, else told by the size)"},
    {"--width", "N", "pixels a row (8), in one byte, or two past 8"},
    {"--rows", "8", "keep 8 rows of taller glyphs"},
    {"--cut", "N", "with --rows 8, the first row kept"},
    {"--psf2", "", "write PSF2 rather than PSF1"},
    {"--codepage", "437|none|CP", "code page 437's Unicode table, the raw codes, or any code page iconv knows (866, 1251, KOI8-R, ISO-8859-5 ...), the glyphs put in its order; reading a Unicode font, the code page that places its glyphs (none: at their code points below 256)"},
    {"--scale", "N", "pixels a font pixel, or a palette square"},
    {"--size", "N", "the pixel size: the bitmap strike of that size, else the outlines drawn in monochrome"},
    {"--grid", "", "lines between the cells"},
    {"--ink", "light|dark", "the ink colour written; reading a sheet, which colour is ink (the sheet tells, by default)"},
    {"--name", "NAME", "the name inside (h: the array's)"},
    {"--proportional", "", "each glyph as wide as its ink (the cell's width by default)"},
    {"--baseline", "N", "the cell row the baseline runs under (the font's own, else the bottom row)"},
    {"--machine", "NAME", "c64 (screen codes), atari (internal codes), zx (96 from 32), msx or cpc; .64c is c64"},
    {"--load-address", "N", "c64: the load address the file starts with (the one it was read with, else $3000)"},
};

const option_entry* option_named(const std::string& name) {
  for (const option_entry& o : option_entries) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

// The names of the formats of a kind, or of every kind, in the order of the table.
std::string format_names(std::optional<kind> k) {
  std::string names;
  for (const format_entry& e : format_table) {
    if (!k || e.k == *k) names += std::string(names.empty() ? "" : " ") + e.name;
  }
  return names;
}

// The file names each format is told by.
std::string extension_list() {
  std::string text;
  for (const format_entry& e : format_table) {
    std::string exts;
    for (const extension& x : e.extensions) {
      if (x.ext != nullptr) exts += std::string(" .") + x.ext;
    }
    if (!exts.empty()) text += std::string(text.empty() ? "" : ";") + " " + e.name + exts;
  }
  return text;
}

// "raw, psf input: " for an option that means something for reading raw and psf alone; empty for
// an option of every format.
std::string formats_of_option(const char* option) {
  std::string names;
  bool writing = false;
  for (const format_entry& e : format_table) {
    if (!reads_with(e.f, option)) continue;
    names += std::string(names.empty() ? "" : ", ") + e.name;
    writing = writing || writes_with(e.f, option);
  }
  return names.empty() ? names : names + (writing ? ": " : " input: ");
}

std::string usage() {
  std::string text = "usage: glyph13-convert INPUT OUTPUT [options]    (- is standard input or output)\n"
                     "       glyph13-convert --probe FILE\n"
                     "       glyph13-convert --help | --version\n"
                     "fonts: " + format_names(kind::font) + "; palettes: " + format_names(kind::palette) + "\n"
                     "names:" + extension_list() + "\n"
                     "       .gz after any of them: packed; a .pal starting JASC-PAL is jasc; png beside a palette is swatch\n";
  for (const option_entry& o : option_entries) {
    const std::string option = std::string(o.name) + (*o.value ? " " : "") + o.value;
    const std::string padding(option.size() < 22 ? 22 - option.size() : 0, ' ');
    text += "  " + option + padding + " " + formats_of_option(o.name) + o.help + "\n";
  }
  return text;
}

struct parsed {
  options opt;
  std::vector<std::string> given;  // the options given, to check that each means something
  bool help = false;
  bool version = false;
};

bool layout_option(const std::string& value, options& opt, report& r) {
  const size_t dash = value.find('-');
  const std::string run = value.substr(0, dash), order = dash == std::string::npos ? "" : value.substr(dash + 1);
  if (run == "row") opt.run = byte_run::row;
  else if (run == "column") opt.run = byte_run::column;
  else return fail(r, "--layout " + value + ": expected row, column, row-msb, row-lsb, column-msb or column-lsb");
  if (order == "msb") opt.order = bit_order::msb;
  else if (order == "lsb") opt.order = bit_order::lsb;
  else if (!order.empty()) return fail(r, "--layout " + value + ": expected -msb or -lsb after " + run);
  return true;
}

bool choice_option(const std::string& name, const std::string& value, parsed& p, report& r) {
  options& o = p.opt;
  const std::string bad = name + " " + value + ": expected ";
  if (name == "--from" || name == "--to") {
    const std::optional<format> f = format_named(value);
    if (!f) return fail(r, bad + "one of " + format_names(std::nullopt));
    (name == "--from" ? o.from : o.to) = *f;
  } else if (name == "--bit-order") {
    if (value != "msb" && value != "lsb") return fail(r, bad + "msb or lsb");
    o.order = value == "msb" ? bit_order::msb : bit_order::lsb;
  } else if (name == "--layout") {
    return layout_option(value, o, r);
  } else if (name == "--codepage") {
    if (value == "437" || value == "none") {
      o.table = value == "437" ? codepage::cp437 : codepage::none;
    } else if (knows_codepage(value)) {
      o.table = codepage::named, o.codepage_name = value;
    } else {
      return fail(r, bad + "437, none or a code page iconv knows (iconv -l lists them)");
    }
  } else if (name == "--machine") {
    if (!is_machine(value)) return fail(r, bad + "c64, atari, zx, msx or cpc");
    o.machine = value;
  } else if (name == "--ink") {
    if (value != "light" && value != "dark") return fail(r, bad + "light or dark");
    o.dark_ink = value == "dark";
  } else {
    o.name = value;
  }
  return true;
}

// 4 GiB, or less where long has 32 bits (the web page's build).
constexpr long largest_offset = static_cast<long>(std::min<long long>(1LL << 32, std::numeric_limits<long>::max()));

bool value_option(const std::string& name, const std::string& value, parsed& p, report& r) {
  options& o = p.opt;
  if (name == "--offset") return number_option(name, value, 0, largest_offset, o.offset, r);
  if (name == "--count") return number_option(name, value, 1, 512, o.count, r);
  if (name == "--first") return number_option(name, value, 0, 255, o.first, r);
  if (name == "--height") return number_option(name, value, 1, max_glyph_height, o.height, r);
  if (name == "--width") return number_option(name, value, 1, max_glyph_width, o.width, r);
  if (name == "--rows") return number_option(name, value, 8, 8, o.rows, r);
  if (name == "--cut") return number_option(name, value, 0, 31, o.cut, r);
  if (name == "--scale") return number_option(name, value, 1, 64, o.scale, r);
  if (name == "--size") return size_option(value, o.size, r);
  if (name == "--baseline") return number_option(name, value, 0, max_glyph_height - 1, o.baseline, r);
  if (name == "--load-address") {  // $3000 as the machine's own books write it, or as any number
    return number_option(name, value[0] == '$' ? "0x" + value.substr(1) : value, 0, 0xFFFF, o.load_address, r);
  }
  return choice_option(name, value, p, r);
}

bool parse_arguments(int argc, char** argv, parsed& p, report& r) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    const bool has_equals = arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos;
    if (has_equals) value = arg.substr(arg.find('=') + 1), arg = arg.substr(0, arg.find('='));
    if (arg == "--help" || arg == "-h") p.help = true;
    else if (arg == "--version") p.version = true;
    else if (arg == "--probe") p.opt.probe = true;
    else if (arg == "--psf2") p.opt.psf2 = true, p.given.push_back(arg);
    else if (arg == "--grid") p.opt.grid = true, p.given.push_back(arg);
    else if (arg == "--proportional") p.opt.proportional = true, p.given.push_back(arg);
    else if (const option_entry* o = option_named(arg); o && *o->value) {
      if (!has_equals && i + 1 >= argc) return fail(r, arg + ": needs a value");
      if (!value_option(arg, has_equals ? value : argv[++i], p, r)) return false;
      if (arg != "--from" && arg != "--to") p.given.push_back(arg);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return fail(r, arg + ": no such option (see --help)");
    } else {
      positional.push_back(arg);
    }
  }
  if (p.help || p.version) return true;
  const size_t wanted = p.opt.probe ? 1 : 2;
  if (positional.size() != wanted) {
    return fail(r, p.opt.probe ? "--probe takes one FILE" : "expected INPUT and OUTPUT (see --help)");
  }
  p.opt.input = positional[0];
  if (!p.opt.probe) p.opt.output = positional[1];
  return true;
}

bool check_options_used(const parsed& p, format from, format to, report& r) {
  for (const std::string& name : p.given) {
    if (reads_with(from, name) || writes_with(to, name)) continue;
    if (reads_with(to, name)) {
      return fail(r, name + " means nothing for writing " + entry_of(to).name + " (only for reading it)");
    }
    return fail(r, name + " means nothing for " + entry_of(from).name + " to " + entry_of(to).name);
  }
  if (p.opt.cut && !p.opt.rows) return fail(r, "--cut goes with --rows 8");
  return true;
}

// ---- Conversion ----

// The formats that carry a font's own Unicode table, by the format rows: "psf, bdf and yaff". A
// machine's charset carries a table too, but always the machine's own.
std::string table_keepers() {
  std::vector<std::string> names;
  for (const format_entry& e : format_table) {
    if (e.unicode && !writes_with(e.f, "--machine") && !reads_with(e.f, "--machine")) names.push_back(e.name);
  }
  std::string text;
  for (size_t i = 0; i < names.size(); ++i) text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// The Unicode table the output gets: the font's own, or code page 437's, or none with --codepage
// none, or another code page's (its glyphs put in that code page's order). A font from a format without tables (the editor's own files, ROM dumps, sheets, headers)
// is the PC's and gets code page 437's; one read without the table its format could carry keeps
// its raw codes, as nothing tells what they stand for.
void settle_table(font_data& font, const options& opt, const format_entry& to, report& r) {
  const bool own = font.has_unicode && !table_is_cp437(font);
  const std::string source = opt.input == "-" ? std::string("standard input") : opt.input;
  const std::string lost = source + ": its own Unicode table ";
  if (opt.table == codepage::named) {
    apply_codepage(font, opt, r);
    if (!to.unicode) font.has_unicode = false;
  } else if (!to.unicode) {
    if (own) note(r, lost + "is not kept: " + to.name + " has none (" + table_keepers() + " keep it)");
    font.has_unicode = false;
  } else if (opt.table == codepage::none) {
    if (own) note(r, lost + "is dropped for --codepage none");
    font.has_unicode = false;
  } else if (opt.table == codepage::cp437 || (!font.has_unicode && !font.raw_codes)) {
    if (own) note(r, lost + "is replaced by code page 437's for --codepage 437");
    set_cp437_table(font);
  } else if (!font.has_unicode) {
    note(r, source + ": has no Unicode table, so " + out_name(opt) +
                " keeps its raw codes (--codepage 437 gives it code page 437's)");
  }
  if (!font.has_unicode) font.unicode.assign(font.glyphs.size(), {});
}

std::string default_name(const options& opt) {
  if (!opt.name.empty()) return opt.name;
  if (opt.output != "-") return base_name(opt.output);
  return opt.input != "-" ? base_name(opt.input) : std::string("glyph13");
}

bool convert_font(const input& in, const options& read_opt, const options& write_opt, const format_entry& from,
                  const format_entry& to, std::string& out, report& r) {
  font_data font;
  if (from.read_font == nullptr) return fail(r, std::string(from.name) + " is written, not read");
  if (to.write_font == nullptr) return fail(r, std::string(to.name) + " is read, not written");
  if (!from.read_font(in, read_opt, font, r) || !keep_rows(font, read_opt, r)) return false;
  settle_table(font, write_opt, to, r);
  return to.write_font(font, write_opt, out, r);
}

bool convert_palette(const input& in, const options& read_opt, const options& write_opt, const format_entry& from,
                     const format_entry& to, std::string& out, report& r) {
  palette_data pal{};
  return from.read_palette(in, read_opt, pal, r) && to.write_palette(pal, write_opt, out, r);
}

// The options as each side sees them: a name like .f16 gives the raw glyph height of its side only,
// and the array name for reading a header is only the one given.
void side_options(const options& opt, options& read_opt, options& write_opt) {
  read_opt = opt;
  write_opt = opt;
  const std::optional<told_by_name> input_told = opt.input == "-" ? std::nullopt : name_format(opt.input);
  const std::optional<told_by_name> output_told = opt.output == "-" ? std::nullopt : name_format(opt.output);
  if (!opt.height && input_told && input_told->height) read_opt.height = input_told->height;
  if (!opt.height && output_told && output_told->height) write_opt.height = output_told->height;
  write_opt.name = default_name(opt);
}

bool convert(const parsed& p, report& r) {
  const options& opt = p.opt;
  input in;
  format from, to;
  if (!output_format(opt, to, r) || !load_input(opt.input, in, r) || !input_format(opt, in, from, r)) return false;
  settle_png(from, to);
  const format_entry &source = entry_of(from), &target = entry_of(to);
  if (source.k != target.k) {
    return fail(r, std::string("cannot convert a ") + (source.k == kind::font ? "font" : "palette") + " (" +
                       source.name + ") to a " + (target.k == kind::font ? "font" : "palette") + " (" + target.name + ")");
  }
  if (!check_options_used(p, from, to, r)) return false;
  options read_opt, write_opt;
  side_options(opt, read_opt, write_opt);
  std::string out;
  const bool ok = source.k == kind::font ? convert_font(in, read_opt, write_opt, source, target, out, r)
                                         : convert_palette(in, read_opt, write_opt, source, target, out, r);
  if (!ok) return false;
  if (opt.output != "-" && names_gzip(opt.output)) {
    std::string packed;
    if (!gzip_pack(out, packed)) return fail(r, opt.output + ": the output could not be packed");
    out.swap(packed);
  }
  return save_output(opt.output, out, r);
}

bool run_probe(const options& opt, report& r) {
  input in;
  if (!load_input(opt.input, in, r)) return false;
  std::string text;
  const bool found = probe(in, text, r);
  std::fputs(text.c_str(), stdout);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  parsed p;
  report r;
  bool ok = parse_arguments(argc, argv, p, r);
  if (ok && p.help) {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  if (ok && p.version) {
    std::puts("glyph13-convert " GLYPH13_VERSION);
    return 0;
  }
  if (ok && p.opt.probe && !p.given.empty()) ok = fail(r, p.given[0] + " means nothing for --probe");
  if (ok) ok = p.opt.probe ? run_probe(p.opt, r) : convert(p, r);
  if (!ok) {
    std::fprintf(stderr, "glyph13-convert: %s\n", error_line(r).c_str());  // the one line; notes of a failed run say nothing
    return 1;
  }
  for (const std::string& n : r.notes) std::fprintf(stderr, "glyph13-convert: %s\n", n.c_str());
  if (r.mirrored) {
    std::fprintf(stderr, "glyph13-convert: %s: its glyphs look mirrored, as a font with bit 7 the leftmost pixel draws "
                 "them: read it with --from raw --bit-order msb\n", in_name(p.opt).c_str());
  }
  return 0;
}
