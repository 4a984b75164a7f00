#include "graphics.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace {

// The part of an image row that lies on the screen: image columns first..last-1.
struct visible_span {
  int first, last;
};

visible_span columns_on_screen(int16_t x, uint16_t width) {
  return {std::max(0, -x), std::min<int>(width, screen_width - x)};
}

// Calls copy_row(screen row, image row) for every image row that lies on the screen; rows above
// the screen are passed over, and the first row below it ends the walk.
template <typename RowCopy>
void for_rows_on_screen(int16_t y, uint16_t height, RowCopy copy_row) {
  for (int r = std::max(0, -y); r < height && y + r < screen_height; ++r) copy_row(y + r, r);
}

}  // namespace

void put_image(int16_t x, int16_t y, const uint8_t* image, uint16_t width, uint16_t height, uint16_t option) {
  if (option != image_opaque && option != image_transparent) return;
  const visible_span span = columns_on_screen(x, width);
  if (span.first >= span.last) return;
  for_rows_on_screen(y, height, [&](int screen_row, int image_row) {
    const uint8_t* source = image + image_row * width + span.first;
    uint8_t* target = screen + (screen_row * screen_width + x + span.first);
    const int count = span.last - span.first;
    if (option == image_opaque) {
      std::memcpy(target, source, count);
      return;
    }
    for (int c = 0; c < count; ++c) {
      if (source[c] != 0) target[c] = source[c];
    }
  });
}

void get_image(int16_t x, int16_t y, uint8_t* image, uint16_t width, uint16_t height) {
  const visible_span span = columns_on_screen(x, width);
  if (span.first >= span.last) return;
  for_rows_on_screen(y, height, [&](int screen_row, int image_row) {
    std::memcpy(image + image_row * width + span.first, screen + (screen_row * screen_width + x + span.first),
                span.last - span.first);
  });
}
