// SPDX-License-Identifier: MIT
#include "text.h"

#include "platform/platform.h"

// Sets the position, row before column; "%s" keeps percent signs literal.
void print(const char* string, uint16_t x, uint16_t y) {
  gfxlib::_settextposition(static_cast<int16_t>(y), static_cast<int16_t>(x));
  console_printf("%s", string);
}
