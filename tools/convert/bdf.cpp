// BDF 2.1, the X11 bitmap font format: pure ASCII, one STARTCHAR block per glyph, bitmap rows
// in hexadecimal with the leftmost pixel in the high bit. A glyph's ENCODING is its Unicode
// character (code page 437, or the font's own Unicode table), or with --codepage none the code itself.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "convert.h"

namespace {

// ---- Writing ----

std::string hex_row(uint8_t row) {
  // In memory bit 0 is the leftmost pixel, in BDF the high bit is, so the row is mirrored: 0x01
  // becomes "80". The buffer holds the two digits and the terminator.
  char text[4];
  std::snprintf(text, sizeof text, "%02X", reverse_bits(row));
  return text;
}

// U+0041 gives "uni0041", U+1F600 gives "u1F600", and code 65 without a character gives "code65".
std::string glyph_name(int code, std::optional<char32_t> u) {
  char name[16];
  if (!u) std::snprintf(name, sizeof name, "code%d", code);
  else std::snprintf(name, sizeof name, *u > 0xFFFF ? "u%05X" : "uni%04X", static_cast<unsigned>(*u));
  return name;
}

// code selects the pixels in the font, encoding is the number the file shows; several entries may
// share one code.
struct bdf_glyph {
  int code;
  long encoding;  // -1: no Unicode character
  std::string name;
};

// One BDF glyph per Unicode character of each code (a code of several characters is written once
// for each), or one per code without a table.
std::vector<bdf_glyph> bdf_glyphs(const font_data& font, const std::string& out, report& r) {
  std::vector<bdf_glyph> glyphs;
  // Shared by all codes, so the lowest code that has a character keeps it and later claims are
  // only counted.
  std::map<char32_t, int> taken;
  long sequences = 0, unencoded = 0, repeated = 0;
  for (int code = 0; code < code_count; ++code) {
    if (!font.has_unicode) {
      glyphs.push_back({code, code, glyph_name(code, std::nullopt)});
      continue;
    }
    bool written = false;
    for (const unicode_text& text : font.unicode[code]) {
      // A sequence does not count as written: a code that has nothing else falls through to the
      // unencoded case below.
      if (text.size() > 1) {
        ++sequences;
      } else if (!taken.emplace(text[0], code).second) {
        ++repeated;
      } else {
        glyphs.push_back({code, static_cast<long>(text[0]), glyph_name(code, text[0])});
        written = true;
      }
    }
    // This keeps the pixels of every code in the file, even when all its characters were sequences
    // or already taken.
    if (!written) {
      glyphs.push_back({code, -1, glyph_name(code, std::nullopt)});
      ++unencoded;
    }
  }
  if (sequences > 0) note(r, out + ": BDF holds no character sequences: " + std::to_string(sequences) + " are dropped");
  if (repeated > 0) note(r, out + ": " + std::to_string(repeated) + " characters given to two codes are written for the first only");
  if (unencoded > 0) note(r, out + ": " + std::to_string(unencoded) + " codes stand for no character and are written unencoded");
  return glyphs;
}

// chars must be the number of STARTCHAR blocks that follow, so the caller needs its glyph list
// before the header.
std::string bdf_header(const std::string& name, bool unicode, size_t chars) {
  const std::string registry = unicode ? "ISO10646" : "FontSpecific";
  const std::string encoding = unicode ? "1" : "0";
  std::ostringstream out;
  // The properties repeat the fields of the FONT line and must change with them, and the 15 is the
  // number of property lines. Ascent 7 and descent 1 make the 8 rows of the box, whose bottom is
  // at -1; 8 points at 72 dots per inch are 8 pixels.
  out << "STARTFONT 2.1\n"
      << "COMMENT made by glyph13-convert\n"
      << "FONT -glyph13-" << name << "-Medium-R-Normal--8-80-72-72-C-80-" << registry << "-" << encoding << "\n"
      << "SIZE 8 72 72\n"
      << "FONTBOUNDINGBOX 8 8 0 -1\n"
      << "STARTPROPERTIES 15\n"
      << "FOUNDRY \"glyph13\"\n"
      << "FAMILY_NAME \"" << name << "\"\n"
      << "WEIGHT_NAME \"Medium\"\n"
      << "SLANT \"R\"\n"
      << "SETWIDTH_NAME \"Normal\"\n"
      << "PIXEL_SIZE 8\n"
      << "POINT_SIZE 80\n"
      << "RESOLUTION_X 72\n"
      << "RESOLUTION_Y 72\n"
      << "SPACING \"C\"\n"
      << "AVERAGE_WIDTH 80\n"
      << "CHARSET_REGISTRY \"" << registry << "\"\n"
      << "CHARSET_ENCODING \"" << encoding << "\"\n"
      << "FONT_ASCENT 7\n"
      << "FONT_DESCENT 1\n"
      << "ENDPROPERTIES\n"
      << "CHARS " << chars << "\n";
  return out.str();
}

// A name fit for the XLFD and the BDF properties: ASCII letters, digits, spaces and a few signs.
std::string ascii_name(const std::string& name) {
  std::string clean;
  for (char c : name) {
    // A hyphen would add a field to the XLFD and a quote would end a property's string. The test
    // is per byte, so a two-byte UTF-8 letter becomes two underscores.
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_';
    clean += fits ? c : '_';
  }
  return clean.empty() ? std::string("glyph13") : clean;
}

// ---- Reading ----

struct bdf_font {
  // Also the BBX of a glyph that gives none of its own. x and y are the lower left corner,
  // measured from the origin on the baseline.
  long box_x = 0, box_y = 0, box_w = 0, box_h = 0;  // FONTBOUNDINGBOX
  std::optional<long> ascent;                       // FONT_ASCENT
  std::string registry;                             // CHARSET_REGISTRY, or the XLFD's
  long chars = -1;                                  // CHARS
  bool unicode = true;                              // ENCODING is Unicode
};

// All the read functions move the one position. read_font_header stops on the first STARTCHAR or
// ENDFONT without consuming it; read_properties and read_char stop on their closing line, which
// the caller's loop then steps over. The input is held by reference and must outlive the reader.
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

// Reads the count words after the keyword w[0]. Each must be a whole decimal number, so "8x"
// fails; further words are ignored. After a failure out may hold the numbers before the bad one.
bool numbers(const std::vector<std::string>& w, size_t count, std::vector<long>& out) {
  if (w.size() < count + 1) return false;
  out.clear();
  for (size_t i = 1; i <= count; ++i) {
    char* end;
    const long v = std::strtol(w[i].c_str(), &end, 10);
    if (end == w[i].c_str() || *end != '\0') return false;
    out.push_back(v);
  }
  return true;
}

// Only a pair of quotes around the whole value is removed; a single one stays.
std::string unquoted(const std::string& line, const std::string& key) {
  std::string value = trim(line.substr(key.size()));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// The registry field of an XLFD name: -foundry-family-...-registry-encoding.
std::string xlfd_registry(const std::string& name) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : name + "-") {
    if (c == '-') fields.push_back(field), field.clear();
    else field += c;
  }
  return fields.size() == 16 ? fields[14] : std::string();
}

std::string upper(std::string s) {
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Starts on the STARTPROPERTIES line itself, which matches no case. Unknown properties are passed
// over, and a FONT_ASCENT that is not a number leaves ascent unset, so cell_of uses the top of the
// box.
bool read_properties(bdf_reader& b, bdf_font& f, report& r) {
  for (; b.at < b.lines.size(); ++b.at) {
    const std::string& line = b.lines[b.at];
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    if (w[0] == "ENDPROPERTIES") return true;
    std::vector<long> v;
    if (w[0] == "FONT_ASCENT" && numbers(w, 1, v)) f.ascent = v[0];
    if (w[0] == "CHARSET_REGISTRY") f.registry = unquoted(line, "CHARSET_REGISTRY");
  }
  // at is now the number of lines, which is the 1-based number of the last one, so no 1 is added.
  return fail(r, at_line(b.in, b.at) + ": the file ends inside STARTPROPERTIES");
}

bool read_font_header(bdf_reader& b, bdf_font& f, report& r) {
  while (b.at < b.lines.size() && words(b.lines[b.at]).empty()) ++b.at;
  // rfind with position 0 tests only the start of the line, so any 2.x version passes.
  if (b.at == b.lines.size() || b.lines[b.at].rfind("STARTFONT 2.", 0) != 0) {
    return fail(r, at_line(b.in, b.at + 1) + ": not a BDF 2 font (no STARTFONT 2.x line)");
  }
  std::string xlfd;
  for (++b.at; b.at < b.lines.size(); ++b.at) {
    const std::vector<std::string> w = words(b.lines[b.at]);
    if (w.empty() || w[0] == "COMMENT") continue;
    std::vector<long> v;
    // The glyph loop of the caller needs this line, so it is left unread. Running out of lines is
    // no error here: the callers report the missing ENDFONT.
    if (w[0] == "STARTCHAR" || w[0] == "ENDFONT") break;
    if (w[0] == "FONT") xlfd = trim(b.lines[b.at].substr(4));
    if (w[0] == "FONTBOUNDINGBOX") {
      if (!numbers(w, 4, v)) return fail(r, at_line(b.in, b.at + 1) + ": FONTBOUNDINGBOX needs four numbers");
      f.box_w = v[0], f.box_h = v[1], f.box_x = v[2], f.box_y = v[3];
    }
    if (w[0] == "STARTPROPERTIES" && !read_properties(b, f, r)) return false;
    if (w[0] == "CHARS") {
      if (!numbers(w, 1, v) || v[0] < 0) return fail(r, at_line(b.in, b.at + 1) + ": CHARS needs a count");
      f.chars = v[0];
    }
  }
  if (f.registry.empty()) f.registry = xlfd_registry(xlfd);
  const std::string reg = upper(f.registry);
  // Compared in capitals, so "iso10646" counts too. A font with no known registry is taken as
  // Unicode.
  f.unicode = reg.empty() || reg == "ISO10646";
  return true;
}

// The BBX fields have no initial values; read_char fills them from the font's box before anything
// reads them.
struct bdf_char {
  std::string name;
  size_t line;  // 1-based line of STARTCHAR
  long encoding = -1;
  long w, h, x, y;  // BBX
  glyph cell{};
};

// The 8x8 cell of the font, from the glyphs' origin: its left column and its top row.
struct cell_corner {
  long left, top;
};

// top counts up from the baseline. With box 8 8 0 -1 and no FONT_ASCENT it is -1 + 8 = 7, so the
// cell covers the seven rows above the baseline and one below.
cell_corner cell_of(const bdf_font& f) { return {f.box_x, f.ascent.value_or(f.box_y + f.box_h)}; }

// This must pass before any row is read: read_bitmap_row uses the same offsets as an array index
// and a shift, without checks of its own.
bool bbx_fits(const bdf_char& c, const bdf_font& f, const input& in, report& r) {
  const std::string who = at_line(in, c.line) + ": glyph '" + c.name + "'";
  if (c.w > cell_rows || c.h > cell_rows) {
    return fail(r, who + " is " + std::to_string(c.w) + "x" + std::to_string(c.h) + " pixels; glyph13 holds 8x8");
  }
  const cell_corner cell = cell_of(f);
  // BDF measures upwards and the cell's rows count downwards. With top 7 and left 0, BBX 6 6 1 -1
  // gives first_row 7 - 5 = 2 and left 1, so it fills rows 2-7 and columns 1-6.
  const long left = c.x - cell.left, first_row = cell.top - (c.y + c.h);
  if (c.w < 0 || c.h < 0 || left < 0 || left + c.w > cell_rows || first_row < 0 || first_row + c.h > cell_rows) {
    return fail(r, who + " reaches outside the 8x8 cell of the font");
  }
  return true;
}

bool read_bitmap_row(const std::string& text, const bdf_char& c, long row, const bdf_font& f, glyph& cell) {
  // Rows are padded to whole bytes: 5 pixels take 2 digits, and a width of 0 takes none. Longer
  // rows are accepted if their digits are even in number, and the excess is ignored.
  const size_t digits = static_cast<size_t>((c.w + 7) / 8 * 2);
  if (text.size() < digits || text.size() % 2 != 0 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return false;
  }
  const unsigned long bits = digits == 0 ? 0 : std::strtoul(text.substr(0, digits).c_str(), nullptr, 16);
  const cell_corner corner = cell_of(f);
  const long cell_row = corner.top - (c.y + c.h) + row, left = c.x - corner.left;
  for (long j = 0; j < c.w; ++j) {
    // Takes the pixels from the high bit down and sets them from bit 0 up. "A0" with width 5 and
    // left 0 sets bits 0 and 2, that is 0x05; padding bits past the width are never looked at.
    if (bits >> (digits * 4 - 1 - j) & 1) cell[cell_row] |= static_cast<uint8_t>(1 << (left + j));
  }
  return true;
}

bool read_bitmap(bdf_reader& b, bdf_char& c, const bdf_font& f, report& r) {
  for (long row = 0; row < c.h; ++row) {
    // Stepping before reading skips the BITMAP line on the first turn and leaves the position on
    // the last row, as read_char's loop expects.
    ++b.at;
    if (b.at >= b.lines.size()) return fail(r, at_line(b.in, b.at) + ": the file ends inside the bitmap of '" + c.name + "'");
    if (!read_bitmap_row(trim(b.lines[b.at]), c, row, f, c.cell)) {
      return fail(r, at_line(b.in, b.at + 1) + ": '" + trim(b.lines[b.at]) + "' is not a bitmap row of " +
                         std::to_string(c.w) + " pixels in hexadecimal");
    }
  }
  return true;
}

bool read_char(bdf_reader& b, const bdf_font& f, bdf_char& c, report& r) {
  c.line = b.at + 1;
  // 9 is the length of "STARTCHAR".
  c.name = trim(b.lines[b.at].substr(9));
  c.w = f.box_w, c.h = f.box_h, c.x = f.box_x, c.y = f.box_y;
  bool bitmap = false;
  for (++b.at; b.at < b.lines.size(); ++b.at) {
    const std::vector<std::string> w = words(b.lines[b.at]);
    if (w.empty()) continue;
    std::vector<long> v;
    const std::string here = at_line(b.in, b.at + 1);
    // ENDCHAR succeeds only after a BITMAP, even for a glyph without ink.
    if (w[0] == "ENDCHAR") return bitmap || fail(r, here + ": glyph '" + c.name + "' has no BITMAP");
    if (w[0] == "ENCODING") {
      if (!numbers(w, 1, v)) return fail(r, here + ": ENCODING needs a number");
      c.encoding = v[0];
    } else if (w[0] == "BBX") {
      if (!numbers(w, 4, v)) return fail(r, here + ": BBX needs four numbers");
      c.w = v[0], c.h = v[1], c.x = v[2], c.y = v[3];
    } else if (w[0] == "BITMAP") {
      // The rows are placed as they are read, so the box must be known by now; a BBX after BITMAP
      // would not move them.
      if (!bbx_fits(c, f, b.in, r) || !read_bitmap(b, c, f, r)) return false;
      bitmap = true;
    } else if (w[0] == "STARTCHAR" || w[0] == "ENDFONT") {
      // Without this stop, a glyph lacking ENDCHAR would swallow the next one.
      return fail(r, here + ": glyph '" + c.name + "' has no ENDCHAR");
    }
  }
  return fail(r, at_line(b.in, b.at) + ": the file ends inside glyph '" + c.name + "'");
}

// Where a glyph goes: its code under the code page, or nothing.
std::optional<int> bdf_code(long encoding, const bdf_font& f, const options& opt) {
  if (encoding < 0) return std::nullopt;
  // A table chosen in the options overrides what the font says of itself: cp437 reads ENCODING as
  // Unicode, any other choice as the code itself.
  const bool unicode = opt.table == codepage::unset ? f.unicode : opt.table == codepage::cp437;
  if (!unicode) return encoding < code_count ? std::optional<int>(encoding) : std::nullopt;
  return cp437_code(static_cast<char32_t>(encoding));
}

struct placed {
  // Holds the 1-based line of the STARTCHAR that took each code, which leaves 0 free as the mark
  // for none and lets the error name both glyphs.
  std::array<size_t, code_count> line{};  // 0: no glyph yet
  long dropped = 0, count = 0;
};

bool place_char(const bdf_char& c, const bdf_font& f, const options& opt, const input& in, font_data& font,
                placed& p, report& r) {
  // Counted before the code is looked up, so dropped glyphs are included and the total can be
  // compared with CHARS.
  ++p.count;
  const std::optional<int> code = bdf_code(c.encoding, f, opt);
  if (!code) {
    ++p.dropped;
    return true;
  }
  // A glyph without a place is only dropped, but two glyphs for one code end the reading, since
  // either choice would lose the other.
  if (p.line[*code] != 0) {
    return fail(r, at_line(in, c.line) + ": glyph '" + c.name + "' takes code " + code_text(*code) +
                       ", which the glyph at line " + std::to_string(p.line[*code]) + " has");
  }
  p.line[*code] = c.line;
  font.glyphs[*code] = c.cell;
  return true;
}

void note_placement(const input& in, const bdf_font& f, const placed& p, report& r) {
  if (p.dropped > 0) {
    note(r, where(in) + ": " + std::to_string(p.dropped) + " glyphs have no place among the 256 codes" +
                (f.unicode ? " of code page 437" : "") + " and are dropped");
  }
  long empty = 0;
  for (size_t line : p.line) empty += line == 0;
  if (empty > 0) note(r, where(in) + ": " + std::to_string(empty) + " codes have no glyph and are empty");
  // chars is -1 when the file has no CHARS line; a wrong count gives a note, not a failure.
  if (f.chars >= 0 && f.chars != p.count) {
    note(r, where(in) + ": CHARS says " + std::to_string(f.chars) + " glyphs, the file has " + std::to_string(p.count));
  }
}

// ---- Rewriting ----

// A glyph block of the file with g in the whole cell: its lines up to BITMAP but the BBX, then the
// cell's BBX and g's rows.
std::string cell_block(const std::vector<std::string>& lines, size_t first, const glyph& g, const bdf_font& f) {
  std::string block;
  for (size_t i = first; i < lines.size(); ++i) {
    const std::vector<std::string> w = words(lines[i]);
    if (!w.empty() && w[0] == "BITMAP") break;
    // The old BBX may be smaller than the cell and so unable to hold the new pixels; it is
    // replaced by the full cell, for example top 7 giving a bottom of 7 - 8 = -1.
    if (w.empty() || w[0] != "BBX") block += lines[i] + "\n";
  }
  const cell_corner cell = cell_of(f);
  block += "BBX 8 8 " + std::to_string(cell.left) + " " + std::to_string(cell.top - cell_rows) + "\nBITMAP\n";
  for (uint8_t row : g) block += hex_row(row) + "\n";
  return block + "ENDCHAR\n";
}

// A new block for a code the file had no glyph for; our own name for it tells the code.
std::string new_block(int code, const glyph& g, const bdf_font& f) {
  const std::vector<std::string> lines = {"STARTCHAR code" + std::to_string(code), "ENCODING -1", "SWIDTH 1000 0",
                                          "DWIDTH 8 0"};
  return cell_block(lines, 0, g, f);
}

}  // namespace

// Writes the file again with as little change as possible: the header, the lines between glyphs
// and the blocks whose pixels are unchanged are copied, and only edited or added glyphs are made
// anew. out is left alone until the last check has passed, so a failure does not disturb it.
bool rewrite_bdf(const input& in, const options& opt, const font_data& font, std::string& out, report& r) {
  bdf_reader b{in, text_lines(in.bytes)};
  bdf_font f;
  if (!read_font_header(b, f, r)) return false;
  const size_t header_end = b.at;
  // The glyph part is built before the header is copied, because CHARS stands in the header and
  // needs the final count.
  std::string glyphs;
  std::array<bool, code_count> present{};
  long count = 0;
  for (; b.at < b.lines.size() && words(b.lines[b.at]) != std::vector<std::string>{"ENDFONT"}; ++b.at) {
    const std::vector<std::string> w = words(b.lines[b.at]);
    if (w.empty() || w[0] != "STARTCHAR") {
      glyphs += b.lines[b.at] + "\n";
      continue;
    }
    const size_t first = b.at;
    bdf_char c;
    if (!read_char(b, f, c, r)) return false;
    ++count;
    const std::optional<int> code = bdf_code(c.encoding, f, opt);
    if (code) present[*code] = true;
    // Pixels are compared, not text, so an untouched glyph keeps its own BBX and spelling. A glyph
    // with no code has nothing to be replaced by and is copied too.
    if (code && font.glyphs[*code] != c.cell) {
      glyphs += cell_block(b.lines, first, font.glyphs[*code], f);
    } else {
      for (size_t i = first; i <= b.at; ++i) glyphs += b.lines[i] + "\n";
    }
  }
  if (b.at == b.lines.size()) return fail(r, at_line(in, b.lines.size()) + ": the file ends without ENDFONT");
  for (int code = 0; code < code_count; ++code) {
    // A blank glyph for a code the file lacks needs no block, since a missing code already reads
    // as empty. New blocks land after everything else and before ENDFONT.
    if (present[code] || is_blank(font.glyphs[code])) continue;
    glyphs += new_block(code, font.glyphs[code], f);
    ++count;
  }
  out.clear();
  for (size_t i = 0; i < header_end; ++i) {
    const std::vector<std::string> w = words(b.lines[i]);
    out += (!w.empty() && w[0] == "CHARS" ? "CHARS " + std::to_string(count) : b.lines[i]) + "\n";
  }
  out += glyphs;
  // From ENDFONT on, whatever follows is kept as well.
  for (size_t i = b.at; i < b.lines.size(); ++i) out += b.lines[i] + "\n";
  return true;
}

bool write_bdf(const font_data& font, const options& opt, std::string& out, report& r) {
  const std::string target = opt.output == "-" ? "standard output" : opt.output;
  // What BDF cannot hold is reported here as notes, so this function does not fail. "-" is
  // replaced above only for the wording of those notes.
  const std::vector<bdf_glyph> glyphs = bdf_glyphs(font, target, r);
  out = bdf_header(ascii_name(opt.name), font.has_unicode, glyphs.size());
  for (const bdf_glyph& g : glyphs) {
    // An SWIDTH of 1000 is the full point size, which at 8 points and 72 dots per inch is the 8
    // pixels of DWIDTH.
    out += "STARTCHAR " + g.name + "\nENCODING " + std::to_string(g.encoding) +
           "\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 8 0 -1\nBITMAP\n";
    // A code with two characters comes by twice, and its rows are written in both blocks.
    for (uint8_t row : font.glyphs[g.code]) out += hex_row(row) + "\n";
    out += "ENDCHAR\n";
  }
  out += "ENDFONT\n";
  return true;
}

// Glyphs go into font as they are read, so after a failure it may be partly filled and should not
// be used.
bool read_bdf(const input& in, const options& opt, font_data& font, report& r) {
  bdf_reader b{in, text_lines(in.bytes)};
  bdf_font f;
  if (!read_font_header(b, f, r)) return false;
  placed p;
  for (; b.at < b.lines.size(); ++b.at) {
    const std::vector<std::string> w = words(b.lines[b.at]);
    if (w.empty() || w[0] == "COMMENT") continue;
    if (w[0] == "ENDFONT") {
      // The notes need the totals of all glyphs, so they wait for ENDFONT; lines after it are not
      // read.
      note_placement(in, f, p, r);
      return true;
    }
    // Stricter than rewrite_bdf, which copies other lines between glyphs: here only blank lines
    // and comments may stand there.
    if (w[0] != "STARTCHAR") return fail(r, at_line(in, b.at + 1) + ": expected STARTCHAR or ENDFONT");
    bdf_char c;
    if (!read_char(b, f, c, r) || !place_char(c, f, opt, in, font, p, r)) return false;
  }
  return fail(r, at_line(in, b.lines.size()) + ": the file ends without ENDFONT");
}
