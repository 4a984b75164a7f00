// SPDX-License-Identifier: MIT
#include "guides.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "documents.h"
#include "glyph13/convert.h"
#include "platform/platform.h"
#include "sized.h"

namespace {

constexpr uint8_t frame_color = 4;                 // the lines between the grid's cells
constexpr uint8_t guide_colors[3] = {14, 11, 10};  // baseline, cap height, x-height
constexpr int grid_area = 128;                     // the grid's square

// A format's names of the three guides, and how its baseline is told.
struct guide_names {
  const char* format;
  const char* names[3];  // by guide
  bool from_bottom;      // the baseline's value is its rise over the cell's bottom (yaff's shift-up, <= 0)
  bool baseline_fixed;   // the baseline places the glyphs in the file: it stays as read
};
constexpr guide_names bdf_names = {"bdf", {"FONT_ASCENT", "CAP_HEIGHT", "X_HEIGHT"}, false, true};
constexpr guide_names yaff_names = {"yaff", {"shift-up", "cap-height", "x-height"}, true, false};
constexpr guide_names memory_names = {"", {"FONT_ASCENT", "CAP_HEIGHT", "X_HEIGHT"}, false, false};

const guide_names& names_of_font() {
  const std::string format = font_document_format();
  if (format == bdf_names.format) return bdf_names;
  return format == yaff_names.format ? yaff_names : memory_names;
}

const char* name_of(guide g) { return names_of_font().names[static_cast<int>(g)]; }

// The font's property of that name, when it has one.
glyph13::font_property* property_named(const char* name) {
  std::vector<glyph13::font_property>& properties = store().properties;
  const auto p = std::find_if(properties.begin(), properties.end(), [name](const glyph13::font_property& q) { return q.name == name; });
  return p == properties.end() ? nullptr : &*p;
}

// The property's value as a whole number, when it is one.
std::optional<int> number_named(const char* name) {
  const glyph13::font_property* p = property_named(name);
  if (p == nullptr || p->value.empty()) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(p->value.c_str(), &end, 10);
  if (*end != '\0' || value < -glyph13::max_glyph_height || value > 2 * glyph13::max_glyph_height) return std::nullopt;
  return static_cast<int>(value);
}

void set_number(const char* name, int value) {
  if (glyph13::font_property* p = property_named(name)) {
    p->value = std::to_string(value);
  } else {
    store().properties.push_back({name, std::to_string(value)});
  }
  note_store_change();
}

int glyph_height() { return store().height; }

// The baseline the font gives, else ours.
int baseline_or_ours() {
  return guide_line(guide::baseline).value_or(glyph_height() - glyph13::font_descent(glyph_height()));
}

}  // namespace

std::optional<int> guide_line(guide g) {
  const std::optional<int> value = number_named(name_of(g));
  if (!value) return std::nullopt;
  if (g != guide::baseline) return baseline_or_ours() - *value;
  return names_of_font().from_bottom ? glyph_height() + *value : *value;
}

bool set_guide(guide g, int cursor_row, std::string& message) {
  const guide_names& names = names_of_font();
  if (g == guide::baseline) {
    if (names.baseline_fixed) {
      message = "the baseline of a BDF is the origin its glyphs stand on: FONT_ASCENT stays";
      return false;
    }
    set_number(name_of(g), names.from_bottom ? cursor_row + 1 - glyph_height() : cursor_row + 1);
    return true;
  }
  const int height = baseline_or_ours() - cursor_row;
  if (height <= 0) {
    message = std::string(g == guide::cap_height ? "the cap height" : "the x-height") + " lies above the baseline";
    return false;
  }
  set_number(name_of(g), height);
  return true;
}

void put_guides(int columns, int rows, int pitch) {
  const int width = columns * pitch;
  auto put_line = [&](int line, uint8_t color) {
    for (int py : {pitch * line - 1, pitch * line}) {
      if (py >= 0 && py < std::min(grid_area, rows * pitch + 1)) fill_pixels(screen + py * screen_width, color, width);
    }
  };
  for (int line = 0; line <= rows; ++line) put_line(line, frame_color);
  for (guide g : {guide::x_height, guide::cap_height, guide::baseline}) {
    const std::optional<int> line = guide_line(g);
    if (line && *line >= 0 && *line <= rows) put_line(*line, guide_colors[static_cast<int>(g)]);
  }
}
