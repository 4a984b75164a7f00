// SPDX-License-Identifier: MIT
// The human-readable fonts: the editor's own text grid (the format of assets/fnt8x8.txt: "= CODE"
// and a row of '#' and '.' for each pixel row) and yaff (labels ending in ':' and indented rows of
// '@' and '.'). The first glyph tells the size of all of them.
#include <cstdio>
#include <map>

#include "convert.h"

namespace glyph13 {

namespace {

std::string grid_rows(const font_data& font, const glyph& g, char ink, const std::string& indent) {
  std::string text;
  for (int row = 0; row < font.height; ++row) text += indent + glyph_row_text(g, row, font.width, ink, '.') + "\n";
  return text;
}

bool is_pixel_row(const std::string& text, const char* pixels) {
  return !text.empty() && text.find_first_not_of(pixels) == std::string::npos;
}

// Whether a glyph's size, rows by pixels a row, is the size of the glyphs before it, or as the
// first within what the font model holds: that then becomes the font's.
bool size_agrees(font_data& font, bool& told, long rows, long width, const std::string& place, report& r) {
  if (told && rows != font.height) {
    return fail(r, place + ": the glyph has " + count_of(rows, "row") + "; the glyphs before it have " + std::to_string(font.height));
  }
  if (told && width != font.width) {
    return fail(r, place + ": the glyph is " + std::to_string(width) + " pixels wide; the glyphs before it are " +
                       std::to_string(font.width));
  }
  if (rows > max_glyph_height) return fail(r, place + ": the glyph has " + std::to_string(rows) + " rows; glyph13 holds " +
                                              std::to_string(max_glyph_height));
  if (width > max_glyph_width) return fail(r, place + ": the glyph is " + std::to_string(width) + " pixels wide; glyph13 holds " +
                                               std::to_string(max_glyph_width));
  font.height = static_cast<int>(rows), font.width = static_cast<int>(width), told = true;
  return true;
}

// ---- txt ----

struct grid_reader {
  const input& in;
  font_data& font;
  std::map<long, size_t> line_of;  // the line that gave each code
  long code = -1;
  int row = 0;                     // rows of the block being read
  std::vector<std::string> rows;   // of the first block, until it ends
  bool told = false;               // the glyphs' size is known: the first block has ended
};

bool start_block(grid_reader& g, const std::string& line, size_t n, report& r) {
  const std::string rest = trim(line.substr(1));
  const size_t digits = rest.find_first_not_of("0123456789");
  const std::string number = rest.substr(0, digits);
  const std::string tail = digits == std::string::npos ? "" : trim(rest.substr(digits));
  const std::optional<long> code = parse_number(number, false);
  if (!code || *code >= max_font_glyphs || (!tail.empty() && tail[0] != '#')) {
    return fail(r, at_line(g.in, n) + ": expected '= CODE' with a decimal CODE 0-" + std::to_string(max_font_glyphs - 1));
  }
  if (g.line_of.count(*code)) {
    return fail(r, at_line(g.in, n) + ": code " + std::to_string(*code) + " was given at line " +
                       std::to_string(g.line_of[*code]));
  }
  g.line_of[*code] = n;
  g.code = *code;
  g.row = 0;
  return true;
}

bool read_grid_row(grid_reader& g, const std::string& line, size_t n, report& r) {
  const std::string row = trim(line);
  const size_t width = g.told ? g.font.width : g.row > 0 ? g.rows[0].size() : row.size();
  if (row.size() != width || width > max_glyph_width || !is_pixel_row(row, "#.")) {
    return fail(r, at_line(g.in, n) + ": row " + std::to_string(g.row) + " of code " + std::to_string(g.code) + " is not " +
                       (g.told || g.row > 0 ? std::to_string(width) : "up to " + std::to_string(max_glyph_width)) +
                       " '#' or '.'");
  }
  glyph_row bits = 0;
  for (size_t c = 0; c < width; ++c) bits |= static_cast<glyph_row>((row[c] == '#') << c);
  if (g.row >= max_glyph_height) {
    return fail(r, at_line(g.in, n) + ": code " + std::to_string(g.code) + " has more than " +
                       std::to_string(max_glyph_height) + " rows");
  }
  glyph_at(g.font, g.code)[g.row++] = bits;
  if (!g.told) g.rows.push_back(row);
  return true;
}

// The first block ends at a line that is no row: its rows tell the glyphs' size.
bool end_first_block(grid_reader& g, size_t n, report& r) {
  if (g.row == 0) return fail(r, at_line(g.in, n) + ": code " + std::to_string(g.code) + " has no rows of '#' and '.'");
  return size_agrees(g.font, g.told, g.row, static_cast<long>(g.rows[0].size()), at_line(g.in, n), r);
}

// Whether a line of the first block is one of its rows, or a try at one: not blank, no '= CODE',
// no '#' comment.
bool is_row_line(const std::string& line) {
  const std::string text = trim(line);
  return !text.empty() && text[0] != '=' && (text[0] != '#' || is_pixel_row(text, "#."));
}

// ---- yaff ----

bool is_glyph_row(const std::string& text) { return text == "-" || is_pixel_row(text, ".@"); }

bool indented(const std::string& line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

// The code points of UTF-8 text; false when it is not UTF-8.
bool utf8_text(const std::string& s, unicode_text& out) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(s.data());
  for (size_t at = 0; at < s.size();) {
    char32_t u;
    if (!take_utf8(bytes, s.size(), at, u)) return false;
    out += u;
  }
  return true;
}

// The elements of a label, split at commas outside single quotes.
std::vector<std::string> label_elements(const std::string& label) {
  std::vector<std::string> elements(1);
  bool quoted = false;
  for (char c : label) {
    if (c == '\'') quoted = !quoted;
    if (c == ',' && !quoted) elements.emplace_back();
    else elements.back() += c;
  }
  for (std::string& e : elements) e = trim(e);
  return elements;
}

// One element of a character label into text; false when it is none (an empty one, as between two commas).
bool character_element(const std::string& e, unicode_text& text) {
  if (e.empty()) return false;
  if (e.size() > 2 && (e[0] == 'u' || e[0] == 'U') && e[1] == '+') {
    const std::optional<long> u = parse_number("0x" + e.substr(2), false);
    if (!u || *u > 0x10FFFF) return false;
    text += static_cast<char32_t>(*u);
    return true;
  }
  if (e.size() >= 3 && e.front() == '\'' && e.back() == '\'') return utf8_text(e.substr(1, e.size() - 2), text);
  return utf8_text(e, text);
}

struct yaff_labels {
  std::vector<long> codes;
  std::vector<unicode_text> characters;
  long unplaceable = 0;  // codepoint labels of several bytes, or past the codes a font may have
};

bool is_tag(const std::string& label) {
  if (label.size() >= 2 && label.front() == '"' && label.back() == '"') return true;
  const bool letter = (label[0] >= 'a' && label[0] <= 'z') || (label[0] >= 'A' && label[0] <= 'Z');
  return label.size() >= 2 && letter && label.find_first_not_of(
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.") == std::string::npos &&
      !(label[1] == '+' && (label[0] == 'u' || label[0] == 'U'));
}

bool read_label(const std::string& label, const input& in, size_t n, yaff_labels& labels, report& r) {
  if (is_tag(label)) return true;
  const std::vector<std::string> elements = label_elements(label);
  if (label[0] >= '0' && label[0] <= '9') {
    const std::optional<long> code = parse_number(elements[0], false);
    if (!code) return fail(r, at_line(in, n) + ": '" + shown(label) + "' is not a codepoint label");
    if (elements.size() > 1 || *code >= max_font_glyphs) ++labels.unplaceable;
    else labels.codes.push_back(*code);
    return true;
  }
  unicode_text text;
  for (const std::string& e : elements) {
    if (!character_element(e, text)) return fail(r, at_line(in, n) + ": '" + shown(label) + "' is not a character label");
  }
  labels.characters.push_back(text);
  return true;
}

struct yaff_reader {
  const input& in;
  const options& opt;
  font_data& font;
  std::vector<std::string> lines;
  size_t at = 0;
  std::map<long, size_t> line_of;  // the line of the glyph of each code
  long dropped = 0, unplaceable = 0, glyphs = 0;
  bool own_table = false, characters = false;  // codes and characters together; characters at all
  bool told = false;                           // a glyph has told the size of all
};

// The rows of the glyph that starts at y.at, and any per-glyph properties after them.
bool read_yaff_rows(yaff_reader& y, size_t& first_line, std::vector<std::string>& rows, report& r) {
  first_line = y.at + 1;
  for (; y.at < y.lines.size() && indented(y.lines[y.at]); ++y.at) {
    const std::string row = trim(y.lines[y.at]);
    if (!is_glyph_row(row)) return fail(r, at_line(y.in, y.at + 1) + ": '" + shown(row) + "' is not a row of '.' and '@'");
    rows.push_back(row);
  }
  // Per-glyph properties (metrics) follow a blank line at the same indent; glyph13 keeps none of them.
  while (y.at + 1 < y.lines.size() && trim(y.lines[y.at]).empty() && indented(y.lines[y.at + 1])) {
    for (++y.at; y.at < y.lines.size() && indented(y.lines[y.at]); ++y.at) {
    }
  }
  return true;
}

bool yaff_cell(yaff_reader& y, const std::vector<std::string>& rows, size_t line, glyph& g, report& r) {
  g = glyph{};
  if (rows.size() == 1 && rows[0] == "-") return true;
  for (size_t row = 0; row < rows.size(); ++row) {
    if (!size_agrees(y.font, y.told, static_cast<long>(rows.size()), static_cast<long>(rows[row].size()),
                     at_line(y.in, line + row), r)) {
      return false;
    }
    for (size_t c = 0; c < rows[row].size(); ++c) g[row] |= static_cast<glyph_row>((rows[row][c] == '@') << c);
  }
  return true;
}

bool place_yaff_glyph(yaff_reader& y, yaff_labels& labels, const glyph& g, size_t line, report& r) {
  std::vector<long> codes = labels.codes;
  ++y.glyphs;
  y.characters = y.characters || !labels.characters.empty();
  if (codes.empty()) {
    for (const unicode_text& text : labels.characters) {
      if (const std::optional<int> code = code_of(text, y.opt)) {
        codes.push_back(*code);
        break;
      }
    }
  } else if (!labels.characters.empty()) {
    y.own_table = true;
  }
  if (codes.empty()) ++y.dropped;
  y.unplaceable += labels.unplaceable;
  for (long code : codes) {
    if (y.line_of.count(code)) {
      return fail(r, at_line(y.in, line) + ": code " + code_text(static_cast<int>(code)) +
                         " was given to the glyph at line " + std::to_string(y.line_of[code]));
    }
    y.line_of[code] = line;
    glyph_at(y.font, code) = g;
    y.font.unicode[code] = labels.characters;
  }
  return true;
}

bool read_yaff_glyph(yaff_reader& y, yaff_labels& labels, report& r) {
  size_t line;
  std::vector<std::string> rows;
  glyph g;
  if (!read_yaff_rows(y, line, rows, r) || !yaff_cell(y, rows, line, g, r)) return false;
  return place_yaff_glyph(y, labels, g, line, r);
}

// A line at the left edge ending in ':' is a label, or the key of a property whose value is on
// the indented lines below; a glyph's rows tell the two apart.
bool read_yaff_item(yaff_reader& y, report& r) {
  yaff_labels labels;
  std::vector<std::pair<std::string, size_t>> keys;
  for (; y.at < y.lines.size(); ++y.at) {
    const std::string line = trim(y.lines[y.at]);
    if (indented(y.lines[y.at]) || line.empty() || line.back() != ':') break;
    keys.emplace_back(trim(line.substr(0, line.size() - 1)), y.at + 1);
  }
  const bool glyph_follows = y.at < y.lines.size() && indented(y.lines[y.at]) && is_glyph_row(trim(y.lines[y.at]));
  if (!glyph_follows) {  // a property, its value on the lines below
    std::string value;
    for (; y.at < y.lines.size() && indented(y.lines[y.at]); ++y.at) value += (value.empty() ? "" : "\n") + trim(y.lines[y.at]);
    if (keys.size() == 1) y.font.properties.push_back({keys[0].first, value});
    return true;
  }
  for (const auto& [label, n] : keys) {
    if (label.empty()) return fail(r, at_line(y.in, n) + ": an empty label");
    if (!read_label(label, y.in, n, labels, r)) return false;
  }
  return read_yaff_glyph(y, labels, r);
}

void note_yaff(const yaff_reader& y, report& r) {
  if (y.dropped > 0) {
    note(r, where(y.in) + ": " + count_of(y.dropped, "glyph") + " " + has_have(y.dropped) + " no place among the 256 codes " + placement_text(y.opt) + " and " +
                is_are(y.dropped) + " dropped");
  }
  if (y.unplaceable > 0) {
    note(r, where(y.in) + ": " + count_of(y.unplaceable, "codepoint label") + " past " + std::to_string(max_font_glyphs - 1) +
                " or of several bytes " +
                is_are(y.unplaceable) + " dropped");
  }
}

std::string yaff_character_label(const unicode_text& text) {
  std::string label;
  for (char32_t u : text) {
    if (!label.empty()) label += ", ";
    std::string name = unicode_name(u);
    name[0] = 'u';
    label += name;
  }
  return label + ":\n";
}

}  // namespace

bool read_txt_codes(const input& in, font_data& font, std::vector<long>& codes, report& r) {
  grid_reader g{in, font, {}, -1, 0, {}, false};
  const std::vector<std::string> lines = text_lines(in.bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t n = i + 1;
    const bool in_block = g.code >= 0 && (g.told ? g.row < font.height : is_row_line(line));
    if (in_block) {
      if (!read_grid_row(g, line, n, r)) return false;
      continue;
    }
    if (g.code >= 0 && !g.told && !end_first_block(g, n, r)) return false;
    if (trim(line).empty() || line[0] == '#') continue;
    if (line[0] != '=') return fail(r, at_line(in, n) + ": expected '= CODE' to start a glyph, or a '#' comment");
    if (!start_block(g, line, n, r)) return false;
  }
  if (g.code < 0) return fail(r, where(in) + ": no glyph in it (no '= CODE' block)");
  if (!g.told && !end_first_block(g, lines.size(), r)) return false;
  if (g.row < font.height) {
    return fail(r, at_line(in, lines.size()) + ": the file ends in code " + std::to_string(g.code) + " after " +
                       std::to_string(g.row) + " of its " + std::to_string(font.height) + " rows");
  }
  codes.clear();
  for (const auto& given : g.line_of) codes.push_back(given.first);
  return true;
}

bool read_txt(const input& in, const options&, font_data& font, report& r) {
  std::vector<long> codes;
  return read_txt_codes(in, font, codes, r);
}

std::string txt_grid(int width, int height, long first, std::span<const glyph> glyphs) {
  font_data shape;
  shape.width = width, shape.height = height;
  std::string out = "# glyph13 font: one block per character: \"= CODE\", then " + std::to_string(height) + " rows of " +
                    std::to_string(width) + " pixels, top row first;\n"
                    "# '#' is a set pixel and '.' a clear one, the leftmost character the leftmost pixel.\n";
  for (size_t k = 0; k < glyphs.size(); ++k) {
    const long code = first + static_cast<long>(k);
    out += "\n= " + std::to_string(code);
    if (code > 32 && code < 127) out += std::string("  # ") + static_cast<char>(code);
    out += "\n" + grid_rows(shape, glyphs[k], '#', "");
  }
  return out;
}

bool write_txt(const font_data& font, const options& opt, std::string& out, report& r) {
  if (!glyphs_fit(font, format::txt, opt, r)) return false;
  out = txt_grid(font.width, font.height, 0, font.glyphs);
  return true;
}

bool read_yaff(const input& in, const options& opt, font_data& font, report& r) {
  yaff_reader y{in, opt, font, text_lines(in.bytes), 0, {}, 0, 0, 0, false, false, false};
  while (y.at < y.lines.size()) {
    const std::string& line = y.lines[y.at];
    if (trim(line).empty() || line[0] == '#') {
      ++y.at;
    } else if (indented(line)) {
      return fail(r, at_line(in, y.at + 1) + ": an indented line with no label or property above it");
    } else if (trim(line).back() != ':') {
      const size_t colon = line.find(':');  // a property on one line
      if (colon != std::string::npos) font.properties.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
      ++y.at;
    } else if (!read_yaff_item(y, r)) {
      return false;
    }
  }
  if (y.glyphs == 0) return fail(r, where(in) + ": no glyph in it (no label with rows of '@' and '.')");
  font.has_unicode = y.own_table;
  font.raw_codes = !y.characters;
  if (!y.own_table) font.unicode.assign(font.glyphs.size(), {});
  note_yaff(y, r);
  return true;
}

namespace {

// The font's value of a yaff property it carries (the editor's guides: shift-up, cap-height,
// x-height), else otherwise.
std::string yaff_property(const font_data& font, const std::string& name, const std::string& otherwise) {
  for (const font_property& p : font.properties) {
    if (p.name == name) return p.value;
  }
  return otherwise;
}

}  // namespace

bool write_yaff(const font_data& font, const options& opt, std::string& out, report& r) {
  if (!glyphs_fit(font, format::yaff, opt, r)) return false;
  out = "# glyph13 font: " + std::to_string(glyph_total(font)) + " glyphs of " + size_text(font) +
        " pixels, made by glyph13-convert.\n\n";
  out += "name: " + opt.name + "\nconverter: glyph13-convert\nspacing: character-cell\nshift-up: " +
         yaff_property(font, "shift-up", "-" + std::to_string(font_descent(font.height))) + "\n";
  for (const char* height : {"cap-height", "x-height"}) {
    if (const std::string value = yaff_property(font, height, ""); !value.empty()) out += std::string(height) + ": " + value + "\n";
  }
  if (font.has_unicode && table_is_cp437(font)) out += "encoding: cp437\n";
  for (long code = 0; code < glyph_total(font); ++code) {
    char label[32];
    std::snprintf(label, sizeof label, "\n0x%02lX:\n", code);
    out += label;
    if (font.has_unicode) {
      for (const unicode_text& text : font.unicode[code]) out += yaff_character_label(text);
    }
    out += grid_rows(font, font.glyphs[code], '@', "    ");
  }
  return true;
}

}  // namespace glyph13
