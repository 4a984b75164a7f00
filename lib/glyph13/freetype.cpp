// SPDX-License-Identifier: MIT
// Reading fonts through FreeType: the font's face, the strike or pixel size asked for, every
// glyph drawn by FreeType in monochrome, and the cell that holds them all.
#include "freetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_WINFONTS_H

#include <algorithm>
#include <map>

namespace glyph13 {

namespace {

struct freetype_face {  // the library and one face of the font's bytes, freed together
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~freetype_face() {
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

// Face index of the file into f, FreeType started for it unless it is already.
bool open_face(const input& in, long index, freetype_face& f, report& r) {
  if (f.library == nullptr && FT_Init_FreeType(&f.library) != 0) return fail(r, where(in) + ": FreeType could not be started");
  if (FT_New_Memory_Face(f.library, in.bytes.data(), static_cast<FT_Long>(in.bytes.size()), index, &f.face) == 0) return true;
  return fail(r, where(in) + ": FreeType reads no font in it");
}

// ---- The size ----

struct strike {
  long face, index;  // the face of the file and its strike
  long pixels;       // its pixel size
};

// A strike's pixel size: a Windows font's pixel height, else the strike's pixels per em.
long strike_pixels(FT_Face face, const FT_Bitmap_Size& size) {
  FT_WinFNT_HeaderRec windows;
  if (FT_Get_WinFNT_Header(face, &windows) == 0) return windows.pixel_height;
  return size.y_ppem != 0 ? (size.y_ppem + 32) >> 6 : size.height;
}

// Every bitmap strike of every face of the file (a .FON holds one face a size).
bool strikes_of(const input& in, const freetype_face& first, std::vector<strike>& out, report& r) {
  for (long face = 0; face < first.face->num_faces; ++face) {
    freetype_face other;
    const freetype_face& f = face == 0 ? first : other;
    if (face != 0 && !open_face(in, face, other, r)) return false;
    for (long i = 0; i < f.face->num_fixed_sizes; ++i) {
      out.push_back({face, i, strike_pixels(f.face, f.face->available_sizes[i])});
    }
  }
  return true;
}

// "8, 10, 12": the strikes' pixel sizes.
std::string sizes_text(const std::vector<strike>& strikes) {
  std::string text;
  for (const strike& s : strikes) text += (text.empty() ? "" : ", ") + std::to_string(s.pixels);
  return text;
}

// The strike of --size N, or the only one without it; none for a scalable font drawn at N pixels.
bool choose_strike(const input& in, const options& opt, const freetype_face& f, std::optional<strike>& chosen, report& r) {
  std::vector<strike> strikes;
  if (!strikes_of(in, f, strikes, r)) return false;
  const bool scalable = FT_IS_SCALABLE(f.face);
  for (const strike& s : strikes) {
    if (opt.size && s.pixels == *opt.size) return chosen = s, true;
  }
  if (!opt.size && strikes.size() == 1 && !scalable) return chosen = strikes[0], true;
  if (opt.size && scalable) return true;
  if (opt.size) {
    return fail(r, where(in) + ": no bitmap strike of " + std::to_string(*opt.size) + " pixels; it has " + sizes_text(strikes));
  }
  r.hint = fit_hint::size;
  if (strikes.empty()) return fail(r, where(in) + ": a scalable font, read at a pixel size");
  return fail(r, where(in) + ": bitmap strikes of " + sizes_text(strikes) + " pixels, one to be chosen");
}

// The face set to the strike chosen, or to --size N pixels for its outlines (noted).
bool set_size(const input& in, const options& opt, freetype_face& f, report& r) {
  std::optional<strike> chosen;
  if (!choose_strike(in, opt, f, chosen, r)) return false;
  if (!chosen) {
    if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(*opt.size)) != 0) {
      return fail(r, where(in) + ": FreeType cannot draw it at " + std::to_string(*opt.size) + " pixels");
    }
    note(r, where(in) + ": no bitmap strike of " + std::to_string(*opt.size) +
                " pixels: its outlines are drawn in monochrome at that size");
    return true;
  }
  if (chosen->face != 0) {
    FT_Done_Face(f.face);
    f.face = nullptr;
    if (!open_face(in, chosen->face, f, r)) return false;
  }
  if (FT_Select_Size(f.face, static_cast<FT_Int>(chosen->index)) == 0) return true;
  return fail(r, where(in) + ": FreeType cannot select its strike of " + std::to_string(chosen->pixels) + " pixels");
}

// ---- The codes ----

struct coded {
  FT_ULong code;   // in the font's character map
  FT_UInt index;   // the glyph's
};

struct code_map {
  bool unicode = false;  // the codes are Unicode characters
  std::string charset;   // a bitmap font's registry and encoding, "KOI8-R"; empty when it has none
  std::vector<coded> glyphs;
};

// s in capitals (ASCII).
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return s;
}

// A bitmap font with a registry other than ISO10646 is at its own codes; others are Unicode
// where they have a Unicode map.
code_map codes_of(FT_Face face) {
  code_map m;
  const char *encoding = nullptr, *registry = nullptr;
  if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry != nullptr) {
    m.charset = std::string(registry) + (encoding != nullptr && *encoding ? std::string("-") + encoding : "");
  }
  FT_WinFNT_HeaderRec windows;
  if (FT_Get_WinFNT_Header(face, &windows) == 0) m.charset = "Windows character set " + std::to_string(windows.charset);
  const bool own_codes = !m.charset.empty() && upper(m.charset).rfind("ISO10646", 0) != 0;
  m.unicode = !own_codes && FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0;
  if (!m.unicode && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
  FT_UInt index = 0;
  for (FT_ULong code = FT_Get_First_Char(face, &index); index != 0; code = FT_Get_Next_Char(face, code, &index)) {
    m.glyphs.push_back({code, index});
  }
  return m;
}

// Where a glyph goes: its Unicode character by the code page of the options, or its own code.
std::optional<int> placed_code(const coded& c, const code_map& m, const options& opt) {
  if (m.unicode) return c.code <= 0x10FFFF ? code_of(unicode_text(1, static_cast<char32_t>(c.code)), opt) : std::nullopt;
  return c.code < static_cast<FT_ULong>(max_font_glyphs) ? std::optional<int>(static_cast<int>(c.code)) : std::nullopt;
}

// How the glyphs were placed, for the note: by which code page, or at which codes.
std::string placement_text(const code_map& m, const options& opt) {
  if (!m.unicode) return m.charset.empty() ? "at the font's own codes" : "at the codes of its " + m.charset;
  if (opt.table == codepage::none) return "a Unicode font, its glyphs at their code points below 256";
  const std::string page = opt.table == codepage::named ? opt.codepage_name : std::string("437");
  return "a Unicode font, its glyphs placed by code page " + page;
}

// ---- The glyphs ----

struct drawn {  // a glyph as FreeType draws it, from the origin on the baseline
  long left = 0, top = 0, width = 0, rows = 0, advance = 0;
  std::vector<bool> ink;  // row by row
  bool inked() const { return std::find(ink.begin(), ink.end(), true) != ink.end(); }
};

// Glyph index as FreeType draws it in monochrome (a grey strike's pixels from half up are ink);
// false for a glyph it cannot draw so (a colour one).
bool draw(FT_Face face, FT_UInt index, drawn& d) {
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& b = slot->bitmap;
  const bool drawable = b.pixel_mode == FT_PIXEL_MODE_MONO || b.pixel_mode == FT_PIXEL_MODE_GRAY;
  if (b.width > 0 && b.rows > 0 && (b.buffer == nullptr || !drawable)) return false;
  d.left = slot->bitmap_left, d.top = slot->bitmap_top, d.width = b.width, d.rows = b.rows;
  d.advance = (slot->advance.x + 32) >> 6;
  d.ink.assign(static_cast<size_t>(d.width * d.rows), false);
  for (long y = 0; y < d.rows; ++y) {
    const unsigned char* row = b.buffer + y * b.pitch;
    for (long x = 0; x < d.width; ++x) {
      const bool on = b.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - x % 8) & 1) != 0 : row[x] >= 128;
      d.ink[static_cast<size_t>(y * d.width + x)] = on;
    }
  }
  return true;
}

struct cell_box {
  long left = 0, top = 0, right = 0, bottom = 0;  // from the origin: columns left and right, rows above and below
};

// The advance most of the glyphs have: a fixed-width font's own, past the odd glyph with another.
long usual_advance(const std::vector<drawn>& glyphs) {
  std::map<long, long> counts;
  for (const drawn& d : glyphs) ++counts[d.advance];
  return std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })->first;
}

// The cell: the ascent and descent, and every glyph with ink whole; a fixed-width font's usual
// advance.
cell_box cell_of(FT_Face face, const std::vector<drawn>& glyphs) {
  const FT_Size_Metrics& m = face->size->metrics;
  cell_box c{0, (m.ascender + 32) >> 6, 0, (-m.descender + 32) >> 6};
  if (FT_IS_FIXED_WIDTH(face) && !glyphs.empty()) c.right = usual_advance(glyphs);
  for (const drawn& d : glyphs) {
    if (!d.inked()) continue;
    c.left = std::min(c.left, d.left), c.right = std::max(c.right, d.left + d.width);
    c.top = std::max(c.top, d.top), c.bottom = std::max(c.bottom, d.rows - d.top);
  }
  return c;
}

// The drawn glyph in the cell c, its origin at the cell's.
glyph cell_glyph(const drawn& d, const cell_box& c) {
  glyph g{};
  for (long y = 0; y < d.rows; ++y) {
    for (long x = 0; x < d.width; ++x) {
      if (d.ink[static_cast<size_t>(y * d.width + x)]) g[c.top - d.top + y] |= static_cast<glyph_row>(1 << (d.left - c.left + x));
    }
  }
  return g;
}

// The glyphs that go into the font, by code, and the ones the cell is made for: a bitmap font's
// every glyph, a scalable font's those that are placed.
struct reading {
  std::map<int, FT_UInt> placed;  // code, glyph index
  std::map<FT_UInt, drawn> glyphs;
  long dropped = 0;
};

// The codes of the font's glyphs by the options, and every glyph the cell is made for, drawn.
bool draw_all(const input& in, FT_Face face, const code_map& m, const options& opt, reading& g, report& r) {
  for (const coded& c : m.glyphs) {
    const std::optional<int> code = placed_code(c, m, opt);
    if (!code || !g.placed.emplace(*code, c.index).second) ++g.dropped;
  }
  std::vector<FT_UInt> wanted;
  for (const auto& [code, index] : g.placed) wanted.push_back(index);
  if (!FT_IS_SCALABLE(face)) {
    for (long i = 0; i < face->num_glyphs; ++i) wanted.push_back(static_cast<FT_UInt>(i));
  }
  for (FT_UInt index : wanted) {
    if (g.glyphs.count(index) != 0) continue;
    if (!draw(face, index, g.glyphs[index])) return fail(r, where(in) + ": FreeType cannot draw its glyph " + std::to_string(index));
    if (g.glyphs[index].width > 4 * max_glyph_height || g.glyphs[index].rows > 4 * max_glyph_height) {
      return fail(r, where(in) + ": glyph " + std::to_string(index) + " is " + std::to_string(g.glyphs[index].width) + "x" +
                         std::to_string(g.glyphs[index].rows) + " pixels; glyph13 holds " + std::to_string(max_glyph_width) +
                         "x" + std::to_string(max_glyph_height));
    }
  }
  return true;
}

// The placed glyphs in the font of the cell c, with their Unicode table unless --codepage none
// asked for the code points, and the cell's ascent and descent as its properties.
void put_glyphs(const reading& g, const code_map& m, const options& opt, const cell_box& c, font_data& font) {
  font = font_data{};
  font.width = static_cast<int>(c.right - c.left), font.height = static_cast<int>(c.top + c.bottom);
  const bool table = m.unicode && opt.table != codepage::none;
  for (const auto& [code, index] : g.placed) glyph_at(font, code) = cell_glyph(g.glyphs.at(index), c);
  for (const coded& k : m.glyphs) {
    const std::optional<int> code = placed_code(k, m, opt);
    if (table && code && g.placed.at(*code) == k.index) font.unicode[*code].push_back(unicode_text(1, static_cast<char32_t>(k.code)));
  }
  font.has_unicode = table;
  font.raw_codes = !table;
  font.properties = {{"FONT_ASCENT", std::to_string(c.top)}, {"FONT_DESCENT", std::to_string(c.bottom)}};
}

}  // namespace

bool read_freetype(const input& in, const options& opt, font_data& font, report& r) {
  freetype_face f;
  if (!open_face(in, 0, f, r) || !set_size(in, opt, f, r)) return false;
  const code_map m = codes_of(f.face);
  reading g;
  if (!draw_all(in, f.face, m, opt, g, r)) return false;
  if (g.placed.empty()) return fail(r, where(in) + ": none of its glyphs has a code glyph13 can place");
  std::vector<drawn> all;
  for (const auto& [index, d] : g.glyphs) all.push_back(d);
  const cell_box c = cell_of(f.face, all);
  const long width = c.right - c.left, height = c.top + c.bottom;
  if (width < 1 || width > max_glyph_width || height < 1 || height > max_glyph_height) {
    return fail(r, where(in) + ": the font's cell is " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels; glyph13 holds " + std::to_string(max_glyph_width) + "x" + std::to_string(max_glyph_height));
  }
  put_glyphs(g, m, opt, c, font);
  note(r, where(in) + ": " + placement_text(m, opt));
  if (g.dropped > 0) {
    note(r, where(in) + ": " + count_of(g.dropped, "glyph") + " " + has_have(g.dropped) + " no place among the codes and " +
                is_are(g.dropped) + " dropped");
  }
  return true;
}

}  // namespace glyph13
