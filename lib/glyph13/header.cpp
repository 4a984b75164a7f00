// C and C++ headers: an array of 256 glyphs of 8 bytes in one of four layouts, each glyph drawn
// in '#' and '.' in a comment above it. The header names its layout in a comment, which reading
// it back uses when no --layout is given.
#include <cctype>
#include <cstdio>

#include "convert.h"

namespace glyph13 {

namespace {

struct layout {
  byte_run run;
  bit_order order;
};

constexpr const char* layout_names[] = {"row-msb", "row-lsb", "column-msb", "column-lsb"};

std::string layout_name(layout l) {
  return layout_names[(l.run == byte_run::column ? 2 : 0) + (l.order == bit_order::lsb ? 1 : 0)];
}

std::string layout_meaning(layout l) {
  const std::string bit = l.order == bit_order::lsb ? "bit 0" : "bit 7";
  return l.run == byte_run::row ? "byte r of a glyph is pixel row r, top first; " + bit + " is the leftmost pixel"
                                : "byte c of a glyph is pixel column c, leftmost first; " + bit + " is the top pixel";
}

std::optional<layout> layout_named(const std::string& name) {
  for (int i = 0; i < 4; ++i) {
    if (name == layout_names[i]) return layout{i >= 2 ? byte_run::column : byte_run::row, i % 2 ? bit_order::lsb : bit_order::msb};
  }
  return std::nullopt;
}

layout layout_from(const options& opt, std::optional<layout> written) {
  if (!opt.run && !opt.order && written) return *written;
  return {opt.run.value_or(byte_run::row), opt.order.value_or(bit_order::lsb)};
}

std::string c_identifier(const std::string& name) {
  std::string id;
  for (char c : name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  if (id.empty() || std::isdigit(static_cast<unsigned char>(id[0]))) id = "font_" + id;
  return id;
}

std::string byte_list(const glyph& g, layout l) {
  uint8_t bytes[glyph_rows];
  glyph_to_bytes(g, l.run, l.order, bytes);
  std::string text = "{";
  for (int i = 0; i < glyph_rows; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", bytes[i]);
    text += std::string(i ? ", " : "") + hex;
  }
  return text + "}";
}

// ---- Reading: the text as tokens, comments left out but searched for the layout ----

struct token {
  std::string text;
  size_t line;
};

struct c_source {
  std::vector<token> tokens;
  std::optional<layout> written;  // "glyph13 layout: NAME" in a comment
};

void look_for_layout(const std::string& comment, c_source& source) {
  const std::string mark = "glyph13 layout: ";
  const size_t at = comment.find(mark);
  if (at == std::string::npos) return;
  const size_t start = at + mark.size();
  const std::string name = comment.substr(start, comment.find_first_of(" \n\r\t", start) - start);
  if (const std::optional<layout> l = layout_named(name)) source.written = l;
}

// Skips a comment starting at i; false when i starts none.
bool skip_comment(const std::string& s, size_t& i, size_t& line, c_source& source) {
  if (s.compare(i, 2, "//") != 0 && s.compare(i, 2, "/*") != 0) return false;
  const bool block = s[i + 1] == '*';
  const size_t end = block ? s.find("*/", i + 2) : s.find('\n', i);
  const size_t stop = end == std::string::npos ? s.size() : end + (block ? 2 : 0);
  const std::string comment = s.substr(i, stop - i);
  look_for_layout(comment, source);
  for (char c : comment) line += c == '\n';
  i = stop;
  return true;
}

c_source tokenize(const std::string& s) {
  c_source source;
  size_t line = 1;
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '\n') ++line;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (skip_comment(s, i, line, source)) {
      continue;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
      size_t end = i;
      while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '_')) ++end;
      source.tokens.push_back({s.substr(i, end - i), line});
      i = end;
    } else {
      source.tokens.push_back({std::string(1, c), line});
      ++i;
    }
  }
  return source;
}

// The token after "NAME[...]... = {" of the first array, or of the one named name.
std::optional<size_t> array_start(const std::vector<token>& t, const std::string& name) {
  std::string current;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].text == ";") current.clear();
    if (t[i + 1].text == "[" && current.empty()) current = t[i].text;
    if (t[i].text == "=" && t[i + 1].text == "{" && (name.empty() || current == name)) return i + 2;
  }
  return std::nullopt;
}

std::optional<long> c_number(std::string text) {
  while (!text.empty() && (text.back() == 'u' || text.back() == 'U' || text.back() == 'l' || text.back() == 'L')) {
    text.pop_back();
  }
  return parse_number(text, true);
}

bool read_values(const input& in, const std::vector<token>& t, size_t i, std::vector<uint8_t>& values, report& r) {
  int depth = 1;
  for (; i < t.size(); ++i) {
    const std::string& text = t[i].text;
    if (text == "{") ++depth;
    else if (text == "}" && --depth == 0) return true;
    else if (text == "," || text == "}") continue;
    else if (const std::optional<long> v = c_number(text); v && *v < 256) values.push_back(static_cast<uint8_t>(*v));
    else return fail(r, at_line(in, t[i].line) + ": '" + shown(text) + "' is not a byte value 0-255");
  }
  return fail(r, at_line(in, t.empty() ? 1 : t.back().line) + ": the array ends without its closing '}'");
}

}  // namespace

bool write_header(const font_data& font, const options& opt, std::string& out, report&) {
  const layout l = layout_from(opt, std::nullopt);
  const std::string name = c_identifier(opt.name);
  out = "// " + name + ": 256 glyphs of 8x8 pixels, made by glyph13-convert.\n"
        "// glyph13 layout: " + layout_name(l) + " (" + layout_meaning(l) + ")\n"
        "#include <stdint.h>\n\n"
        "static const uint8_t " + name + "[256][8] = {\n";
  for (int code = 0; code < glyph_count; ++code) {
    out += "    // " + code_text(code) + "\n";
    for (int row = 0; row < glyph_rows; ++row) out += "    //   " + glyph_row_text(font.glyphs[code], row, '#', '.') + "\n";
    out += "    " + byte_list(font.glyphs[code], l) + ",\n";
  }
  out += "};\n";
  return true;
}

bool read_header(const input& in, const options& opt, font_data& font, report& r) {
  const c_source source = tokenize(std::string(in.bytes.begin(), in.bytes.end()));
  const std::optional<size_t> start = array_start(source.tokens, opt.name);
  if (!start) {
    return fail(r, where(in) + ": no array " + (opt.name.empty() ? std::string() : "named " + opt.name + " ") +
                       "with an initializer '= {' in it");
  }
  std::vector<uint8_t> values;
  if (!read_values(in, source.tokens, *start, values, r)) return false;
  const size_t line = source.tokens[*start - 1].line;
  if (values.empty() || values.size() % glyph_rows != 0) {
    return fail(r, at_line(in, line) + ": the array has " + std::to_string(values.size()) +
                       " values, no whole number of 8-byte glyphs");
  }
  const layout l = layout_from(opt, source.written);
  std::vector<glyph> glyphs;
  for (size_t k = 0; k < values.size() / glyph_rows; ++k) glyphs.push_back(glyph_from_bytes(&values[k * glyph_rows], l.run, l.order));
  place_glyphs(glyphs, opt.first.value_or(0), where(in), font, r);
  return true;
}

}  // namespace glyph13
