// SPDX-License-Identifier: MIT
// Fonts for the libraries that draw text on small displays, as the source files they compile or
// import unchanged: u8g2's u8x8 tile fonts, Adafruit GFX's GFXfont and its classic glcdfont, and
// MicroPython modules in the layout font_to_py writes. Each names its glyphs' size, its layout and
// its first code in a comment at its top.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "convert.h"

namespace glyph13 {

namespace {

// Goes into the comment at the top of what each of the four writers puts out.
constexpr char made_by[] = "made by glyph13-convert";

// Both ends are included, so the number of glyphs is last - first + 1, the form the writers use
// for sizes and text.
struct code_range {
  long first = 0, last = 0;  // the codes written, first to last
};

// The codes to write: --first and --count, else every glyph of the font; at most last_code.
bool range_of(const font_data& font, const options& opt, long last_code, code_range& range, report& r) {
  // Without --count the range runs to the font's last glyph: for a font of 128 glyphs, --first 32
  // gives a count of 96 and a last code of 127.
  range.first = opt.first.value_or(0);
  const long count = opt.count.value_or(glyph_total(font) - range.first);
  range.last = range.first + count - 1;
  // Without --count, a first code at or past the end of the font gives a count of 0 or less and
  // stops here. With --count it passes, and glyph_of fills the codes the font lacks with blanks.
  if (count < 1) return fail(r, out_name(opt) + ": no glyphs from code " + std::to_string(range.first));
  // The limit belongs to the format: each writer passes the highest code its header or functions
  // can state, 255 for u8x8, 0xFFFF for GFXfont and 0x10FFFF for MicroPython.
  if (range.last > last_code) {
    return fail(r, out_name(opt) + ": codes up to " + std::to_string(range.last) + "; the format holds codes up to " +
                       std::to_string(last_code) + " (--first and --count choose fewer)");
  }
  return true;
}

// The glyph of a code, blank where the font holds none.
glyph glyph_of(const font_data& font, long code) { return code < glyph_total(font) ? font.glyphs[code] : glyph{}; }

std::string hex_byte(uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

// Bytes as C initializer lines, sixteen a line, each line indented and ending in a comma.
std::string c_bytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The indent falls on bytes 0, 16, 32 and so on, and the newline after bytes 15, 31 and the
    // very last. 20 bytes make a line of sixteen and a line of four, and no bytes give empty text
    // with no newline.
    text += (i % 16 == 0 ? "    " : " ") + hex_byte(bytes[i]) + ",";
    if (i % 16 == 15 || i + 1 == bytes.size()) text += "\n";
  }
  return text;
}

// The glyph drawn in '#' and '.' as comment lines, under its code.
std::string drawn(const glyph& g, long code, int width, int height, const char* mark) {
  // The mark is the comment sign of the language written, so the picture can stand among the
  // initializers without changing the data.
  std::string text = std::string("    ") + mark + " " + code_text(static_cast<int>(code)) + "\n";
  for (int row = 0; row < height; ++row) text += std::string("    ") + mark + "   " + glyph_row_text(g, row, width, '#', '.') + "\n";
  return text;
}

// The wording is read back: read_gfx finds the cell's width through our_number, as the number
// after the first " of " in this phrase. Changing the words or their order loses that width for
// proportional fonts, whose boxes alone may not show it.
std::string sized(const font_data& font, const code_range& range) {
  return count_of(range.last - range.first + 1, "glyph") + " of " + size_text(font) + " pixels from code " +
         std::to_string(range.first);
}

// ---- u8x8 ----

// The 8 column bytes of the tile across, down of a glyph; bit 0 of each is the tile's top pixel.
void tile_bytes(const glyph& g, int across, int down, std::vector<uint8_t>& out) {
  // Tile and pixel positions combine as tile * 8 + offset: in the tile across 1, down 0, column 2
  // is the glyph's column 10. The bytes are appended, so the order of the calls is the order of
  // the tiles in the font.
  for (int column = 0; column < 8; ++column) {
    uint8_t b = 0;
    for (int bit = 0; bit < 8; ++bit) b |= static_cast<uint8_t>(pixel(g, down * 8 + bit, across * 8 + column) << bit);
    out.push_back(b);
  }
}

// Draws the tile across, down of a glyph from its 8 column bytes: the inverse of tile_bytes.
void draw_tile(const uint8_t* bytes, int across, int down, glyph& g) {
  // Pixels are only ever set, not cleared, so the glyph must start out blank. Pixel column c is
  // bit c of a glyph_row, the leftmost pixel being the lowest bit.
  for (int column = 0; column < 8; ++column) {
    for (int bit = 0; bit < 8; ++bit) {
      if (bytes[column] >> bit & 1) g[down * 8 + bit] |= static_cast<glyph_row>(1u << (across * 8 + column));
    }
  }
}

// ---- GFXfont ----

struct ink_box {
  int left = 0, top = 0, width = 0, height = 0;  // 0 x 0 for a blank glyph
};

// Finds the smallest box that holds every set pixel. Ink in columns 1 to 3 and rows 0 to 6 gives
// left 1, top 0, width 3, height 7.
ink_box ink_of(const glyph& g, int width, int height) {
  // The edges start outside the cell on the wrong sides, so the first set pixel replaces all four;
  // right stays -1 only when no pixel is set.
  int left = width, right = -1, top = height, bottom = -1;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      if (!pixel(g, row, column)) continue;
      left = std::min(left, column), right = std::max(right, column);
      top = std::min(top, row), bottom = std::max(bottom, row);
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

// The pixels of the box of a glyph, row after row, packed most significant bit first, the last
// byte filled out with 0s.
void packed_bits(const glyph& g, const ink_box& box, std::vector<uint8_t>& out) {
  // The count runs on across rows: a row does not start on a new byte, only a glyph does. A box of
  // 3x7 is 21 bits and takes 3 bytes, the last 3 bits being 0; an empty box adds no byte at all.
  int bit = 0;
  for (int row = box.top; row < box.top + box.height; ++row) {
    for (int column = box.left; column < box.left + box.width; ++column, ++bit) {
      if (bit % 8 == 0) out.push_back(0);
      if (pixel(g, row, column)) out.back() |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
  }
}

// The cell row the baseline runs under: --baseline, else the font's own ascent, else the bottom row.
long baseline_row(const font_data& font, const options& opt) {
  // A --baseline below the cell is drawn up to the bottom row, since rows count from 0 to height -
  // 1.
  if (opt.baseline) return std::min<long>(*opt.baseline, font.height - 1);
  for (const font_property& p : font.properties) {
    if (p.name != "FONT_ASCENT" && p.name != "ascent") continue;
    // An ascent is a number of rows, the result a row index, hence the 1 taken off: an ascent of 7
    // puts the baseline under row 6. A value that is no number or lies outside 1 to the cell's
    // height is passed over, and the next property is tried.
    if (const std::optional<long> a = parse_number(p.value, false); a && *a >= 1 && *a <= font.height) return *a - 1;
  }
  return font.height - 1;
}

// A GFXglyph: where its bits start, its box, its advance and the box's place from the cursor.
struct gfx_glyph {
  // The order is that of the six numbers of a table entry, which read_gfx puts in by position. y
  // counts from the baseline down, so a box that starts above it has a negative y. The fields are
  // long so that sums and comparisons need no casts.
  long offset, width, height, advance, x, y;
};

// The number our own comment gives after mark (or after the first " of " past it), 0 to below; none if it gives none.
std::optional<long> our_number(const input& in, const std::string& mark, bool after_of, long below) {
  const std::string text(in.bytes.begin(), in.bytes.end());
  // The first place the mark stands in the whole text counts, whether or not it is in a comment.
  size_t at = text.find(mark);
  if (at == std::string::npos) return std::nullopt;
  at += mark.size();
  if (after_of) at = text.find(" of ", at);
  long n = -1;
  // The test for npos must come first, as it keeps sscanf from starting past the text. The range
  // is 0 up to but not including below, so a caller wanting 16 to be allowed passes 17.
  if (at == std::string::npos || std::sscanf(text.c_str() + at, after_of ? " of %ld" : "%ld", &n) != 1 || n < 0 || n >= below) {
    return std::nullopt;
  }
  return n;
}

// The cell's rows above the baseline: what our own comment names, else the tallest reach above it.
long gfx_ascent(const input& in, const std::vector<gfx_glyph>& glyphs) {
  // The comment gives a row index and the ascent is a number of rows: "cell row 6" means 7 rows
  // above the baseline. This keeps blank rows at the top of the cell, which the boxes alone cannot
  // show.
  if (const std::optional<long> row = our_number(in, "the baseline runs under cell row ", false, max_glyph_height)) return *row + 1;
  // With no such comment the highest box touches the top of the cell: with y values of -7 and -5
  // the ascent is 7, and the boxes start at rows 0 and 2. Boxes that all start below the baseline
  // leave it 0.
  long ascent = 0;
  for (const gfx_glyph& g : glyphs) ascent = std::max(ascent, -g.y);
  return ascent;
}

// Draws a glyph's box from its bits, row after row, most significant bit first, at its place in the cell.
void draw_gfx_glyph(const std::vector<long>& bits, const gfx_glyph& g, long ascent, glyph& out) {
  // k counts the box's pixels in the order packed_bits wrote them: in a box 3 wide, pixel 10 is
  // bit 2 of byte 1, at row 3, column 1 of the box. An empty box never enters the loop, so there
  // is no division by a width of 0. Nothing is bounds-checked here; read_gfx must have checked the
  // box and its bits first.
  for (long k = 0; k < g.width * g.height; ++k) {
    if (bits[g.offset + k / 8] & (0x80 >> (k % 8))) out[ascent + g.y + k / g.width] |= static_cast<glyph_row>(1u << (g.x + k % g.width));
  }
}

// ---- MicroPython ----

// The width a glyph is drawn in: the cell's, or with proportional its ink and a column after it.
int drawn_width(const glyph& g, const font_data& font, bool proportional) {
  if (!proportional) return font.width;
  const ink_box box = ink_of(g, font.width, font.height);
  // A blank glyph, such as a space, gets half the cell but at least one column, so it still moves
  // the cursor: 3 in a cell 6 wide. Ink in columns 1 to 3 gives 5, keeping the blank column on its
  // left; ink that reaches the right edge is held to the cell's width, with no column after it.
  return box.width == 0 ? std::max(1, font.width / 2) : std::min(font.width, box.left + box.width + 1);
}

// A glyph as font_to_py stores it: its width in two bytes, low first, then each row in whole bytes,
// the most significant bit the leftmost pixel.
void mpy_glyph(const glyph& g, int width, int height, std::vector<uint8_t>& out) {
  // The length is not stored but follows from the width: 2 + ceil(width / 8) * height bytes, so 10
  // for a glyph of 6x8. get_ch and read_mpy both work it out that way.
  out.push_back(static_cast<uint8_t>(width & 0xFF));
  out.push_back(static_cast<uint8_t>(width >> 8));
  for (int row = 0; row < height; ++row) {
    for (int start = 0; start < width; start += 8) {
      uint8_t b = 0;
      // The test on width ends the last byte of a row early and leaves its low bits 0: at width 6,
      // bits 1 and 0 stay clear.
      for (int bit = 0; bit < 8 && start + bit < width; ++bit) b |= static_cast<uint8_t>(pixel(g, row, start + bit) << (7 - bit));
      out.push_back(b);
    }
  }
}

// Bytes as a Python bytes literal over lines of sixteen, joined by backslashes.
std::string python_bytes(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Every byte is written as an \x escape, so quotes, backslashes and control bytes need no case
  // of their own.
  for (size_t i = 0; i < bytes.size(); i += 16) {
    text += "b'";
    for (size_t k = i; k < std::min(bytes.size(), i + 16); ++k) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", bytes[k]);
      text += hex;
    }
    // Each line but the last ends in a backslash, which makes Python join the literals into one
    // value; python_declarations follows the same backslashes to find where the value ends.
    text += i + 16 < bytes.size() ? "'\\\n" : "'\n";
  }
  return text.empty() ? "b''\n" : text;
}

// The return must stand on the line right after the def, where python_declarations looks for it.
std::string python_value(const char* name, const std::string& value) {
  return std::string("def ") + name + "():\n    return " + value + "\n\n";
}


// ---- Reading a MicroPython module ----

// What a font_to_py module declares: each function's returned value ("def NAME():" then
// "return VALUE") and each bytes variable ("NAME =\" then b'...' literals, one a line, joined by
// backslashes), with the line each starts on.
struct python_module {
  // Values are kept as source text, so callers compare with "True" or parse the number themselves.
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> bytes;
  std::string bad;  // the first bytes literal that could not be read, as "line N: why"
};

// A Python bytes literal's escape at s[at] (after the backslash) as its byte; at moved past it.
std::optional<uint8_t> python_escape(const std::string& s, size_t& at) {
  static constexpr std::pair<char, uint8_t> simple[] = {{'\\', '\\'}, {'\'', '\''}, {'"', '"'}, {'n', '\n'},
                                                        {'r', '\r'}, {'t', '\t'}, {'a', '\a'}, {'b', '\b'},
                                                        {'f', '\f'}, {'v', '\v'}};
  // At the end of the text the character is taken as NUL, which matches no case below and so ends
  // in a failure rather than a read past the end.
  const char c = at < s.size() ? s[at] : '\0';
  for (const auto& [letter, byte] : simple) {
    if (c == letter) return ++at, byte;
  }
  // Counts the digits of the base that stand at the position, at most the number asked for,
  // without moving past them. Since only counted digits reach stoi, it cannot throw for want of a
  // number.
  const auto digits = [&](size_t most, int base) {
    size_t n = 0;
    while (n < most && at + n < s.size() && std::isxdigit(static_cast<unsigned char>(s[at + n])) &&
           (base == 16 || (s[at + n] >= '0' && s[at + n] <= '7'))) {
      ++n;
    }
    return n;
  };
  // Exactly two hex digits are needed: \x4 followed by a quote fails. The position moves past the
  // x before the digits are counted, and past the digits before substr reads them back.
  if (c == 'x' && (++at, digits(2, 16) == 2)) return at += 2, static_cast<uint8_t>(std::stoi(s.substr(at - 2, 2), nullptr, 16));
  // Octal takes one to three digits: \0 is byte 0 and \377 is 255. \400 would be 256, which is no
  // byte, and falls through to the failure.
  if (const size_t n = c >= '0' && c <= '7' ? digits(3, 8) : 0; n > 0) {
    const int v = std::stoi(s.substr(at, n), nullptr, 8);
    at += n;
    if (v <= 0xFF) return static_cast<uint8_t>(v);
  }
  return std::nullopt;
}

// The bytes of the b'...' (or b"...") literals of a line, one after another, into out; the reason
// when the line holds anything else (a trailing backslash joins it to the next line).
std::optional<std::string> python_literals(const std::string& line, std::vector<uint8_t>& out) {
  const std::string s = trim(line);
  size_t at = 0;
  while (at < s.size()) {
    // A backslash outside a literal is accepted only as the last character of the trimmed line,
    // where it joins the next one.
    if (s[at] == ' ' || (s[at] == '\\' && at + 1 == s.size())) {
      ++at;
      continue;
    }
    if (s[at] != 'b' || at + 1 >= s.size() || (s[at + 1] != '\'' && s[at + 1] != '"')) return "no bytes literal b'...'";
    const char quote = s[at + 1];
    // The position goes past the b and the quote, then stops at the same kind of quote, so the
    // other kind may stand inside as an ordinary byte.
    for (at += 2; at < s.size() && s[at] != quote; ) {
      if (s[at] != '\\') {
        // A tab typed as itself is refused too: only 0x20 to 0x7E may stand unescaped.
        if (static_cast<unsigned char>(s[at]) < 0x20 || static_cast<unsigned char>(s[at]) > 0x7E) return "a byte of a bytes literal that is not ASCII";
        out.push_back(static_cast<uint8_t>(s[at++]));
        continue;
      }
      const std::optional<uint8_t> b = python_escape(s, ++at);
      if (!b) return "an escape a bytes literal cannot hold";
      out.push_back(*b);
    }
    // The text ran out before the quote came; the bytes read so far stay in the output, so a
    // caller must look at the reason first.
    if (at >= s.size()) return "a bytes literal without its closing quote";
    ++at;
  }
  return std::nullopt;
}

// The values and bytes variables of a module's text; nothing of it is run.
python_module python_declarations(const input& in) {
  // One pass over the lines picks out two shapes and skips all others. A function counts only if
  // it takes no arguments, so get_ch is passed over. A variable counts only if its name starts
  // with an underscore and its line has no parenthesis, so the memoryview lines are passed over.
  python_module m;
  const std::vector<std::string> lines = text_lines(in.bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string line = trim(lines[i]);
    const size_t equals = line.find('=');
    // The text is "def " of 4 characters, the name, and "():" of 3, so a length above 7 means the
    // name is not empty and the name is the length less 7: "def height():" has 13 characters and a
    // name of 6.
    if (line.rfind("def ", 0) == 0 && line.size() > 7 && line.compare(line.size() - 3, 3, "():") == 0) {
      const std::string body = i + 1 < lines.size() ? trim(lines[i + 1]) : "";
      if (body.rfind("return ", 0) == 0) m.values.emplace_back(line.substr(4, line.size() - 7), trim(body.substr(7)));
    } else if (line.size() > 1 && line[0] == '_' && equals != std::string::npos && line.find('(') == std::string::npos) {
      std::vector<uint8_t> bytes;
      // The inner loop moves the outer index along with it, so the lines of a literal are not
      // looked at again as declarations.
      for (std::string piece = trim(line.substr(equals + 1));; piece = trim(lines[++i])) {
        // The first piece of "_font =\" is the backslash alone and holds no bytes. Once one piece
        // has failed, the later ones are still stepped over but not decoded, so bad keeps the
        // first reason.
        if (piece != "\\" && m.bad.empty()) {
          if (const std::optional<std::string> why = python_literals(piece, bytes)) m.bad = "line " + std::to_string(i + 1) + ": " + *why;
        }
        // The test against the number of lines keeps the next step inside the text when the module
        // ends on a backslash.
        if (piece.empty() || piece.back() != '\\' || i + 1 >= lines.size()) break;
      }
      m.bytes.emplace_back(trim(line.substr(0, equals)), bytes);
    }
  }
  return m;
}

// Looks a name up and returns its first declaration, or null if there is none. The pointer leads
// into the list itself, so it holds only while that list lives unchanged.
template <typename T>
const T* declared(const std::vector<std::pair<std::string, T>>& list, const std::string& name) {
  for (const auto& [n, v] : list) {
    if (n == name) return &v;
  }
  return nullptr;
}

}  // namespace

// Refuses cells that are not whole tiles and codes past 255, then writes the 4 header bytes and
// each glyph's tiles, with its picture as a comment before them. The output text is assigned only
// once all checks have passed.
bool write_u8x8(const font_data& font, const options& opt, std::string& out, report& r) {
  if (!glyphs_fit(font, format::u8x8, opt, r)) return false;
  if (font.width % 8 != 0 || font.height % 8 != 0) {
    return fail(r, out_name(opt) + ": u8x8 draws whole 8x8 tiles; the glyphs are " + size_text(font));
  }
  code_range range;
  if (!range_of(font, opt, 255, range, r)) return false;
  const int across = font.width / 8, down = font.height / 8;
  // Each value must fit one byte: range_of was given 255 as its limit for the codes.
  const std::vector<uint8_t> head = {static_cast<uint8_t>(range.first), static_cast<uint8_t>(range.last),
                                     static_cast<uint8_t>(across), static_cast<uint8_t>(down)};
  const std::string name = c_identifier(opt.name);
  std::string body;
  for (long code = range.first; code <= range.last; ++code) {
    const glyph g = glyph_of(font, code);
    std::vector<uint8_t> bytes;
    // Tiles go across first and then down, the order read_u8x8 undoes with t % across and t /
    // across.
    for (int y = 0; y < down; ++y) {
      for (int x = 0; x < across; ++x) tile_bytes(g, x, y, bytes);
    }
    body += drawn(g, code, font.width, font.height, "//") + c_bytes(bytes);
  }
  // This must equal the bytes written, as it becomes the declared array size: codes 32 to 127 of
  // one tile each take 4 + 96 * 8 = 772.
  const long size = 4 + (range.last - range.first + 1) * across * down * 8;
  out = "// " + name + ": a u8g2 u8x8 tile font, " + sized(font, range) + ", " + made_by + ".\n"
        "// Bytes 0-3: the first code, the last code, tiles across and tiles down a glyph; then each glyph's tiles,\n"
        "// left to right and top to bottom, 8 bytes a tile: byte c is the tile's pixel column c, bit 0 its top pixel.\n"
        "// Drawn with u8x8.setFont(" + name + ") after U8x8lib.h (or u8x8.h) is included.\n"
        "#include <stdint.h>\n"
        "#ifndef U8X8_FONT_SECTION\n#define U8X8_FONT_SECTION(name)\n#endif\n\n"
        "const uint8_t " + name + "[" + std::to_string(size) + "] U8X8_FONT_SECTION(\"" + name + "\") = {\n" + c_bytes(head) +
        body + "};\n";
  return true;
}

// Trusts the array only after its length matches what its own header calls for, so that every tile
// offset worked out below lies inside it.
bool read_u8x8(const input& in, const options& opt, font_data& font, report& r) {
  std::vector<uint8_t> v;
  size_t line = 0;
  if (!read_c_bytes(in, opt.name, v, line, r)) return false;
  const std::string not_ours = at_line(in, line) + ": not a u8x8 tile font: ";
  if (v.size() < 4) return fail(r, not_ours + "its 4 header bytes are missing");
  const int first = v[0], last = v[1], across = v[2], down = v[3];
  // These limits also bound the size worked out next: at most 256 glyphs of 8 tiles, 4 + 256 * 8 *
  // 8 = 16,388 bytes.
  if (first > last || across < 1 || down < 1 || across * 8 > max_glyph_width || down * 8 > max_glyph_height) {
    return fail(r, not_ours + "codes " + std::to_string(first) + " to " + std::to_string(last) + " of " +
                       std::to_string(across) + "x" + std::to_string(down) + " tiles (glyphs of at most 2x4 tiles)");
  }
  const size_t tile_count = static_cast<size_t>(across * down), size = 4 + (last - first + 1) * tile_count * 8;
  if (v.size() != size) {
    return fail(r, not_ours + "its header calls for " + std::to_string(size) + " bytes; the array has " + std::to_string(v.size()));
  }
  std::vector<glyph> glyphs(last - first + 1, glyph{});
  for (size_t k = 0; k < glyphs.size(); ++k) {
    // Tile t of glyph k starts at 4 + (k * tile_count + t) * 8. With 2 tiles across and 2 down,
    // tile 3 is the right one of the lower row.
    for (size_t t = 0; t < tile_count; ++t) draw_tile(&v[4 + (k * tile_count + t) * 8], t % across, t / across, glyphs[k]);
  }
  font.width = across * 8, font.height = down * 8;
  place_glyphs(glyphs, opt.first.value_or(first), font);  // --first moves them
  return true;
}

// Builds the bitmap twice in step: as numbers, whose running size gives each glyph's offset, and
// as text with the pictures between. The second table and the closing GFXfont then refer to the
// first by names made from the font's own.
bool write_gfx(const font_data& font, const options& opt, std::string& out, report& r) {
  if (!glyphs_fit(font, format::gfx, opt, r)) return false;
  code_range range;
  if (!range_of(font, opt, 0xFFFF, range, r)) return false;
  const long ascent = baseline_row(font, opt) + 1;
  const std::string name = c_identifier(opt.name);
  std::vector<uint8_t> bitmap;
  std::string bitmaps, glyphs;
  for (long code = range.first; code <= range.last; ++code) {
    const glyph g = glyph_of(font, code);
    // Without proportional the box is the whole cell, blanks included, so each glyph takes the
    // same number of bytes.
    const ink_box box = opt.proportional ? ink_of(g, font.width, font.height) : ink_box{0, 0, font.width, font.height};
    // The advance counts from the cell's left edge: ink at left 1, 3 wide, advances 5. Unlike
    // drawn_width it is not held to the cell's width, so ink filling a cell of 6 advances 7.
    const int advance = opt.proportional ? (box.width == 0 ? std::max(1, font.width / 2) : box.left + box.width + 1) : font.width;
    // Only the start of a glyph is stored, so the test is on the size before its bits are added: a
    // glyph may start at 65,535 and run past it.
    if (bitmap.size() > 0xFFFF) return fail(r, out_name(opt) + ": the bitmap passes 65,535 bytes, which GFXfont cannot point past");
    std::vector<uint8_t> bits;
    packed_bits(g, box, bits);
    // The y offset is taken from the baseline: with an ascent of 7, a box at row 0 gets -7 and one
    // at row 7, just under the baseline, gets 0.
    glyphs += "    {" + std::to_string(bitmap.size()) + ", " + std::to_string(box.width) + ", " + std::to_string(box.height) +
              ", " + std::to_string(advance) + ", " + std::to_string(box.left) + ", " + std::to_string(box.top - ascent) + "},  // " +
              code_text(static_cast<int>(code)) + "\n";
    bitmaps += drawn(g, code, font.width, font.height, "//") + c_bytes(bits);
    bitmap.insert(bitmap.end(), bits.begin(), bits.end());
  }
  // The words "the baseline runs under cell row" and "an Adafruit GFX font, " are marks read_gfx
  // searches for; they must stay the same in both places.
  out = "// " + name + ": an Adafruit GFX font, " + sized(font, range) + ", " + made_by + ".\n"
        "// " + (opt.proportional ? "Each glyph is its ink's box, at its place in the cell, advancing one column past it"
                                  : "Each glyph is the whole cell, advancing its width") +
        "; the baseline runs under cell row " + std::to_string(ascent - 1) + ".\n"
        "// Drawn with display.setFont(&" + name + ") after Adafruit_GFX.h is included.\n\n"
        "const uint8_t " + name + "Bitmaps[] PROGMEM = {\n" + (bitmaps.empty() ? "    0x00,\n" : bitmaps) + "};\n\n"
        "const GFXglyph " + name + "Glyphs[] PROGMEM = {\n"
        "    // bitmapOffset, width, height, xAdvance, xOffset, yOffset\n" + glyphs + "};\n\n"
        "const GFXfont " + name + " PROGMEM = {(uint8_t *)" + name + "Bitmaps, (GFXglyph *)" + name + "Glyphs, " +
        std::to_string(range.first) + ", " + std::to_string(range.last) + ", " + std::to_string(font.height) + "};\n";
  return true;
}

// Reads three declarations tied by name, NAME, NAMEGlyphs and NAMEBitmaps, and checks every box
// before any is drawn. The ascent must be known before the boxes are checked, since it turns their
// y into a row of the cell.
bool read_gfx(const input& in, const options& opt, font_data& font, report& r) {
  const std::optional<std::string> name = opt.name.empty() ? c_declared_name(in, "GFXfont") : opt.name;
  if (!name) return fail(r, where(in) + ": no GFXfont in it");
  std::vector<long> head, table, bits;
  if (!read_c_numbers(in, *name, head, r) || !read_c_numbers(in, *name + "Glyphs", table, r) ||
      !read_c_numbers(in, *name + "Bitmaps", bits, r)) {
    return false;
  }
  const std::string not_ours = where(in) + ": not a GFXfont of ours or fontconvert's: ";
  // Three numbers are expected from the struct: the first code, the last code and the line
  // advance, which serves as the cell's height.
  if (head.size() != 3 || head[0] < 0 || head[0] > head[1] || head[1] >= max_font_glyphs || head[2] < 1 || head[2] > max_glyph_height) {
    return fail(r, not_ours + *name + " is not {bitmap, glyphs, first code, last code, line advance} of codes and rows we hold");
  }
  const long first = head[0], count = head[1] - head[0] + 1, height = head[2];
  // The range takes in both signed and unsigned 16-bit values, and keeps the sums in the box
  // checks below from overflowing.
  const auto field = [](long v) { return v >= -0x8000 && v <= 0xFFFF; };  // GFXglyph's fields are 8 and 16 bits
  if (static_cast<long>(table.size()) != 6 * count || !std::all_of(table.begin(), table.end(), field)) {
    return fail(r, not_ours + *name + "Glyphs has " + std::to_string(table.size()) + " numbers; " + std::to_string(count) +
                       " glyphs of 6 fields were expected");
  }
  std::vector<gfx_glyph> boxes;
  for (long k = 0; k < count; ++k) boxes.push_back({table[6 * k], table[6 * k + 1], table[6 * k + 2], table[6 * k + 3], table[6 * k + 4], table[6 * k + 5]});
  const long ascent = gfx_ascent(in, boxes);
  // The cell is as wide as our comment says, or the widest box reaches.
  long width = std::max(1L, our_number(in, "an Adafruit GFX font, ", true, max_glyph_width + 1).value_or(1));
  for (const gfx_glyph& g : boxes) {
    // The order matters: the box is held to 16 columns and the cell's rows before its width and
    // height are multiplied, so the product stays small. The bits are rounded up to bytes, as
    // packed_bits fills them: 21 bits need 3.
    const bool fits = g.offset >= 0 && g.width >= 0 && g.height >= 0 && g.x >= 0 && g.x + g.width <= max_glyph_width &&
                      ascent + g.y >= 0 && ascent + g.y + g.height <= height && g.offset + (g.width * g.height + 7) / 8 <= static_cast<long>(bits.size());
    if (!fits) return fail(r, not_ours + "a glyph's box lies outside a cell of " + std::to_string(height) + " rows and 16 pixels, or its bits outside the bitmap");
    // An empty box draws nothing, so its x does not widen the cell.
    if (g.width > 0) width = std::max(width, g.x + g.width);
  }
  std::vector<glyph> glyphs(count, glyph{});
  for (long k = 0; k < count; ++k) draw_gfx_glyph(bits, boxes[k], ascent, glyphs[k]);
  font.width = static_cast<int>(width), font.height = static_cast<int>(height);
  place_glyphs(glyphs, opt.first.value_or(first), font);  // --first moves them
  return true;
}

// Always writes all 256 codes, blank where the font has none, as the table has no header to state
// a range; --first and --count are not consulted.
bool write_glcdfont(const font_data& font, const options& opt, std::string& out, report& r) {
  if (!glyphs_fit(font, format::glcdfont, opt, r)) return false;
  long lost = 0;
  std::string body;
  for (long code = 0; code < glyph_count; ++code) {
    const glyph g = glyph_of(font, code);
    // Column 5 is bit 5 of a row, so shifting by 5 leaves just the ink that has no place in the
    // five bytes. It counts rows, not pixels, and the count ends up in a note, not in a failure.
    for (int row = 0; row < font.height; ++row) lost += font.width > 5 && (g[row] >> 5) != 0;
    std::vector<uint8_t> columns(5, 0);
    for (int column = 0; column < 5; ++column) {
      for (int row = 0; row < 8; ++row) columns[column] |= static_cast<uint8_t>(pixel(g, row, column) << row);
    }
    body += drawn(g, code, std::min(font.width, 5), font.height, "//") + c_bytes(columns);
  }
  if (lost > 0) note(r, out_name(opt) + ": the 6th column of the cell is always blank in glcdfont; the ink of " + count_of(lost, "row") + " there is dropped");
  out = "// font: Adafruit GFX's classic built-in font (glcdfont), 256 glyphs of 5x8 pixels in 6x8 cells from code 0, " +
        std::string(made_by) + ".\n"
        "// 5 bytes a glyph, byte c its pixel column c, bit 0 the top pixel; the 6th column is left blank.\n"
        "// The glyphs stand at their own codes: call display.cp437(true), or codes 176 and up draw the glyph after theirs\n"
        "// (the library's classic behaviour). Put in the place of the library's glcdfont.c.\n"
        "#ifndef FONT5X7_H\n#define FONT5X7_H\n\n"
        "#ifdef __AVR__\n#include <avr/io.h>\n#include <avr/pgmspace.h>\n#elif defined(ESP8266)\n#include <pgmspace.h>\n"
        "#elif !defined(PROGMEM)\n#define PROGMEM\n#endif\n\n"
        "static const unsigned char font[] PROGMEM = {\n" + body + "};\n\n#endif\n";
  return true;
}

// Takes a shorter table as well: any whole number of 5-byte glyphs from 1 to 256, so 1,280 bytes
// at most.
bool read_glcdfont(const input& in, const options& opt, font_data& font, report& r) {
  std::vector<uint8_t> v;
  size_t line = 0;
  if (!read_c_bytes(in, opt.name, v, line, r)) return false;
  if (v.empty() || v.size() % 5 != 0 || v.size() > 5 * glyph_count) {
    return fail(r, at_line(in, line) + ": not a glcdfont: 5 bytes a glyph for at most 256 glyphs; the array has " +
                       std::to_string(v.size()));
  }
  std::vector<glyph> glyphs(v.size() / 5, glyph{});
  for (size_t k = 0; k < glyphs.size(); ++k) {
    for (int column = 0; column < 5; ++column) {
      for (int row = 0; row < 8; ++row) {
        // The transpose of what write_glcdfont does: there a byte is a column with its top pixel
        // in bit 0, here a row is a number with its leftmost pixel in bit 0.
        if (v[k * 5 + column] >> row & 1) glyphs[k][row] |= static_cast<glyph_row>(1u << column);
      }
    }
  }
  // The width is 5, the columns stored, so a font 6 wide that is written and read back comes out 5
  // wide.
  font.width = 5, font.height = glyph_rows;
  // The format holds no first code, and a glyph's place in the table is its code, so --first is
  // not used.
  place_glyphs(glyphs, 0, font);
  return true;
}

// Writes the glyphs one after another and an index of two-byte offsets to them. Slot 0 of the
// index is the fallback glyph and code c has slot c - first + 1, which is the sum get_ch does in
// the module.
bool write_mpy(const font_data& font, const options& opt, std::string& out, report& r) {
  if (!glyphs_fit(font, format::mpy, opt, r)) return false;
  code_range range;
  if (!range_of(font, opt, 0x10FFFF, range, r)) return false;
  // A font of codes 48 to 57 has no question mark, so its fallback is code 48.
  const long fallback = range.first <= '?' && '?' <= range.last ? '?' : range.first;  // drawn for codes out of range
  std::vector<uint8_t> glyphs, index;
  int widest = 0;
  // Starts one before the first code to fill slot 0. That code is replaced by the fallback before
  // the lookup, as it would be -1 in a font starting at 0.
  for (long code = range.first - 1; code <= range.last; ++code) {
    const glyph g = glyph_of(font, code < range.first ? fallback : code);
    const int width = drawn_width(g, font, opt.proportional);
    widest = std::max(widest, width);
    // The offset is taken before the glyph is added. The check after each glyph has already held
    // the size to 65,535, so two bytes are enough here and for the closing offset.
    index.push_back(static_cast<uint8_t>(glyphs.size() & 0xFF));
    index.push_back(static_cast<uint8_t>(glyphs.size() >> 8));
    mpy_glyph(g, width, font.height, glyphs);
    if (glyphs.size() > 0xFFFF) return fail(r, out_name(opt) + ": the glyphs pass 65,535 bytes, which the index cannot point past");
  }
  // The closing entry is the end of the last glyph. Neither get_ch nor read_mpy uses it, since
  // both find a glyph's end from its width.
  index.push_back(static_cast<uint8_t>(glyphs.size() & 0xFF));
  index.push_back(static_cast<uint8_t>(glyphs.size() >> 8));
  const std::string h = std::to_string(font.height), first = std::to_string(range.first), last = std::to_string(range.last);
  out = "# " + c_identifier(opt.name) + ": a MicroPython font module, " + sized(font, range) + ", " + made_by + ",\n"
        "# in the layout of font_to_py's modules: horizontally mapped, each row in whole bytes, the most significant bit\n"
        "# the leftmost pixel; each glyph its width in two bytes, low first, then its rows. Codes out of range draw " +
        code_text(static_cast<int>(fallback)) + ".\n"
        "version = '0.33'\n\n" +
        python_value("height", h) + python_value("baseline", std::to_string(baseline_row(font, opt) + 1)) +
        python_value("max_width", std::to_string(widest)) + python_value("hmap", "True") + python_value("reverse", "False") +
        python_value("monospaced", opt.proportional ? "False" : "True") + python_value("min_ch", first) +
        python_value("max_ch", last) + "_font =\\\n" + python_bytes(glyphs) + "\n_index =\\\n" + python_bytes(index) +
        "\n_mvfont = memoryview(_font)\n_mvi = memoryview(_index)\nifb = lambda l : l[0] | (l[1] << 8)\n\n"
        "def get_ch(ch):\n"
        "    oc = ord(ch)\n"
        "    ioff = 2 * (oc - " + first + " + 1) if oc >= " + first + " and oc <= " + last + " else 0\n"
        "    doff = ifb(_mvi[ioff : ])\n"
        "    width = ifb(_mvfont[doff : ])\n"
        "    next_offs = doff + 2 + ((width - 1)//8 + 1) * " + h + "\n"
        "    return _mvfont[doff + 2:next_offs], " + h + ", width\n";
  return true;
}

// Works from the declared functions and the two bytes variables, without running the module. Only
// horizontally mapped, unreversed, non-sparse modules pass; a missing reverse() is accepted, a
// missing hmap() is not.
bool read_mpy(const input& in, const options& opt, font_data& font, report& r) {
  const python_module m = python_declarations(in);
  const std::string not_ours = where(in) + ": not a MicroPython font module in font_to_py's layout: ";
  if (!m.bad.empty()) return fail(r, not_ours + m.bad);
  std::optional<long> numbers[4];
  const char* number_names[4] = {"height", "max_width", "min_ch", "max_ch"};
  for (int k = 0; k < 4; ++k) {
    const std::string* v = declared(m.values, number_names[k]);
    if (v != nullptr) numbers[k] = parse_number(*v, false);
    if (!numbers[k]) return fail(r, not_ours + "no " + number_names[k] + "() returning a number");
  }
  const std::string* hmap = declared(m.values, "hmap");
  const std::string* reverse = declared(m.values, "reverse");
  if (hmap == nullptr || *hmap != "True") return fail(r, not_ours + "its glyphs are not horizontally mapped (hmap() is not True)");
  if (reverse != nullptr && *reverse != "False") return fail(r, not_ours + "its bits are reversed (reverse() is not False)");
  if (declared(m.bytes, "_sparse") != nullptr) return fail(r, not_ours + "a sparse module (_sparse), which is not read");
  const long height = *numbers[0], width = *numbers[1], first = *numbers[2], last = *numbers[3];
  if (height < 1 || height > max_glyph_height || width < 1 || width > max_glyph_width) {
    return fail(r, not_ours + "glyphs of " + std::to_string(width) + "x" + std::to_string(height) + " pixels (at most 16x32 are held)");
  }
  if (first < 0 || first > last || last >= max_font_glyphs) {
    return fail(r, not_ours + "codes " + std::to_string(first) + " to " + std::to_string(last) + " (up to " +
                       std::to_string(max_font_glyphs - 1) + " are held)");
  }
  const std::vector<uint8_t>* bits = declared(m.bytes, "_font");
  const std::vector<uint8_t>* index = declared(m.bytes, "_index");
  const size_t count = static_cast<size_t>(last - first + 1);
  // The index needs the fallback and one entry a code, two bytes each: 192 bytes for 95 codes.
  // More is accepted, as the closing offset adds another two.
  if (bits == nullptr || index == nullptr || index->size() < 2 * (count + 1)) {
    return fail(r, not_ours + "no _font and _index of " + std::to_string(count + 1) + " glyphs (the fallback glyph, then codes " +
                       std::to_string(first) + " to " + std::to_string(last) + ")");
  }
  // Low byte first: 0x06 then 0x01 is 262.
  const auto two_bytes = [](const std::vector<uint8_t>& v, size_t at) { return static_cast<long>(v[at] | v[at + 1] << 8); };
  std::vector<glyph> glyphs(count, glyph{});
  for (size_t k = 0; k < count; ++k) {
    // The 1 added skips the fallback in slot 0, which is not kept as a glyph.
    const long offset = two_bytes(*index, 2 * (k + 1));
    // The width is read only if both its bytes lie inside _font; otherwise -1 marks the glyph as
    // outside and the check below refuses it.
    const long drawn = offset + 2 <= static_cast<long>(bits->size()) ? two_bytes(*bits, offset) : -1;
    const long row_size = (drawn + 7) / 8;
    // Holding the width to max_width(), itself at most 16, keeps every column inside a glyph_row,
    // and the length test covers all the rows read below.
    if (drawn < 0 || drawn > width || offset + 2 + row_size * height > static_cast<long>(bits->size())) {
      return fail(r, not_ours + "the glyph of " + code_text(static_cast<int>(first + k)) + " lies outside _font or is wider than max_width()");
    }
    for (long row = 0; row < height; ++row) {
      for (long column = 0; column < drawn; ++column) {
        if ((*bits)[offset + 2 + row * row_size + column / 8] & (0x80 >> (column % 8))) glyphs[k][row] |= static_cast<glyph_row>(1u << column);
      }
    }
  }
  // The cell takes max_width(); narrower glyphs stand at its left, with the columns after them
  // blank.
  font.width = static_cast<int>(width), font.height = static_cast<int>(height);
  place_glyphs(glyphs, opt.first.value_or(first), font);  // --first moves them
  return true;
}

}  // namespace glyph13
