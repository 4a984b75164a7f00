// SPDX-License-Identifier: MIT
// C and C++ headers: an array of glyphs, 8x8 ones of 8 bytes in one of four layouts, others of
// their rows one after the other, each glyph drawn in '#' and '.' in a comment above it. The header
// names its glyphs' size and its layout in comments, which reading it back uses (the layout when
// no --layout is given).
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

std::string layout_meaning(layout l, int width, int height) {
  const std::string bit = l.order == bit_order::lsb ? "bit 0" : "bit 7";
  if (l.run == byte_run::column && height > glyph_rows) {
    return "byte " + std::to_string(width) + "b+c of a glyph is pixel column c, leftmost first, of band b of 8 rows, top band first; " +
           bit + " is the band's top pixel";
  }
  if (l.run == byte_run::column) return "byte c of a glyph is pixel column c, leftmost first; " + bit + " is the top pixel";
  if (row_bytes(width) == 1) return "byte r of a glyph is pixel row r, top first; " + bit + " is the leftmost pixel";
  return "bytes 2r and 2r+1 of a glyph are pixel row r, top first, pixels 0-7 and 8-15; " + bit + " is the leftmost of each";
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


bool is_cell(int width, int height) { return width == glyph_rows && height == glyph_rows; }

// The bytes a glyph of the size takes in the layout: 8 for 8x8 glyphs; row by row, two bytes a
// row past 8 pixels; or in the column layouts a byte a column for each band of 8 rows.
int glyph_size(int width, int height, layout l) {
  if (is_cell(width, height)) return glyph_rows;
  return l.run == byte_run::column ? width * ((height + glyph_rows - 1) / glyph_rows) : height * row_bytes(width);
}

// The bit of a column byte that holds row k of its band of 8.
int band_bit(int k, bit_order order) { return order == bit_order::lsb ? k : glyph_rows - 1 - k; }

// The bytes of a glyph of the font's size in the layout.
int glyph_bytes(const glyph& g, int width, int height, layout l, uint8_t* bytes) {
  if (is_cell(width, height)) {
    glyph_to_bytes(g, l.run, l.order, bytes);
  } else if (l.run == byte_run::column) {
    for (int at = 0; at < glyph_size(width, height, l); ++at) {
      const int band = at / width, column = at % width;
      bytes[at] = 0;
      for (int k = 0; k < glyph_rows && band * glyph_rows + k < height; ++k) {
        bytes[at] |= static_cast<uint8_t>(pixel(g, band * glyph_rows + k, column) << band_bit(k, l.order));
      }
    }
  } else {
    for (int row = 0; row < height; ++row) row_to_bytes(g[row], width, l.order, bytes + row * row_bytes(width));
  }
  return glyph_size(width, height, l);
}

glyph glyph_of_bytes(const uint8_t* bytes, int width, int height, layout l) {
  if (is_cell(width, height)) return glyph_from_bytes(bytes, l.run, l.order);
  glyph g{};
  if (l.run == byte_run::column) {
    for (int at = 0; at < glyph_size(width, height, l); ++at) {
      const int band = at / width, column = at % width;
      for (int k = 0; k < glyph_rows && band * glyph_rows + k < height; ++k) {
        if (bytes[at] >> band_bit(k, l.order) & 1) g[band * glyph_rows + k] |= static_cast<glyph_row>(1u << column);
      }
    }
    return g;
  }
  for (int row = 0; row < height; ++row) g[row] = row_from_bytes(bytes + row * row_bytes(width), width, l.order);
  return g;
}

std::string byte_list(const glyph& g, int width, int height, layout l) {
  uint8_t bytes[2 * max_glyph_height];
  const int count = glyph_bytes(g, width, height, l, bytes);
  std::string text = "{";
  for (int i = 0; i < count; ++i) {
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
  int width = glyph_rows, height = glyph_rows;  // "N glyphs of WxH pixels, made by glyph13-convert" in one
  long first = 0;  // "glyph13 first code: N" in one
};

constexpr char made_by[] = "made by glyph13-convert";

// The size our own headers give in their first comment.
void look_for_size(const std::string& comment, c_source& source) {
  const size_t made = comment.find(std::string(" pixels, ") + made_by), of = comment.rfind("glyphs of ", made);
  int width, height;
  if (made == std::string::npos || of == std::string::npos) return;
  if (std::sscanf(comment.c_str() + of, "glyphs of %dx%d", &width, &height) != 2) return;
  if (width < 1 || width > max_glyph_width || height < 1 || height > max_glyph_height) return;
  source.width = width, source.height = height;
}

// The code of the first glyph our own headers give in a comment.
void look_for_first(const std::string& comment, c_source& source) {
  const std::string mark = "glyph13 first code: ";
  const size_t at = comment.find(mark);
  long first;
  if (at != std::string::npos && std::sscanf(comment.c_str() + at + mark.size(), "%ld", &first) == 1 && first >= 0 &&
      first < max_font_glyphs) {
    source.first = first;
  }
}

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
  look_for_size(comment, source);
  look_for_first(comment, source);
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

// The values of the array, and the line it starts on, from the source's tokens.
bool array_values(const input& in, const c_source& source, const std::string& name, std::vector<uint8_t>& values,
                  size_t& line, report& r) {
  const std::optional<size_t> start = array_start(source.tokens, name);
  if (!start) {
    return fail(r, where(in) + ": no array " + (name.empty() ? std::string() : "named " + name + " ") +
                       "with an initializer '= {' in it");
  }
  line = source.tokens[*start - 1].line;
  return read_values(in, source.tokens, *start, values, r);
}

// The token after "= {" of the declaration named name, before the ';' that ends it.
std::optional<size_t> initializer_of(const std::vector<token>& t, const std::string& name) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].text != name) continue;
    for (size_t k = i + 1; k + 1 < t.size() && t[k].text != ";"; ++k) {
      if (t[k].text == "=" && t[k + 1].text == "{") return k + 2;
    }
  }
  return std::nullopt;
}

bool is_identifier(const std::string& text) {
  return !text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_');
}

}  // namespace

bool read_c_numbers(const input& in, const std::string& name, std::vector<long>& values, report& r) {
  const c_source source = tokenize(std::string(in.bytes.begin(), in.bytes.end()));
  const std::vector<token>& t = source.tokens;
  const std::optional<size_t> start = initializer_of(t, name);
  if (!start) return fail(r, where(in) + ": no " + name + " with an initializer '= {' in it");
  int depth = 1;
  bool negative = false;
  for (size_t i = *start; i < t.size(); ++i) {
    const std::string& text = t[i].text;
    if (text == "{") ++depth;
    else if (text == "}" && --depth == 0) return true;
    else if (text == "-") negative = true;
    else if (const std::optional<long> v = is_identifier(text) ? std::nullopt : c_number(text)) values.push_back(negative ? -*v : *v), negative = false;
  }
  return fail(r, at_line(in, t.back().line) + ": " + name + " ends without its closing '}'");
}

std::optional<std::string> c_declared_name(const input& in, const std::string& type) {
  const std::vector<token> t = tokenize(std::string(in.bytes.begin(), in.bytes.end())).tokens;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].text == type && is_identifier(t[i + 1].text)) return t[i + 1].text;
  }
  return std::nullopt;
}

std::string c_identifier(const std::string& name) {
  std::string id;
  for (char c : name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  if (id.empty() || std::isdigit(static_cast<unsigned char>(id[0]))) id = "font_" + id;
  return id;
}

bool write_header(const font_data& font, const options& opt, std::string& out, report& r) {
  if (!glyphs_fit(font, format::h, opt, r)) return false;
  const layout l = layout_from(opt, std::nullopt);
  const long first = opt.first.value_or(0), count = opt.count.value_or(glyph_total(font) - first);
  if (count < 1) return fail(r, out_name(opt) + ": no glyphs from code " + std::to_string(first));
  const std::string name = c_identifier(opt.name), total = std::to_string(count);
  const std::string bytes = std::to_string(glyph_size(font.width, font.height, l));
  out = "// " + name + ": " + total + " glyphs of " + size_text(font) + " pixels, " + made_by + ".\n"
        "// glyph13 layout: " + layout_name(l) + " (" + layout_meaning(l, font.width, font.height) + ")\n"
        "// glyph13 first code: " + std::to_string(first) + " (glyph k of the array is code " + std::to_string(first) + " + k)\n"
        "#include <stdint.h>\n\n"
        "static const uint8_t " + name + "[" + total + "][" + bytes + "] = {\n";
  for (long code = first; code < first + count; ++code) {
    const glyph g = code < glyph_total(font) ? font.glyphs[code] : glyph{};
    out += "    // " + code_text(static_cast<int>(code)) + "\n";
    for (int row = 0; row < font.height; ++row) out += "    //   " + glyph_row_text(g, row, font.width, '#', '.') + "\n";
    out += "    " + byte_list(g, font.width, font.height, l) + ",\n";
  }
  out += "};\n";
  return true;
}

bool read_c_bytes(const input& in, const std::string& name, std::vector<uint8_t>& values, size_t& line, report& r) {
  return array_values(in, tokenize(std::string(in.bytes.begin(), in.bytes.end())), name, values, line, r);
}

// The code of the array's first glyph: --first, else our own comment's, else 32 for the 96
// glyphs of printable ASCII, as 8-bit machines keep them, else 0.
long first_code(const options& opt, const c_source& source, size_t glyphs) {
  if (opt.first) return *opt.first;
  if (source.first != 0 || source.written) return source.first;
  return glyphs == 96 ? 32 : 0;
}

// The layout of an 8x8 array: the options', else our comment's, else the one its glyphs read as;
// none, with the options to pass in r, when its glyphs leave more than one.
std::optional<layout> array_layout(const input& in, const options& opt, const c_source& source, const std::vector<uint8_t>& values,
                                   long first, size_t line, report& r) {
  if (opt.run || opt.order || source.written || !is_cell(source.width, source.height)) return layout_from(opt, source.written);
  std::vector<byte_layout> close;
  if (const std::optional<byte_layout> judged = judged_layout(values, -8 * first, close)) return layout{judged->run, judged->order};
  std::string names;
  for (const byte_layout& c : close) names += (names.empty() ? "" : ", ") + layout_name({c.run, c.order});
  fail(r, at_line(in, line) + ": the array's glyphs do not say which layout they are in: pass --layout " + names);
  return std::nullopt;
}

bool read_header(const input& in, const options& opt, font_data& font, report& r) {
  const c_source source = tokenize(std::string(in.bytes.begin(), in.bytes.end()));
  std::vector<uint8_t> values;
  size_t line = 0;
  if (!array_values(in, source, opt.name, values, line, r)) return false;
  // The glyphs' size is the same in every layout for 8x8 glyphs, and our comment gives the others'.
  const size_t size = static_cast<size_t>(glyph_size(source.width, source.height, layout_from(opt, source.written)));
  if (values.empty() || values.size() % size != 0) {
    return fail(r, at_line(in, line) + ": the array has " + std::to_string(values.size()) + " values, no whole number of " +
                       std::to_string(size) + "-byte glyphs");
  }
  const long first = first_code(opt, source, values.size() / size);
  const std::optional<layout> l = array_layout(in, opt, source, values, first, line, r);
  if (!l) return false;
  std::vector<glyph> glyphs;
  for (size_t k = 0; k < values.size() / size; ++k) glyphs.push_back(glyph_of_bytes(&values[k * size], source.width, source.height, *l));
  font.width = source.width, font.height = source.height;
  place_glyphs(glyphs, first, font);
  return true;
}

}  // namespace glyph13
