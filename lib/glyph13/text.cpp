// The human-readable fonts: the editor's own text grid (the format of assets/fnt8x8.txt: "= CODE"
// and eight rows of '#' and '.') and yaff (labels ending in ':' and indented rows of '@' and '.').
#include <cstdio>

#include "convert.h"

namespace glyph13 {

namespace {

std::string grid_rows(const glyph& g, char ink, const std::string& indent) {
  std::string text;
  for (int row = 0; row < glyph_rows; ++row) text += indent + glyph_row_text(g, row, ink, '.') + "\n";
  return text;
}

// ---- txt ----

struct grid_reader {
  const input& in;
  font_data& font;
  std::array<size_t, glyph_count> line_of{};  // the line that gave each code, 0: none yet
  int code = -1, row = glyph_rows;           // the block being read
};

bool start_block(grid_reader& g, const std::string& line, size_t n, report& r) {
  const std::string rest = trim(line.substr(1));
  const size_t digits = rest.find_first_not_of("0123456789");
  const std::string number = rest.substr(0, digits);
  const std::string tail = digits == std::string::npos ? "" : trim(rest.substr(digits));
  const std::optional<long> code = parse_number(number, false);
  if (!code || *code >= glyph_count || (!tail.empty() && tail[0] != '#')) {
    return fail(r, at_line(g.in, n) + ": expected '= CODE' with a decimal CODE 0-255");
  }
  if (g.line_of[*code] != 0) {
    return fail(r, at_line(g.in, n) + ": code " + std::to_string(*code) + " was given at line " +
                       std::to_string(g.line_of[*code]));
  }
  g.line_of[*code] = n;
  g.code = static_cast<int>(*code);
  g.row = 0;
  return true;
}

bool read_grid_row(grid_reader& g, const std::string& line, size_t n, report& r) {
  const std::string row = trim(line);
  if (row.size() != glyph_rows || row.find_first_not_of("#.") != std::string::npos) {
    return fail(r, at_line(g.in, n) + ": row " + std::to_string(g.row) + " of code " + std::to_string(g.code) +
                       " is not eight '#' or '.'");
  }
  uint8_t bits = 0;
  for (int c = 0; c < glyph_rows; ++c) bits |= static_cast<uint8_t>((row[c] == '#') << c);
  g.font.glyphs[g.code][g.row++] = bits;
  return true;
}

// ---- yaff ----

bool is_glyph_row(const std::string& text) {
  return !text.empty() && (text == "-" || text.find_first_not_of(".@") == std::string::npos);
}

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
  long unplaceable = 0;  // codepoint labels of several bytes, or past 255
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
    if (elements.size() > 1 || *code >= glyph_count) ++labels.unplaceable;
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
  std::array<size_t, glyph_count> line_of{};
  long dropped = 0, unplaceable = 0, glyphs = 0;
  bool own_table = false, characters = false;  // codes and characters together; characters at all
};

// The rows of the glyph that starts at y.at, and any per-glyph properties after them.
bool read_yaff_rows(yaff_reader& y, size_t& first_line, std::vector<std::string>& rows, report& r) {
  first_line = y.at + 1;
  for (; y.at < y.lines.size() && indented(y.lines[y.at]); ++y.at) {
    const std::string row = trim(y.lines[y.at]);
    if (!is_glyph_row(row)) return fail(r, at_line(y.in, y.at + 1) + ": '" + shown(row) + "' is not a row of '.' and '@'");
    rows.push_back(row);
  }
  // Per-glyph properties (metrics) follow a blank line at the same indent; glyph13 has no use for them.
  while (y.at + 1 < y.lines.size() && trim(y.lines[y.at]).empty() && indented(y.lines[y.at + 1])) {
    for (++y.at; y.at < y.lines.size() && indented(y.lines[y.at]); ++y.at) {
    }
  }
  return true;
}

bool yaff_cell(const std::vector<std::string>& rows, size_t line, const input& in, glyph& g, report& r) {
  g = glyph{};
  if (rows.size() == 1 && rows[0] == "-") return true;
  if (rows.size() != glyph_rows) {
    return fail(r, at_line(in, line) + ": the glyph has " + std::to_string(rows.size()) + " rows; glyph13 holds 8");
  }
  for (size_t row = 0; row < rows.size(); ++row) {
    if (rows[row].size() != glyph_rows) {
      return fail(r, at_line(in, line + row) + ": the row is " + std::to_string(rows[row].size()) +
                         " pixels wide; glyph13 holds 8");
    }
    for (int c = 0; c < glyph_rows; ++c) g[row] |= static_cast<uint8_t>((rows[row][c] == '@') << c);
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
    if (y.line_of[code] != 0) {
      return fail(r, at_line(y.in, line) + ": code " + code_text(static_cast<int>(code)) +
                         " was given to the glyph at line " + std::to_string(y.line_of[code]));
    }
    y.line_of[code] = line;
    y.font.glyphs[code] = g;
    y.font.unicode[code] = labels.characters;
  }
  return true;
}

bool read_yaff_glyph(yaff_reader& y, yaff_labels& labels, report& r) {
  size_t line;
  std::vector<std::string> rows;
  glyph g;
  if (!read_yaff_rows(y, line, rows, r) || !yaff_cell(rows, line, y.in, g, r)) return false;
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
  if (!glyph_follows) {
    for (; y.at < y.lines.size() && indented(y.lines[y.at]); ++y.at) {
    }
    return true;  // a property: glyph13 keeps none of them
  }
  for (const auto& [label, n] : keys) {
    if (label.empty()) return fail(r, at_line(y.in, n) + ": an empty label");
    if (!read_label(label, y.in, n, labels, r)) return false;
  }
  return read_yaff_glyph(y, labels, r);
}

void note_yaff(const yaff_reader& y, report& r) {
  if (y.dropped > 0) {
    note(r, where(y.in) + ": " + count_of(y.dropped, "glyph") + " " + has_have(y.dropped) + " no place among the 256 codes and " +
                is_are(y.dropped) + " dropped");
  }
  if (y.unplaceable > 0) {
    note(r, where(y.in) + ": " + count_of(y.unplaceable, "codepoint label") + " past 255 or of several bytes " +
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

bool read_txt(const input& in, const options&, font_data& font, report& r) {
  grid_reader g{in, font};
  const std::vector<std::string> lines = text_lines(in.bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const size_t n = i + 1;
    if (g.row < glyph_rows) {
      if (!read_grid_row(g, line, n, r)) return false;
    } else if (trim(line).empty() || line[0] == '#') {
      continue;
    } else if (line[0] != '=') {
      return fail(r, at_line(in, n) + ": expected '= CODE' to start a glyph, or a '#' comment");
    } else if (!start_block(g, line, n, r)) {
      return false;
    }
  }
  if (g.row < glyph_rows) {
    return fail(r, at_line(in, lines.size()) + ": the file ends in code " + std::to_string(g.code) + " after " +
                       std::to_string(g.row) + " of its 8 rows");
  }
  return g.code >= 0 || fail(r, where(in) + ": no glyph in it (no '= CODE' block)");
}

bool write_txt(const font_data& font, const options&, std::string& out, report&) {
  out = "# glyph13 font: one block per character: \"= CODE\", then 8 rows of 8 pixels, top row first;\n"
        "# '#' is a set pixel and '.' a clear one, the leftmost character the leftmost pixel.\n";
  for (int code = 0; code < glyph_count; ++code) {
    out += "\n= " + std::to_string(code);
    if (code > 32 && code < 127) out += std::string("  # ") + static_cast<char>(code);
    out += "\n" + grid_rows(font.glyphs[code], '#', "");
  }
  return true;
}

bool read_yaff(const input& in, const options& opt, font_data& font, report& r) {
  yaff_reader y{in, opt, font, text_lines(in.bytes)};
  while (y.at < y.lines.size()) {
    const std::string& line = y.lines[y.at];
    if (trim(line).empty() || line[0] == '#') {
      ++y.at;
    } else if (indented(line)) {
      return fail(r, at_line(in, y.at + 1) + ": an indented line with no label or property above it");
    } else if (trim(line).back() != ':') {
      ++y.at;  // a property on one line
    } else if (!read_yaff_item(y, r)) {
      return false;
    }
  }
  if (y.glyphs == 0) return fail(r, where(in) + ": no glyph in it (no label with rows of '@' and '.')");
  font.has_unicode = y.own_table;
  font.raw_codes = !y.characters;
  if (!y.own_table) font.unicode = {};
  note_yaff(y, r);
  return true;
}

bool write_yaff(const font_data& font, const options& opt, std::string& out, report&) {
  out = "# glyph13 font: 256 glyphs of 8x8 pixels, made by glyph13-convert.\n\n";
  out += "name: " + opt.name + "\nconverter: glyph13-convert\nspacing: character-cell\nshift-up: -1\n";
  if (font.has_unicode && table_is_cp437(font)) out += "encoding: cp437\n";
  for (int code = 0; code < glyph_count; ++code) {
    char label[16];
    std::snprintf(label, sizeof label, "\n0x%02X:\n", code);
    out += label;
    if (font.has_unicode) {
      for (const unicode_text& text : font.unicode[code]) out += yaff_character_label(text);
    }
    out += grid_rows(font.glyphs[code], '@', "    ");
  }
  return true;
}

}  // namespace glyph13
