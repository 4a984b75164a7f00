// SPDX-License-Identifier: MIT
// glyph13-convert: the font and palette held in memory between reading one format and writing
// another, the options, and the readers and writers of each format.
//
// Every reader and writer returns false after putting one line into report.error that names the
// file, the offset or line, and what was wrong; what a format cannot hold goes into report.notes.
// The messages name no option of any program: where an option of the program would make the font
// fit, report.hint says which, for the program to name (error_line names glyph13-convert's option;
// glyph13 --extended takes its --size).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "font_model.h"

namespace glyph13 {

// ---- Options ------------------------------------------------------------------------------------

enum class format {
  unknown, fnt, raw, psf, bdf, png, h, yaff, txt,  // fonts
  pal, gpl, jasc, swatch,                           // palettes
  u8x8, gfx, glcdfont, mpy, charset,                // fonts: display libraries' sources, 8-bit machines' charsets
  pcf, otb, ttf, fon, winfnt                         // fonts read through FreeType
};

enum class bit_order { msb, lsb };     // which bit of a byte is the leftmost (or top) pixel
enum class byte_run { row, column };   // a byte is a row of pixels, or a column
enum class codepage { unset, cp437, none, named };  // named: codepage_name, as iconv knows it

struct options {
  std::string input, output;
  format from = format::unknown, to = format::unknown;
  bool probe = false;
  std::optional<bit_order> order;       // --bit-order, or the second half of --layout
  std::optional<byte_run> run;          // --layout
  std::optional<long> offset, count, first, height;  // raw: where the glyphs are
  std::optional<long> width;            // raw: pixels a row, in as many bytes as that takes
  std::optional<long> rows, cut;        // --rows 8 agrees to cut taller glyphs; --cut: first row kept
  bool psf2 = false;
  codepage table = codepage::unset;
  std::string codepage_name;            // --codepage NAME other than 437 and none: 866, 1251, KOI8-R ...
  std::optional<long> scale;            // png: pixels per font pixel, or per palette square
  std::optional<long> size;             // fonts read through FreeType: the pixel size, or the strike's (size_option)
  bool grid = false;                    // png: lines between the cells
  std::optional<bool> dark_ink;         // png: --ink dark (true) or light; unset, the sheet tells
  std::string name;                     // h: the array; bdf, yaff, gpl: the font or palette name
  bool proportional = false;            // gfx, mpy: each glyph as wide as its ink
  std::optional<long> baseline;         // gfx, mpy: the cell row the baseline runs under
  std::string machine;                  // charset: c64, atari, zx, msx or cpc
  std::optional<long> load_address;     // charset, c64: the two bytes before the glyphs
};

// ---- Reports ------------------------------------------------------------------------------------

// What would make a font fit where it did not: keeping 8 of its rows (and which), or PSF2 for PSF1;
// or what makes a font read at all: the pixel size of a scalable font or of one of several strikes.
enum class fit_hint { none, rows, psf2, size };

struct report {
  std::string error;               // the one line that ends the conversion
  std::vector<std::string> notes;  // what was dropped or changed on the way
  fit_hint hint = fit_hint::none;  // with error: what would have made the font fit
  bool mirrored = false;           // the glyphs read look mirrored: bit 7 the leftmost pixel would fit them
};

bool fail(report& r, const std::string& text);  // sets the error; returns false
void note(report& r, const std::string& text);
// The error with the option of glyph13-convert that would have made the font fit:
// "NAME: a scalable font, read at a pixel size: pass --size N".
std::string error_line(const report& r);

// The value of a numeric option as a number low to high; else false, with "NAME VALUE: expected a
// number LOW-HIGH".
bool number_option(const std::string& name, const std::string& value, long low, long high, std::optional<long>& out,
                   report& r);
// --size N, a pixel size of 1 to 255, as glyph13-convert and glyph13 --extended read it.
bool size_option(const std::string& value, std::optional<long>& size, report& r);
// "1 glyph", "2 glyphs": a count and the thing counted, plural when it is not 1.
std::string count_of(long n, const std::string& thing);
const char* is_are(long n);   // "is" for 1, "are" otherwise
const char* has_have(long n);  // "has" for 1, "have" otherwise

// ---- Input and output ---------------------------------------------------------------------------

struct input {
  std::string name;            // as given; "-" is standard input
  std::vector<uint8_t> bytes;  // unpacked when the file was gzip data
  bool unpacked = false;
};

std::string where(const input& in);                      // "NAME"
std::string in_name(const options& opt);                  // the input's name, "standard input" for -
std::string out_name(const options& opt);                 // the output's name, "standard output" for -
std::string at_offset(const input& in, size_t offset);   // "NAME: offset N"
std::string at_line(const input& in, size_t line);       // "NAME: line N"

// The most a file may hold, after unpacking: far past Unifont's BDF and every real font or palette,
// and refused before anything is read, so that a huge file costs neither time nor memory.
inline constexpr size_t largest_font_file = 64u << 20;
inline constexpr size_t largest_palette_file = 1u << 20;
// Reads and unpacks gzip data; more than largest bytes, packed or unpacked, is refused.
bool load_input(const std::string& name, input& in, report& r, size_t largest = largest_font_file);
bool gzip_pack(const std::string& bytes, std::string& packed);
bool save_output(const std::string& name, const std::string& bytes, report& r);  // safe replace, or stdout
bool names_gzip(const std::string& name);                 // ends in .gz
std::string base_name(const std::string& name);          // file name without folder and extensions

// ---- Glyph bits ---------------------------------------------------------------------------------

// An 8x8 glyph of eight bytes in the given order as 64 bits, bit 8·row + column in the editor's
// order; and into a glyph, and back.
uint64_t cell_bits(const uint8_t* bytes, byte_run run, bit_order order);
glyph glyph_from_bytes(const uint8_t* bytes, byte_run run, bit_order order);
void glyph_to_bytes(const glyph& g, byte_run run, bit_order order, uint8_t* bytes);
int row_bytes(int width);  // bytes a row of width pixels takes: 1 or 2
// A row of width pixels from row_bytes(width) bytes, the first byte the leftmost pixels, and back.
glyph_row row_from_bytes(const uint8_t* bytes, int width, bit_order order);
void row_to_bytes(glyph_row row, int width, bit_order order, uint8_t* bytes);
bool pixel(const glyph& g, int row, int column);
bool is_blank(const glyph& g);
std::string glyph_row_text(const glyph& g, int row, int width, char ink, char paper);
std::string code_text(int code);  // "0x41 'A'", or "0x01"
int font_descent(int height);     // the rows below the baseline our BDF and yaff files give: 1 of every 8

// ---- Fitting ------------------------------------------------------------------------------------

// The row from which to keep 8 rows of glyphs of height rows, whose ink per row is ink: the cut
// the options give, or the 8 rows with the most ink; noted. size is the glyphs' "WxH".
bool choose_cut(const std::vector<long>& ink, long height, const std::string& size, const options& opt,
                const std::string& place, long& cut, report& r);
// With the options' agreement to keep 8 rows, a taller font cut to them.
bool keep_rows(font_data& font, const options& opt, report& r);
// Whether the font fits the format it is written to, as format_entry tells; what a writer pads or
// drops is noted. Every font writer asks it first.
bool glyphs_fit(const font_data& font, format f, const options& opt, report& r);
// Glyphs of a file put at codes first, first + 1, ...: the font grows to hold them.
void place_glyphs(const std::vector<glyph>& glyphs, long first, font_data& font);

// ---- Code page 437 ------------------------------------------------------------------------------

char32_t cp437_unicode(int code);           // the character code page 437 draws at code
std::optional<int> cp437_code(char32_t u);  // and back
void set_cp437_table(font_data& font);
bool table_is_cp437(const font_data& font);
// The code of a Unicode text under the code page of the options: code page 437, or for "none" the
// code point itself when it is below 256.
std::optional<int> code_of(const unicode_text& text, const options& opt);
// Which code page placed the glyphs code_of gave codes: "of code page 437", "of code page 866",
// "by their code points (--codepage none)", to end "no place among the 256 codes".
std::string placement_text(const options& opt);
std::string unicode_name(char32_t u);       // "U+0041"
// The code of the font whose Unicode table gives it u: code itself when it does, else the first.
std::optional<long> code_standing_for(const font_data& font, long code, char32_t u);

// ---- Other code pages, by the C library's iconv (codepages.cpp) ----------------------------------

std::string iconv_name(const std::string& name);  // "866" is iconv's CP866; other names as they are
bool knows_codepage(const std::string& name);     // iconv converts from it
std::optional<int> codepage_code(const std::string& name, char32_t u);  // the code of u in it
// The font in the code page of --codepage NAME: a font with a Unicode table gets its glyphs put at
// the code page's codes (256 of them) by that table; one without is taken to be in that code page.
// Either way its table becomes the code page's, and a note names the code page.
void apply_codepage(font_data& font, const options& opt, report& r);

// ---- Formats ------------------------------------------------------------------------------------

bool read_fnt(const input& in, const options& opt, font_data& font, report& r);
bool write_fnt(const font_data& font, const options& opt, std::string& out, report& r);
bool read_raw(const input& in, const options& opt, font_data& font, report& r);
bool write_raw(const font_data& font, const options& opt, std::string& out, report& r);
bool is_psf2(const std::vector<uint8_t>& bytes);  // the bytes start with the PSF2 magic number
bool read_psf(const input& in, const options& opt, font_data& font, report& r);
bool write_psf(const font_data& font, const options& opt, std::string& out, report& r);
// The PSF file in with the glyphs that font changed put in their place; its header, further glyphs
// and Unicode table stay as they were.
bool rewrite_psf(const input& in, const options& opt, const font_data& font, std::string& out, report& r);
bool read_bdf(const input& in, const options& opt, font_data& font, report& r);
bool write_bdf(const font_data& font, const options& opt, std::string& out, report& r);
// The BDF file in with the glyphs that font changed drawn in the font's 8x8 cell, and glyphs for
// codes it had none for added; its properties, its other glyphs and its other lines stay as they were,
// but for the properties whose values font changed (each on its own line) and those it added (before
// ENDPROPERTIES, which STARTPROPERTIES then counts).
bool rewrite_bdf(const input& in, const options& opt, const font_data& font, std::string& out, report& r);
bool read_png_sheet(const input& in, const options& opt, font_data& font, report& r);
// The layout the sheet in was drawn in (its scale, grid and ink) put into layout, to write it again so.
bool png_sheet_layout(const input& in, const options& opt, options& layout, report& r);
bool write_png_sheet(const font_data& font, const options& opt, std::string& out, report& r);
bool read_header(const input& in, const options& opt, font_data& font, report& r);
// The byte values of a C source's first array initialized with '= {' (or of the one named name),
// and the line its initializer starts on.
bool read_c_bytes(const input& in, const std::string& name, std::vector<uint8_t>& values, size_t& line, report& r);
// The numbers of the initializer of the C declaration named name ("... NAME ... = { ... }"), in
// order, with their signs; the casts, names and braces between them are passed over.
bool read_c_numbers(const input& in, const std::string& name, std::vector<long>& values, report& r);
// The name the first declaration of type declares ("const GFXfont NAME = ..." for GFXfont).
std::optional<std::string> c_declared_name(const input& in, const std::string& type);
bool write_header(const font_data& font, const options& opt, std::string& out, report& r);
bool read_yaff(const input& in, const options& opt, font_data& font, report& r);
bool write_yaff(const font_data& font, const options& opt, std::string& out, report& r);
bool read_txt(const input& in, const options& opt, font_data& font, report& r);
bool write_txt(const font_data& font, const options& opt, std::string& out, report& r);
// A txt grid read, with the codes it gave a glyph, lowest first (the text the editor pastes).
bool read_txt_codes(const input& in, font_data& font, std::vector<long>& codes, report& r);
// The txt grid of glyphs of width x height at codes first, first + 1, ..., as write_txt writes a
// font (the text the editor copies).
std::string txt_grid(int width, int height, long first, std::span<const glyph> glyphs);

bool read_pal(const input& in, const options& opt, palette_data& pal, report& r);
bool write_pal(const palette_data& pal, const options& opt, std::string& out, report& r);
bool read_gpl(const input& in, const options& opt, palette_data& pal, report& r);
bool write_gpl(const palette_data& pal, const options& opt, std::string& out, report& r);
bool read_jasc(const input& in, const options& opt, palette_data& pal, report& r);
bool write_jasc(const palette_data& pal, const options& opt, std::string& out, report& r);
bool read_swatch(const input& in, const options& opt, palette_data& pal, report& r);
bool write_swatch(const palette_data& pal, const options& opt, std::string& out, report& r);

uint8_t six_to_eight(uint8_t v);   // v·255/63 rounded
uint8_t eight_to_six(uint8_t v);   // the nearest 6-bit value
// Refuses a palette with a value above 63 for a format of 8-bit values, naming the entry.
bool check_six_bit(const palette_data& pal, const std::string& source, report& r);

// Display libraries' fonts as C or Python source (display.cpp): u8g2's u8x8 tiles, Adafruit GFX's
// GFXfont and its classic glcdfont, a MicroPython module as font_to_py writes it; each read back.
bool write_u8x8(const font_data& font, const options& opt, std::string& out, report& r);
bool read_u8x8(const input& in, const options& opt, font_data& font, report& r);
bool read_glcdfont(const input& in, const options& opt, font_data& font, report& r);
bool write_gfx(const font_data& font, const options& opt, std::string& out, report& r);
bool read_gfx(const input& in, const options& opt, font_data& font, report& r);
bool write_glcdfont(const font_data& font, const options& opt, std::string& out, report& r);
bool write_mpy(const font_data& font, const options& opt, std::string& out, report& r);
// A module of font_to_py's layout read from its text (nothing of it is run): horizontally mapped
// glyphs, at most 16x32, each at the left of a cell max_width() wide.
bool read_mpy(const input& in, const options& opt, font_data& font, report& r);
std::string c_identifier(const std::string& name);  // name with every other sign an underscore, not starting with a digit

// 8-bit machines' charsets (machines.cpp), in each machine's own code order, with our Unicode table of it.
bool read_charset(const input& in, const options& opt, font_data& font, report& r);
bool write_charset(const font_data& font, const options& opt, std::string& out, report& r);
bool is_machine(const std::string& name);  // one of the machines --machine names
std::vector<std::string> machine_names();  // the machines --machine names, in the table's order
struct machine_choice {
  std::string name, meaning;  // "c64", "Commodore 64"
  std::string ending;         // its charsets' file ending: "64c" for the one with a load address, else "bin"
};
std::vector<machine_choice> machine_choices();  // the machines, in the table's order

// ---- Probe --------------------------------------------------------------------------------------

// Prints the interpretations of a headerless blob that could be an 8x8 font, and the options of
// the one the data leaves; false, with the reason in r, when none looks like a font or the data
// cannot tell two readings apart (the reason names the options that decide).
bool probe(const input& in, std::string& text, report& r);
struct byte_layout {
  byte_run run;
  bit_order order;
};
// The layout of 8x8 glyphs, glyph 0 at base (which may lie before the bytes), whose letters and
// digits read as letters clearly better than in any other layout; none when none does, the
// layouts that come close (all four when none reads as letters) in close.
std::optional<byte_layout> judged_layout(std::span<const uint8_t> bytes, long base, std::vector<byte_layout>& close);
// Whether the 8x8 glyphs of a file of rows, glyph 0 at its start, look like letters only when bit 7
// is read as the leftmost pixel.
bool looks_mirrored(const input& in);

// ---- Text lines ---------------------------------------------------------------------------------

// The lines of a text file without their line ends (LF, CR LF or CR); a leading UTF-8 byte-order
// mark is dropped.
std::vector<std::string> text_lines(const std::vector<uint8_t>& bytes);
bool has_bom(const std::vector<uint8_t>& bytes);  // starts with UTF-8's byte order mark, which text_lines skips
std::string trim(const std::string& s);
// Text of a file as a message shows it: UTF-8 characters as they are, a control or junk byte as \xNN.
std::string shown(const std::string& s);
// One UTF-8 character at bytes[at], at moved past it; false when the bytes there are not one.
bool take_utf8(const uint8_t* bytes, size_t size, size_t& at, char32_t& u);
void put_utf8(std::string& out, char32_t u);  // u after out, in UTF-8
// An unsigned number: decimal, 0x hex, 0o octal, 0b binary; with c_octal a leading 0 is octal, as in C.
std::optional<long> parse_number(const std::string& s, bool c_octal);

// ---- Formats ------------------------------------------------------------------------------------

enum class kind { font, palette };

struct extension {  // a file name's ending that tells its format
  const char* ext = nullptr;
  long height = 0;  // raw glyph rows the name implies; 0: none
};

// One row per format: everything the converter, the editor, the help, the page and the tests know
// of it. The man page, the page's Download menus, the round-trip test and the fuzz targets are
// tested against these rows (tests/convert/format_rows_test.cpp).
struct format_entry {
  const char* name;
  format f;
  kind k;
  bool (*read_font)(const input&, const options&, font_data&, report&) = nullptr;
  bool (*write_font)(const font_data&, const options&, std::string&, report&) = nullptr;
  bool (*read_palette)(const input&, const options&, palette_data&, report&) = nullptr;
  bool (*write_palette)(const palette_data&, const options&, std::string&, report&) = nullptr;

  // ---- What it can carry ----
  bool unicode = false;  // carries a Unicode table
  // The glyphs it carries: at most max_width x max_height pixels, max_glyphs of them; a fixed one
  // holds exactly 8x8 and 256 (smaller glyphs are padded); PSF1 (PSF without --psf2) holds 8-pixel
  // rows and 256 or 512 glyphs.
  int max_width = 0, max_height = 0;
  long max_glyphs = 0;
  bool fixed = false, psf1 = false;

  // ---- How it is told, saved, offered and tried ----
  // The lists are of fixed length, so that the table needs no memory at start-up; their unused
  // places are empty (a null ext, an empty text).
  extension extensions[6] = {};       // the name endings that tell it, in the order --help gives them
  std::string_view magic[2] = {};     // first bytes that tell it, for inputs whose name does not
  // A save by name rewrites such a file in place, changing only the glyphs that changed (the
  // editor's extended mode); nullptr: it is written whole.
  bool (*rewrite_font)(const input&, const options&, const font_data&, std::string&, report&) = nullptr;
  std::string_view option_names[6] = {};     // the options that mean something for reading and writing it
  std::string_view reading_options[6] = {};  // those that mean something only for reading it
  const char* fuzz_family = nullptr;  // the fuzz family that reads it (fuzz/convert_checks.h)
  const char* download = nullptr;     // the file ending the page's Download menu offers it as; nullptr: not offered
  const char* download_options = "";  // the options the page's Download passes for it ("--to u8x8")
  const char* download_label = nullptr;  // what the page's Download menu calls it; nullptr: its file ending
};

extern const std::span<const format_entry> format_table;  // every format: the first fonts, the palettes, the later fonts
const format_entry& entry_of(format f);
std::optional<format> format_named(const std::string& name);  // "psf", and "jasc-pal" for jasc
bool shows_magic(const std::vector<uint8_t>& bytes, const format_entry& e);  // the bytes start with its magic

struct told_by_name {  // what a file name's ending tells
  format f;
  long height;  // raw glyph rows; 0: none
};

std::optional<told_by_name> name_format(const std::string& name);  // by the ending of name (before any .gz)
// Whether option (as "--psf2") means something for reading f, or for writing it.
bool reads_with(format f, std::string_view option);
bool writes_with(format f, std::string_view option);

// The input's format: --from, else its name, else its first bytes; a .pal holding JASC-PAL is jasc.
bool input_format(const options& opt, const input& in, format& f, report& r);
bool output_format(const options& opt, format& f, report& r);  // --to, else the output's name
void settle_png(format& from, format& to);  // a PNG beside a palette is a swatch

}  // namespace glyph13
