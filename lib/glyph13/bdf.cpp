// SPDX-License-Identifier: MIT
// BDF 2.1, the X11 bitmap font format: pure ASCII, one STARTCHAR block per glyph, bitmap rows
// in hexadecimal with the leftmost pixel in the high bit. A glyph's ENCODING is its Unicode
// character (code page 437, or the font's own Unicode table), or with --codepage none the code itself.
// Read, a Unicode (ISO10646) font's ENCODING is placed by the code page (437, the one --codepage
// names, or for none the code point below 256); under any other registry, or none, it is the code.
// A glyph whose code is not the one code page 437 gives its character carries the code in its
// name ("uni0410.code193"; an unencoded one is "code65"), so that our own files read back exactly.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <bit>
#include <map>
#include <sstream>

#include "convert.h"

namespace glyph13 {

namespace {

// ---- Writing ----

std::string hex_row(glyph_row row, int width) {
  uint8_t bytes[2];
  row_to_bytes(row, width, bit_order::msb, bytes);
  std::string text;
  for (int i = 0; i < row_bytes(width); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    text += hex;
  }
  return text;
}

// "uni0041" for a character that code page 437 puts at the code, "uni0410.code193" for one it
// puts elsewhere or nowhere or that goes unencoded, "code65" for a code without a character.
std::string glyph_name(int code, std::optional<char32_t> u, bool encoded) {
  char name[32];
  const std::string code_part = "code" + std::to_string(code);
  if (!u) return code_part;
  std::snprintf(name, sizeof name, *u > 0xFFFF ? "u%05X" : "uni%04X", static_cast<unsigned>(*u));
  return encoded && cp437_code(*u) == code ? std::string(name) : name + ("." + code_part);
}

struct bdf_glyph {
  int code;
  long encoding;  // -1: no Unicode character
  std::string name;
};

// One BDF glyph per Unicode character of each code (a code of several characters is written once
// for each), or one per code without a table. A character given to several codes is the ENCODING
// of the first only; the others are written unencoded, the character in their names.
std::vector<bdf_glyph> bdf_glyphs(const font_data& font, const std::string& out, report& r) {
  std::vector<bdf_glyph> glyphs;
  std::map<char32_t, int> taken;
  long sequences = 0, unencoded = 0, repeated = 0;
  for (int code = 0; code < glyph_total(font); ++code) {
    if (!font.has_unicode) {
      glyphs.push_back({code, code, glyph_name(code, std::nullopt, false)});
      continue;
    }
    bool written = false;
    for (const unicode_text& text : font.unicode[code]) {
      if (text.size() > 1) {
        ++sequences;
        continue;
      }
      const bool first = taken.emplace(text[0], code).second;
      repeated += !first;
      glyphs.push_back({code, first ? static_cast<long>(text[0]) : -1, glyph_name(code, text[0], first)});
      written = true;
    }
    if (!written) {
      glyphs.push_back({code, -1, glyph_name(code, std::nullopt, false)});
      ++unencoded;
    }
  }
  if (sequences > 0) {
    note(r, out + ": BDF holds no character sequences: " + std::to_string(sequences) + " " + is_are(sequences) + " dropped");
  }
  if (repeated > 0) {
    note(r, out + ": " + count_of(repeated, "character") + " given to two codes " + is_are(repeated) +
                " the ENCODING of the first only");
  }
  if (unencoded > 0) {
    note(r, out + ": " + count_of(unencoded, "code") + (unencoded == 1 ? " stands" : " stand") +
                " for no character and " + is_are(unencoded) + " written unencoded");
  }
  return glyphs;
}

std::string bdf_header(const std::string& name, const font_data& font, size_t chars) {
  const std::string registry = font.has_unicode ? "ISO10646" : "FontSpecific";
  const std::string encoding = font.has_unicode ? "1" : "0";
  const int descent = font_descent(font.height);
  const std::string pixels = std::to_string(font.height), points = std::to_string(10 * font.height);
  std::ostringstream out;
  out << "STARTFONT 2.1\n"
      << "COMMENT made by glyph13-convert\n"
      << "FONT -glyph13-" << name << "-Medium-R-Normal--" << pixels << "-" << points << "-72-72-C-" << 10 * font.width
      << "-" << registry << "-" << encoding << "\n"
      << "SIZE " << pixels << " 72 72\n"
      << "FONTBOUNDINGBOX " << font.width << " " << font.height << " 0 " << -descent << "\n"
      << "STARTPROPERTIES 15\n"
      << "FOUNDRY \"glyph13\"\n"
      << "FAMILY_NAME \"" << name << "\"\n"
      << "WEIGHT_NAME \"Medium\"\n"
      << "SLANT \"R\"\n"
      << "SETWIDTH_NAME \"Normal\"\n"
      << "PIXEL_SIZE " << pixels << "\n"
      << "POINT_SIZE " << points << "\n"
      << "RESOLUTION_X 72\n"
      << "RESOLUTION_Y 72\n"
      << "SPACING \"C\"\n"
      << "AVERAGE_WIDTH " << 10 * font.width << "\n"
      << "CHARSET_REGISTRY \"" << registry << "\"\n"
      << "CHARSET_ENCODING \"" << encoding << "\"\n"
      << "FONT_ASCENT " << font.height - descent << "\n"
      << "FONT_DESCENT " << descent << "\n"
      << "ENDPROPERTIES\n"
      << "CHARS " << chars << "\n";
  return out.str();
}

// The lines of a glyph's metrics and bitmap in our own files: the whole cell, on the baseline's
// descent.
std::string glyph_metrics(const font_data& font) {
  const std::string width = std::to_string(font.width), height = std::to_string(font.height);
  return "SWIDTH " + std::to_string((font.width * 1000 + font.height / 2) / font.height) + " 0\nDWIDTH " + width +
         " 0\nBBX " + width + " " + height + " 0 " + std::to_string(-font_descent(font.height)) + "\nBITMAP\n";
}

// A name fit for the XLFD and the BDF properties: ASCII letters, digits, spaces and a few signs.
std::string ascii_name(const std::string& name) {
  std::string clean;
  for (char c : name) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_';
    clean += fits ? c : '_';
  }
  return clean.empty() ? std::string("glyph13") : clean;
}

// ---- Reading ----

struct bdf_font {
  long box_x = 0, box_y = 0, box_w = 0, box_h = 0;  // FONTBOUNDINGBOX
  std::optional<long> ascent;                       // FONT_ASCENT
  std::string registry;                             // CHARSET_REGISTRY, or the XLFD's
  long chars = -1;                                  // CHARS
  bool unicode = false;                             // ENCODING is Unicode: the registry is ISO10646
  std::vector<font_property> properties;            // FONT and those of STARTPROPERTIES
};

struct bdf_reader {
  const input& in;
  std::vector<std::string> lines;
  size_t at = 0;  // the next line, 0-based
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Numbers beyond this are refused: no bitmap font comes near it, and it keeps the sums that place
// a glyph far from overflow.
constexpr long largest_number = 1L << 24;

// A decimal number with an optional sign, within +-largest_number.
std::optional<long> bdf_number(const std::string& word) {
  const size_t start = word[0] == '-' || word[0] == '+' ? 1 : 0;
  if (start == word.size() || word.find_first_not_of("0123456789", start) != std::string::npos) return std::nullopt;
  long value = 0;
  for (size_t i = start; i < word.size() && value <= largest_number; ++i) value = value * 10 + (word[i] - '0');
  return word[0] == '-' ? -value : value;
}

// The count numbers after the keyword of a line; an error that names the line otherwise.
bool numbers(const std::vector<std::string>& w, size_t count, const std::string& here, std::vector<long>& out,
             report& r) {
  const std::string needs = here + ": " + w[0] + " needs " + (count == 1 ? "a number" : "four numbers");
  if (w.size() < count + 1) return fail(r, needs);
  out.clear();
  for (size_t i = 1; i <= count; ++i) {
    const std::optional<long> v = bdf_number(w[i]);
    if (!v) return fail(r, needs);
    if (*v > largest_number || *v < -largest_number) {
      return fail(r, here + ": " + w[0] + " " + w[i] + " is out of range (at most " + std::to_string(largest_number) +
                         " either way)");
    }
    out.push_back(*v);
  }
  return true;
}

std::string unquoted(const std::string& line, const std::string& key) {
  std::string value = trim(line.substr(key.size()));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// The registry field of an XLFD name, -foundry-family-...-registry-encoding: its 14 fields after
// the leading '-', the registry the 13th.
std::string xlfd_registry(const std::string& name) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : name + "-") {
    if (c == '-') fields.push_back(field), field.clear();
    else field += c;
  }
  return fields.size() == 15 ? fields[13] : std::string();  // the empty field before the first dash, then 14
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool read_properties(bdf_reader& b, bdf_font& f, report& r) {
  for (; b.at < b.lines.size(); ++b.at) {
    const std::string& line = b.lines[b.at];
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    if (w[0] == "ENDPROPERTIES") return true;
    f.properties.push_back({w[0], unquoted(line, w[0])});
    std::vector<long> v;
    if (w[0] == "FONT_ASCENT") {
      if (!numbers(w, 1, at_line(b.in, b.at + 1), v, r)) return false;
      f.ascent = v[0];
    }
    if (w[0] == "CHARSET_REGISTRY") f.registry = unquoted(line, "CHARSET_REGISTRY");
  }
  return fail(r, at_line(b.in, b.at) + ": the file ends inside STARTPROPERTIES");
}

bool read_font_header(bdf_reader& b, bdf_font& f, report& r) {
  while (b.at < b.lines.size() && words(b.lines[b.at]).empty()) ++b.at;
  if (b.at == b.lines.size() || b.lines[b.at].rfind("STARTFONT 2.", 0) != 0) {
    return fail(r, at_line(b.in, b.at + 1) + ": not a BDF 2 font (no STARTFONT 2.x line)");
  }
  std::string xlfd;
  for (++b.at; b.at < b.lines.size(); ++b.at) {
    const std::vector<std::string> w = words(b.lines[b.at]);
    if (w.empty() || w[0] == "COMMENT") continue;
    std::vector<long> v;
    const std::string here = at_line(b.in, b.at + 1);
    if (w[0] == "STARTCHAR" || w[0] == "ENDFONT") break;
    if (w[0] == "FONT") xlfd = trim(b.lines[b.at].substr(4)), f.properties.push_back({"FONT", xlfd});
    if (w[0] == "FONTBOUNDINGBOX") {
      if (!numbers(w, 4, here, v, r)) return false;
      f.box_w = v[0], f.box_h = v[1], f.box_x = v[2], f.box_y = v[3];
    }
    if (w[0] == "STARTPROPERTIES" && !read_properties(b, f, r)) return false;
    if (w[0] == "CHARS") {
      if (!numbers(w, 1, here, v, r)) return false;
      if (v[0] < 0) return fail(r, here + ": CHARS needs a count");
      f.chars = v[0];
    }
  }
  if (f.registry.empty()) f.registry = xlfd_registry(xlfd);
  f.unicode = upper(f.registry) == "ISO10646";
  return true;
}

struct bdf_char {
  std::string name;
  size_t line;  // 1-based line of STARTCHAR
  long encoding = -1;
  long w, h, x, y;  // BBX
  glyph cell{};     // the rows of the cell that are read (see cell_rows)
};

// The rows of the font's cell that are read: all of them, or with --rows 8 the 8 from cut of a
// taller cell. ink, when given, counts the set pixels of each row of the cell, in every glyph.
struct cell_rows {
  long cut, count;
  std::vector<long>* ink;
};

// The font's cell, from the glyphs' origin, as FreeType draws it: its top is FONT_ASCENT above the
// baseline, or the top of the font's bounding box where that reaches higher (or where there is no
// FONT_ASCENT), its bottom the bottom of that box; its left edge is the origin, or the left of the
// box when that reaches left of the origin, its right the right of the box. A file without a box
// has a cell of 8x8 pixels, standing on the origin.
struct cell_corner {
  long left, top, width, height;
};

cell_corner cell_of(const bdf_font& f) {
  const bool boxed = f.box_w > 0 && f.box_h > 0;
  const long box_top = f.box_y + (boxed ? f.box_h : glyph_rows);
  const long top = boxed ? std::max(f.ascent.value_or(box_top), box_top) : f.ascent.value_or(box_top);
  const long left = std::min<long>(f.box_x, 0);
  return {left, top, boxed ? f.box_x + f.box_w - left : glyph_rows, boxed ? top - f.box_y : glyph_rows};
}

std::string cell_text(const cell_corner& cell) { return std::to_string(cell.width) + "x" + std::to_string(cell.height); }

// The tallest cell that --rows 8 cuts 8 rows from: past any bitmap font.
constexpr long tallest_cut_cell = 255;

// A cell the font model holds, or with --rows 8 one as wide and taller, 8 of whose rows are kept.
bool cell_fits(const bdf_font& f, const input& in, const options& opt, report& r) {
  const cell_corner cell = cell_of(f);
  const bool wide = cell.width >= 1 && cell.width <= max_glyph_width;
  if (wide && cell.height >= 1 && cell.height <= max_glyph_height) return true;
  if (wide && cell.height > max_glyph_height && cell.height <= tallest_cut_cell) {
    if (opt.rows) return true;
    r.hint = fit_hint::rows;
  }
  return fail(r, where(in) + ": the font's cell is " + cell_text(cell) + " pixels; glyph13 holds " +
                     std::to_string(max_glyph_width) + "x" + std::to_string(max_glyph_height));
}

// The rows of the cell read when all of them are.
cell_rows whole_cell(const bdf_font& f) { return {0, cell_of(f).height, nullptr}; }

// Where a glyph's box lies in the cell: the box stands at its own BBX offset from the origin.
struct box_in_cell {
  long left, top;  // the column of the box's left pixel, the row of its top one
};

box_in_cell place_in_cell(const bdf_char& c, const bdf_font& f) {
  const cell_corner cell = cell_of(f);
  return {c.x - cell.left, cell.top - (c.y + c.h)};
}

bool box_in_bounds(const bdf_char& c, const input& in, report& r) {
  if (c.w >= 0 && c.h >= 0 && c.w <= max_glyph_width && c.h <= tallest_cut_cell) return true;
  return fail(r, at_line(in, c.line) + ": glyph '" + c.name + "' is " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                     " pixels; glyph13 holds " + std::to_string(max_glyph_width) + "x" + std::to_string(max_glyph_height));
}

bool box_in_cell_fits(const bdf_char& c, const bdf_font& f) {
  const box_in_cell at = place_in_cell(c, f);
  const cell_corner cell = cell_of(f);
  return at.left >= 0 && at.left + c.w <= cell.width && at.top >= 0 && at.top + c.h <= cell.height;
}

// A bitmap row: the box's pixels, the leftmost in the high bit of the first digit.
std::optional<unsigned long> bitmap_row_bits(const std::string& text, const bdf_char& c) {
  const size_t digits = static_cast<size_t>((c.w + 7) / 8 * 2);
  if (text.size() < digits || text.size() % 2 != 0 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return std::nullopt;
  }
  const unsigned long bits = digits == 0 ? 0 : std::strtoul(text.substr(0, digits).c_str(), nullptr, 16);
  return bits >> (digits * 4 - c.w);
}

// Puts the row of the box's pixels into the cell rows read, and counts its ink.
void put_bitmap_row(unsigned long bits, const bdf_char& c, long row, const bdf_font& f, const cell_rows& rows,
                    glyph& cell) {
  const box_in_cell at = place_in_cell(c, f);
  const long cell_row = at.top + row;
  if (rows.ink != nullptr) (*rows.ink)[cell_row] += std::popcount(bits);
  if (cell_row < rows.cut || cell_row >= rows.cut + rows.count) return;
  for (long j = 0; j < c.w; ++j) {
    if (bits >> (c.w - 1 - j) & 1) cell[cell_row - rows.cut] |= static_cast<glyph_row>(1 << (at.left + j));
  }
}

bool refuse_outside(const bdf_char& c, const bdf_font& f, const input& in, report& r) {
  return fail(r, at_line(in, c.line) + ": glyph '" + c.name + "' reaches outside the " + cell_text(cell_of(f)) +
                     " cell of the font");
}

// The bitmap's rows into the cell. A box reaching outside the cell draws nothing there, as
// FreeType draws it: blank, it is read as a blank glyph; with ink, or not whole, it is refused.
bool read_bitmap(bdf_reader& b, bdf_char& c, const bdf_font& f, const cell_rows& rows, report& r) {
  const bool inside = box_in_cell_fits(c, f);
  for (long row = 0; row < c.h; ++row) {
    ++b.at;
    const bool ended = b.at >= b.lines.size();
    const std::optional<unsigned long> bits = ended ? std::nullopt : bitmap_row_bits(trim(b.lines[b.at]), c);
    if (!inside && (!bits || *bits != 0)) return refuse_outside(c, f, b.in, r);
    if (ended) return fail(r, at_line(b.in, b.at) + ": the file ends inside the bitmap of '" + c.name + "'");
    if (!bits) {
      return fail(r, at_line(b.in, b.at + 1) + ": '" + shown(trim(b.lines[b.at])) + "' is not a bitmap row of " +
                         std::to_string(c.w) + " pixels in hexadecimal");
    }
    if (inside) put_bitmap_row(*bits, c, row, f, rows, c.cell);
  }
  return true;
}

bool read_char(bdf_reader& b, const bdf_font& f, const cell_rows& rows, bdf_char& c, report& r) {
  c.line = b.at + 1;
  c.name = trim(b.lines[b.at].substr(9));
  c.w = f.box_w, c.h = f.box_h, c.x = f.box_x, c.y = f.box_y;
  bool bitmap = false;
  for (++b.at; b.at < b.lines.size(); ++b.at) {
    const std::vector<std::string> w = words(b.lines[b.at]);
    if (w.empty()) continue;
    std::vector<long> v;
    const std::string here = at_line(b.in, b.at + 1);
    if (w[0] == "ENDCHAR") return bitmap || fail(r, here + ": glyph '" + c.name + "' has no BITMAP");
    if (bitmap) {
      // A rewrite keeps a glyph's lines before its bitmap only: one after it would be lost on a save.
      return fail(r, here + ": glyph '" + c.name + "' has " + shown(w[0]) + " after its bitmap, before ENDCHAR");
    }
    if (w[0] == "ENCODING") {
      if (!numbers(w, 1, here, v, r)) return false;
      c.encoding = v[0];
    } else if (w[0] == "BBX") {
      if (!numbers(w, 4, here, v, r)) return false;
      c.w = v[0], c.h = v[1], c.x = v[2], c.y = v[3];
    } else if (w[0] == "BITMAP") {
      if (!box_in_bounds(c, b.in, r) || !read_bitmap(b, c, f, rows, r)) return false;
      bitmap = true;
    } else if (w[0] == "STARTCHAR" || w[0] == "ENDFONT") {
      return fail(r, here + ": glyph '" + c.name + "' has no ENDCHAR");
    }
  }
  return fail(r, at_line(b.in, b.at) + ": the file ends inside glyph '" + c.name + "'");
}

// The code our own files give in a glyph's name: "code65", or "uni0410.code193".
std::optional<int> named_code(const std::string& name) {
  const std::string last = name.substr(name.find_last_of('.') + 1);
  if (last.size() < 5 || last.size() > 9 || last.compare(0, 4, "code") != 0) return std::nullopt;
  const std::optional<long> code = parse_number(last.substr(4), false);
  return code && *code < max_font_glyphs ? std::optional<int>(*code) : std::nullopt;
}

// The character an unencoded glyph of our own files names: "uni0410.code193", "u1F600.code7".
std::optional<char32_t> named_character(const std::string& name) {
  const size_t dot = name.find('.');
  const bool uni = name.compare(0, 3, "uni") == 0 && dot == 7, u = name[0] == 'u' && (dot == 6 || dot == 7);
  if (!uni && !u) return std::nullopt;
  const std::optional<long> v = parse_number("0x" + name.substr(uni ? 3 : 1, dot - (uni ? 3 : 1)), false);
  return v && *v <= 0x10FFFF ? std::optional<char32_t>(static_cast<char32_t>(*v)) : std::nullopt;
}

// The code page places a Unicode font's glyphs: 437 (unless another is asked for), where the code
// their name gives (our own files' "uni0410.code193") comes first.
bool placed_by_437(const options& opt) { return opt.table == codepage::unset || opt.table == codepage::cp437; }

// The font keeps the Unicode characters of its glyphs: a Unicode font, unless --codepage none.
bool keeps_characters(const bdf_font& f, const options& opt) { return f.unicode && opt.table != codepage::none; }

// Where a glyph goes: the code its name gives (for a Unicode font, when code page 437 places it),
// or its ENCODING under the code page (for a Unicode font) or as the code itself, or nothing.
std::optional<int> bdf_code(const bdf_char& c, const bdf_font& f, const options& opt) {
  if (const std::optional<int> code = named_code(c.name); code && (!f.unicode || placed_by_437(opt))) return code;
  if (c.encoding < 0) return std::nullopt;
  if (!f.unicode) return c.encoding < max_font_glyphs ? std::optional<int>(c.encoding) : std::nullopt;
  return code_of(unicode_text(1, static_cast<char32_t>(c.encoding)), opt);
}

struct placed {
  std::map<int, size_t> line;  // the line of the glyph each code has
  long dropped = 0, count = 0;
};

// A code may take several glyphs of the same bitmap, one for each Unicode character it stands for.
bool place_char(const bdf_char& c, const bdf_font& f, const options& opt, const input& in, font_data& font,
                placed& p, report& r) {
  ++p.count;
  const std::optional<int> code = bdf_code(c, f, opt);
  if (!code) {
    ++p.dropped;
    return true;
  }
  if (p.line.count(*code) && font.glyphs[*code] != c.cell) {
    return fail(r, at_line(in, c.line) + ": glyph '" + c.name + "' takes code " + code_text(*code) +
                       ", which the glyph at line " + std::to_string(p.line[*code]) + " has");
  }
  p.line.emplace(*code, c.line);
  glyph_at(font, *code) = c.cell;
  if (!keeps_characters(f, opt)) return true;
  const std::optional<char32_t> u =
      c.encoding >= 0 ? std::optional<char32_t>(static_cast<char32_t>(c.encoding)) : named_character(c.name);
  if (u) font.unicode[*code].push_back(unicode_text(1, *u));
  return true;
}

void note_placement(const input& in, const bdf_font& f, const options& opt, const placed& p, long codes, report& r) {
  if (f.registry.empty()) {
    note(r, where(in) + ": no CHARSET_REGISTRY, in its properties or its FONT name, says what its ENCODING numbers "
                "stand for: its glyphs stand at them as codes, as FreeType reads such a font");
  }
  const std::string by = f.unicode ? " " + placement_text(opt) : "";
  if (p.dropped > 0) {
    note(r, where(in) + ": " + count_of(p.dropped, "glyph") + " " + has_have(p.dropped) + " no place among the 256 codes" + by +
                " and " + is_are(p.dropped) + " dropped");
  }
  const long empty = codes - static_cast<long>(p.line.size());
  if (empty > 0) {
    note(r, where(in) + ": " + count_of(empty, "code") + " " + has_have(empty) + " no glyph and " + is_are(empty) +
                " empty");
  }
  if (f.chars >= 0 && f.chars != p.count) {
    note(r, where(in) + ": CHARS says " + count_of(f.chars, "glyph") + ", the file has " + std::to_string(p.count));
  }
}

// ---- Rewriting ----

// Each line's ending as the file has it ("\n", "\r\n", "\r", or none for a last line without one),
// line by line as text_lines splits them, so that a rewrite gives back every line it keeps byte for
// byte.
std::vector<std::string> line_endings(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> ends;
  bool open = false;  // a line has begun that no ending closed yet
  for (size_t i = has_bom(bytes) ? 3 : 0; i < bytes.size(); ++i) {
    const bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      ends.push_back(crlf ? "\r\n" : std::string(1, static_cast<char>(bytes[i])));
      i += crlf;
      open = false;
    } else {
      open = true;
    }
  }
  if (open) ends.push_back("");
  return ends;
}

// A block made here, its lines ended as the file ends its lines.
std::string ended_as(const std::string& block, const std::string& eol) {
  if (eol == "\n") return block;
  std::string out;
  for (char c : block) out += c == '\n' ? eol : std::string(1, c);
  return out;
}

// A glyph block of the file with g in the whole cell: its lines up to BITMAP but the BBX, then the
// cell's BBX and g's rows.
std::string cell_block(const std::vector<std::string>& lines, size_t first, const glyph& g, const bdf_font& f) {
  std::string block;
  for (size_t i = first; i < lines.size(); ++i) {
    const std::vector<std::string> w = words(lines[i]);
    if (!w.empty() && w[0] == "BITMAP") break;
    if (w.empty() || w[0] != "BBX") block += lines[i] + "\n";
  }
  const cell_corner cell = cell_of(f);
  block += "BBX " + std::to_string(cell.width) + " " + std::to_string(cell.height) + " " + std::to_string(cell.left) + " " +
           std::to_string(cell.top - cell.height) + "\nBITMAP\n";
  for (long row = 0; row < cell.height; ++row) block += hex_row(g[row], static_cast<int>(cell.width)) + "\n";
  return block + "ENDCHAR\n";
}

// The font's own advance: the SWIDTH and DWIDTH lines of its first glyph that has them, or the
// cell's width.
struct advance_lines {
  std::string swidth, dwidth;
};

advance_lines advance_of(const std::vector<std::string>& lines, size_t first, const bdf_font& f) {
  advance_lines a;
  for (size_t i = first; i < lines.size() && (a.swidth.empty() || a.dwidth.empty()); ++i) {
    const std::vector<std::string> w = words(lines[i]);
    if (w.empty()) continue;
    if (w[0] == "SWIDTH" && a.swidth.empty()) a.swidth = trim(lines[i]);
    if (w[0] == "DWIDTH" && a.dwidth.empty()) a.dwidth = trim(lines[i]);
  }
  if (a.swidth.empty()) a.swidth = "SWIDTH 1000 0";
  if (a.dwidth.empty()) a.dwidth = "DWIDTH " + std::to_string(cell_of(f).width) + " 0";
  return a;
}

// A new block for a code the file had no glyph for: the ENCODING the code means under the font's
// registry and the code page (its code page 437 character, or with --codepage none its code
// point, or the code itself), named as our own files name it.
std::string new_block(int code, const glyph& g, const bdf_font& f, const options& opt, const advance_lines& a) {
  const char32_t u = opt.table == codepage::none ? static_cast<char32_t>(code) : cp437_unicode(code);
  const long encoding = f.unicode ? static_cast<long>(u) : code;
  const std::string name = f.unicode ? glyph_name(code, u, true) : glyph_name(code, std::nullopt, false);
  const std::vector<std::string> lines = {"STARTCHAR " + name, "ENCODING " + std::to_string(encoding), a.swidth, a.dwidth};
  return cell_block(lines, 0, g, f);
}

// ---- The properties on a rewrite ----
// The font's properties are the file's, in its order (FONT's line among them), with the values the
// editor changed and the properties it added after them.

bool is_whole_number(const std::string& value) {
  size_t digits = value.size() > 1 && value[0] == '-' ? 1 : 0;
  if (digits == value.size()) return false;
  for (; digits < value.size(); ++digits) {
    if (!std::isdigit(static_cast<unsigned char>(value[digits]))) return false;
  }
  return true;
}

// A property line: a number as it is, anything else in quotes.
std::string property_text(const font_property& p) {
  return p.name + " " + (is_whole_number(p.value) ? p.value : "\"" + p.value + "\"");
}

// Line of the file that holds its property k: as it is while the font keeps that value, else the
// property with the font's value.
std::string property_line(const std::string& line, size_t k, const bdf_font& f, const font_data& font) {
  if (k >= font.properties.size() || k >= f.properties.size()) return line;
  const font_property& now = font.properties[k];
  return now.name != f.properties[k].name || now.value == f.properties[k].value ? line : property_text(now);
}

// The header's lines with the font's properties: the file's lines of the ones it keeps, new lines
// for those it changed, the ones it added before ENDPROPERTIES (STARTPROPERTIES counting them), and
// CHARS the glyphs written.
std::string header_lines(const bdf_reader& b, size_t header_end, const std::vector<std::string>& ends, const std::string& eol,
                         const bdf_font& f, const font_data& font, long count) {
  const size_t added = font.properties.size() > f.properties.size() ? font.properties.size() - f.properties.size() : 0;
  std::string out;
  bool in_block = false;
  size_t k = 0;  // the property the next property line holds
  for (size_t i = 0; i < header_end; ++i) {
    const std::vector<std::string> w = words(b.lines[i]);
    std::string line = b.lines[i];
    if (w.empty()) {
    } else if (w[0] == "CHARS") {
      line = "CHARS " + std::to_string(count);
    } else if (w[0] == "STARTPROPERTIES") {
      in_block = true;
      ++k;  // the reading keeps this line among the properties too
      if (added > 0 && w.size() > 1) line = "STARTPROPERTIES " + std::to_string(std::strtol(w[1].c_str(), nullptr, 10) + static_cast<long>(added));
    } else if (w[0] == "ENDPROPERTIES") {
      in_block = false;
      for (size_t a = f.properties.size(); a < font.properties.size(); ++a) out += property_text(font.properties[a]) + eol;
    } else if (in_block) {
      line = property_line(line, k++, f, font);
    } else if (w[0] == "FONT") {
      ++k;
    }
    out += line + ends[i];
  }
  return out;
}

}  // namespace

bool rewrite_bdf(const input& in, const options& opt, const font_data& font, std::string& out, report& r) {
  bdf_reader b{in, text_lines(in.bytes)};
  bdf_font f;
  if (!read_font_header(b, f, r) || !cell_fits(f, in, opt, r)) return false;
  const cell_corner cell = cell_of(f);
  if (cell.width != font.width || cell.height != font.height) {
    return fail(r, where(in) + ": its glyphs are " + cell_text(cell) + ", the font's " + size_text(font));
  }
  const size_t header_end = b.at;
  std::string glyphs;
  std::vector<bool> present(font.glyphs.size());
  long count = 0;
  const advance_lines advance = advance_of(b.lines, header_end, f);
  const std::vector<std::string> ends = line_endings(in.bytes);
  const std::string eol = ends.empty() || ends[0].empty() ? "\n" : ends[0];  // for the lines made here
  for (; b.at < b.lines.size(); ++b.at) {
    const std::vector<std::string> w = words(b.lines[b.at]);
    if (!w.empty() && w[0] == "ENDFONT") break;  // where the reading ends the font, whatever follows on the line
    if (w.empty() || w[0] != "STARTCHAR") {
      glyphs += b.lines[b.at] + ends[b.at];
      continue;
    }
    const size_t first = b.at;
    bdf_char c;
    if (!read_char(b, f, whole_cell(f), c, r)) return false;
    ++count;
    const std::optional<int> code = bdf_code(c, f, opt);
    const bool held = code && *code < glyph_total(font);
    if (held) present[*code] = true;
    if (held && font.glyphs[*code] != c.cell) {
      glyphs += ended_as(cell_block(b.lines, first, font.glyphs[*code], f), eol);
    } else {
      for (size_t i = first; i <= b.at; ++i) glyphs += b.lines[i] + ends[i];
    }
  }
  if (b.at == b.lines.size()) return fail(r, at_line(in, b.lines.size()) + ": the file ends without ENDFONT");
  for (int code = 0; code < glyph_total(font); ++code) {
    if (present[code] || is_blank(font.glyphs[code])) continue;
    glyphs += ended_as(new_block(code, font.glyphs[code], f, opt, advance), eol);
    ++count;
  }
  out = has_bom(in.bytes) ? "\xEF\xBB\xBF" : "";
  out += header_lines(b, header_end, ends, eol, f, font, count);
  out += glyphs;
  for (size_t i = b.at; i < b.lines.size(); ++i) out += b.lines[i] + ends[i];
  return true;
}

bool write_bdf(const font_data& font, const options& opt, std::string& out, report& r) {
  const std::string target = out_name(opt);
  if (!glyphs_fit(font, format::bdf, opt, r)) return false;
  const std::vector<bdf_glyph> glyphs = bdf_glyphs(font, target, r);
  out = bdf_header(ascii_name(opt.name), font, glyphs.size());
  const std::string metrics = glyph_metrics(font);
  for (const bdf_glyph& g : glyphs) {
    out += "STARTCHAR " + g.name + "\nENCODING " + std::to_string(g.encoding) + "\n" + metrics;
    for (int row = 0; row < font.height; ++row) out += hex_row(font.glyphs[g.code][row], font.width) + "\n";
    out += "ENDCHAR\n";
  }
  out += "ENDFONT\n";
  return true;
}

namespace {

// The glyphs from line start to ENDFONT, the given rows of the cell of each, placed at their codes;
// notes say what has no place.
bool read_glyphs(bdf_reader& b, size_t start, const bdf_font& f, const options& opt, const cell_rows& rows,
                 font_data& font, report& r) {
  placed p;
  for (b.at = start; b.at < b.lines.size(); ++b.at) {
    const std::vector<std::string> w = words(b.lines[b.at]);
    if (w.empty() || w[0] == "COMMENT") continue;
    if (w[0] == "ENDFONT") {
      if (p.count == 0) return fail(r, where(b.in) + ": no glyph in it (no STARTCHAR)");
      note_placement(b.in, f, opt, p, glyph_total(font), r);
      font.has_unicode = keeps_characters(f, opt);
      font.raw_codes = !font.has_unicode;
      return true;
    }
    if (w[0] != "STARTCHAR") return fail(r, at_line(b.in, b.at + 1) + ": expected STARTCHAR or ENDFONT");
    bdf_char c;
    if (!read_char(b, f, rows, c, r) || !place_char(c, f, opt, b.in, font, p, r)) return false;
  }
  return fail(r, at_line(b.in, b.lines.size()) + ": the file ends without ENDFONT");
}

// The rows of the cell to read: all of it, or of a cell taller than the font model holds (with
// --rows 8) the 8 rows with the most ink, or those from --cut.
bool rows_to_read(bdf_reader& b, size_t start, const bdf_font& f, const options& opt, cell_rows& rows, report& r) {
  const cell_corner cell = cell_of(f);
  rows = whole_cell(f);
  if (cell.height <= max_glyph_height) return true;
  std::vector<long> ink(static_cast<size_t>(cell.height), 0);
  font_data counted;
  report counting;
  if (!read_glyphs(b, start, f, opt, {0, glyph_rows, &ink}, counted, counting)) return fail(r, counting.error);
  rows = {0, glyph_rows, nullptr};
  return choose_cut(ink, cell.height, cell_text(cell), opt, where(b.in), rows.cut, r);
}

}  // namespace

bool read_bdf(const input& in, const options& opt, font_data& font, report& r) {
  bdf_reader b{in, text_lines(in.bytes)};
  bdf_font f;
  cell_rows rows;
  if (!read_font_header(b, f, r) || !cell_fits(f, in, opt, r)) return false;
  const size_t start = b.at;
  if (!rows_to_read(b, start, f, opt, rows, r)) return false;
  font.width = static_cast<int>(cell_of(f).width), font.height = static_cast<int>(rows.count);
  font.properties = f.properties;
  return read_glyphs(b, start, f, opt, rows, font, r);
}

}  // namespace glyph13
