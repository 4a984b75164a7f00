// SPDX-License-Identifier: MIT
#include "sliders.h"

#include <algorithm>
#include <cstdio>

#include "editor.h"
#include "font.h"
#include "palette.h"

namespace {

constexpr uint8_t label_color = 7;
constexpr int highest = 63;
constexpr int16_t name_row = 112;   // the names, in the free rows of the column above the panel
constexpr int16_t value_row = 120;  // the values under them, right above the sliders' frames
const char* const names[3] = {"R", "G", "B"};

}  // namespace

int slider_under(uint16_t mx, uint16_t my) {
  for (int k = 0; k < 3; ++k) {
    const screen_box bar = slider_box(k);
    if (mx >= bar.left && mx <= bar.right && my >= bar.top && my <= bar.bottom) return k;
  }
  return -1;
}

void slide_to(int k, uint16_t my) {
  palette[3 * current_color + k] = static_cast<uint8_t>(std::clamp(slider_box(k).bottom - my, 0, highest));
  set_palette();
}

// The values of two digits over the bars, spread 7 columns a slider further apart than the bars
// so that a gap stands between two values (the three fill the column), each name centred over its
// value.
void put_slider_labels() {
  for (int k = 0; k < 3; ++k) {
    const int16_t value_left = static_cast<int16_t>(slider_box(k).left - 8 + 7 * k);
    char value[4];
    std::snprintf(value, sizeof value, "%2d", std::min<int>(palette[3 * current_color + k], highest));
    put_string(static_cast<int16_t>(value_left + 4), name_row, names[k], label_color, option_opaque);
    put_string(value_left, value_row, value, label_color, option_opaque);
  }
}
