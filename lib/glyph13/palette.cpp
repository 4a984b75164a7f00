// SPDX-License-Identifier: MIT
// Palettes: the editor's 768 bytes of 6-bit values, and GIMP's and Paint Shop Pro's text files of
// 8-bit values. 6 bits become 8 as v·255/63 rounded, 8 become 6 as the nearest 6-bit value, so
// that every 6-bit value comes back unchanged.
#include <cstdio>
#include <sstream>

#include "convert.h"
#include "color_levels.h"

namespace glyph13 {

namespace {

// Converts 768-byte palettes between raw 6-bit data and two text formats of 8-bit colours. The
// text readers check a signature line, then pass each colour line through read_colour, which
// parses it, scales it down and stores it. They write only the entries they find, so the palette
// must arrive zeroed for the rest to be black. The text writers first run check_six_bit, then
// scale each entry up in colour_line. The raw pair copies bytes without scaling or checking them.
std::string entry_count_text(long n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// The counts a palette file of 8-bit colours may have: up to 256 entries, the rest black.
void note_entries(const input& in, long entries, report& r) {
  if (entries < 256) note(r, where(in) + ": " + entry_count_text(entries) + "; entries " + std::to_string(entries) + " to 255 are black");
  if (entries > 256) note(r, where(in) + ": " + entry_count_text(entries) + "; those past 255 are dropped");
}

// "R G B" and anything after them; each 0-255.
bool parse_rgb(const std::string& line, int rgb[3]) {
  std::istringstream in(line);
  for (int i = 0; i < 3; ++i) {
    long v;
    // A missing, non-numeric or overflowing number fails the extraction, so v is compared only
    // once it holds a parsed value.
    if (!(in >> v) || v < 0 || v > 255) return false;
    rgb[i] = static_cast<int>(v);
  }
  // The third number must end at a blank or the end of the line: "1 2 3 Red" passes, "1 2 3.5"
  // does not.
  const int next = in.peek();
  return next == EOF || next == ' ' || next == '\t';
}

bool read_colour(const input& in, const std::string& line, size_t n, long entry, palette_data& pal, report& r) {
  int rgb[3];
  if (!parse_rgb(line, rgb)) return fail(r, at_line(in, n) + ": expected red, green and blue values 0-255");
  // Entries past 255 are still parsed, so a malformed line there fails the file, but storing them
  // would index beyond the palette.
  if (entry >= 256) return true;
  for (int i = 0; i < 3; ++i) pal[entry * 3 + i] = eight_to_six(static_cast<uint8_t>(rgb[i]));
  return true;
}

// The 8-bit red, green and blue of an entry; padded to columns of three.
std::string colour_line(const palette_data& pal, int entry, bool padded) {
  char line[64];
  std::snprintf(line, sizeof line, padded ? "%3d %3d %3d" : "%d %d %d", six_to_eight(pal[entry * 3]),
                six_to_eight(pal[entry * 3 + 1]), six_to_eight(pal[entry * 3 + 2]));
  return line;
}

// Tested on every line after the signature, so comments and blank lines between colours take up no
// entry number.
bool gpl_header_line(const std::string& line) {
  return line.empty() || line[0] == '#' || line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0;
}

}  // namespace

uint8_t six_to_eight(uint8_t v) { return expand_color_level(v); }

// Adding 127, just under half of 255, rounds to nearest: 130 gives (8190 + 127) / 255 = 32. The
// product is computed as int, so it cannot overflow.
uint8_t eight_to_six(uint8_t v) { return static_cast<uint8_t>((v * 63 + 127) / 255); }

bool check_six_bit(const palette_data& pal, const std::string& source, report& r) {
  static const char* const channels[] = {"red", "green", "blue"};
  for (int i = 0; i < palette_size; ++i) {
    if (pal[i] > 63) {
      // Three bytes make an entry, so offset 767 is entry 255, blue. Only the first bad value is
      // reported.
      return fail(r, source + ": offset " + std::to_string(i) + ": entry " + std::to_string(i / 3) + " " +
                         channels[i % 3] + " is " + std::to_string(pal[i]) +
                         ", above 63: 8-bit colours cannot carry it; only a .pal keeps it");
    }
  }
  return true;
}

bool read_pal(const input& in, const options&, palette_data& pal, report& r) {
  const size_t size = in.bytes.size();
  if (size < palette_size) {
    note(r, where(in) + ": " + std::to_string(size) + " bytes, short of 768: the rest of the palette is 0, as the editor reads it");
  } else if (size > palette_size) {
    note(r, where(in) + ": the " + std::to_string(size - palette_size) + " bytes after the first 768 are not read");
  }
  // Values above 63 are kept here; they are refused only when a text format is written.
  for (size_t i = 0; i < std::min<size_t>(size, palette_size); ++i) pal[i] = in.bytes[i];
  return true;
}

bool write_pal(const palette_data& pal, const options&, std::string& out, report&) {
  out.assign(pal.begin(), pal.end());
  return true;
}

bool read_gpl(const input& in, const options&, palette_data& pal, report& r) {
  const std::vector<std::string> lines = text_lines(in.bytes);
  if (lines.empty() || trim(lines[0]) != "GIMP Palette") return fail(r, at_line(in, 1) + ": not a GIMP palette (no 'GIMP Palette' line)");
  long entries = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string line = trim(lines[i]);
    if (gpl_header_line(line)) continue;
    // entries++ passes the number before the increment, so the first colour is entry 0; i + 1 is
    // the line number counted from 1.
    if (!read_colour(in, line, i + 1, entries++, pal, r)) return false;
  }
  note_entries(in, entries, r);
  return true;
}

bool write_gpl(const palette_data& pal, const options& opt, std::string& out, report& r) {
  // Checked before out is touched, so a refused palette leaves it as it was.
  if (!check_six_bit(pal, opt.input, r)) return false;
  out = "GIMP Palette\nName: " + opt.name + "\nColumns: 16\n# made by glyph13-convert from 6-bit values\n";
  for (int entry = 0; entry < 256; ++entry) out += colour_line(pal, entry, true) + "\tIndex " + std::to_string(entry) + "\n";
  return true;
}

bool read_jasc(const input& in, const options&, palette_data& pal, report& r) {
  const std::vector<std::string> lines = text_lines(in.bytes);
  if (lines.empty() || trim(lines[0]) != "JASC-PAL") return fail(r, at_line(in, 1) + ": not a JASC palette (no 'JASC-PAL' line)");
  if (lines.size() < 2 || trim(lines[1]) != "0100") return fail(r, at_line(in, 2) + ": expected the version 0100");
  // The line count is tested first because lines[2] exists only from three lines on.
  const std::optional<long> count = lines.size() < 3 ? std::nullopt : parse_number(trim(lines[2]), false);
  if (!count || *count == 0) return fail(r, at_line(in, 3) + ": expected the number of colours");
  for (long entry = 0; entry < *count; ++entry) {
    // Three header lines come first, so entry 0 is at index 3, the file's fourth line.
    const size_t i = static_cast<size_t>(entry) + 3;
    // Tested for each entry, so an overstated count stops where the lines end. Lines beyond the
    // count are ignored, while a blank line within it fails as a colour.
    if (i >= lines.size()) {
      return fail(r, at_line(in, lines.size()) + ": the file ends after " + entry_count_text(entry) + " of " +
                         std::to_string(*count));
    }
    if (!read_colour(in, trim(lines[i]), i + 1, entry, pal, r)) return false;
  }
  note_entries(in, *count, r);
  return true;
}

bool write_jasc(const palette_data& pal, const options& opt, std::string& out, report& r) {
  if (!check_six_bit(pal, opt.input, r)) return false;
  // The 256 declared here must match the number of lines the loop writes, as read_jasc relies on
  // it.
  out = "JASC-PAL\r\n0100\r\n256\r\n";
  for (int entry = 0; entry < 256; ++entry) out += colour_line(pal, entry, false) + "\r\n";
  return true;
}

}  // namespace glyph13
