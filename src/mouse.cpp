// SPDX-License-Identifier: MIT
#include "mouse.h"

#include "graphics.h"
#include "palette.h"
#include "platform/platform.h"

// Requests reach the mouse driver as register sets, and the answers land in globals that both
// polling (read_mouse) and the event handler write. The driver's columns are halved on the way in
// and doubled on the way out; rows pass unchanged. The cursor is drawn and erased at the current
// mouse_x and mouse_y, so hide_mouse has to run before they change, or the saved background lands
// in the wrong place.
uint16_t mouse_x = 0;
uint16_t mouse_y = 0;
uint8_t mouse_1 = 0;
uint8_t mouse_2 = 0;
uint8_t mouse_3 = 0;
uint16_t mouse_status = 0;
uint16_t old_mouse_offset = 0;
uint16_t old_mouse_segment = 0;
uint16_t old_mouse_mask = 0;
uint8_t* mouse_cursor = nullptr;
uint8_t* mouse_background = nullptr;

namespace {

constexpr uint16_t all_events = 0x7F;  // movement, and press and release of each button

mouse_registers call_driver(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
  mouse_registers r{function, 0, cx, dx, 0};
  mouse_interrupt(r);
  return r;
}

// The driver counts columns in half pixels.
uint16_t to_driver_column(int16_t column) { return static_cast<uint16_t>(2 * column); }

}  // namespace

void read_mouse() {
  const mouse_registers r = call_driver(mouse_read_position);
  mouse_x = r.cx / 2;
  mouse_y = r.dx;
  mouse_1 = r.bx & 1;
  // The shift binds before the mask: a button word of 5 gives mouse_1 = 1, mouse_2 = 0 and mouse_3
  // = 1.
  mouse_2 = r.bx >> 1 & 1;
  mouse_3 = r.bx >> 2 & 1;
}

void set_mouse(int16_t value) { call_driver(static_cast<uint16_t>(value & 0xFF)); }

void restrict_mouse(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  call_driver(mouse_set_horizontal_range, to_driver_column(x1), to_driver_column(x2));
  call_driver(mouse_set_vertical_range, static_cast<uint16_t>(y1), static_cast<uint16_t>(y2));
}

void position_mouse(int16_t x, int16_t y) { call_driver(mouse_set_position, to_driver_column(x), static_cast<uint16_t>(y)); }

// The exchange returns the previous handler and mask in the registers that carried ours. A second
// install without a removal would overwrite them with our own.
void install_mouse_handler() {
  mouse_registers r{mouse_exchange_handlers, 0, all_events, 0, 0};
  far_address_of(mouse_handler, r.es, r.dx);
  mouse_interrupt(r);
  old_mouse_mask = r.cx;
  old_mouse_offset = r.dx;
  old_mouse_segment = r.es;
}

void remove_mouse_handler() {
  mouse_registers r{mouse_exchange_handlers, 0, old_mouse_mask, old_mouse_offset, old_mouse_segment};
  mouse_interrupt(r);
}

void mouse_handler() {
  if (palette_flag == 1) return;  // the colour registers are being loaded: stand aside
  const mouse_registers r = call_driver(mouse_read_position);
  mouse_x = r.cx / 2;
  mouse_y = r.dx;
  mouse_status = r.bx;
  mouse_1 = r.bx & 1;
  mouse_2 = r.bx >> 1 & 1;  // kept like mouse_1, from the same button word
  mouse_3 = r.bx >> 2 & 1;
  // Puts the driver back on a whole pixel: column 321 becomes mouse_x 160 and is set to 320.
  call_driver(mouse_set_position, to_driver_column(static_cast<int16_t>(mouse_x)), mouse_y);
}

// Near an edge, the buffer's off-screen bytes stay stale, which is harmless because put_image
// clips the same pixels.
void refresh_mouse() {
  if (mouse_background == nullptr) return;
  get_image(static_cast<int16_t>(mouse_x), static_cast<int16_t>(mouse_y), mouse_background, cursor_size, cursor_size);
}

void hide_mouse() {
  if (mouse_background == nullptr) return;
  put_image(static_cast<int16_t>(mouse_x), static_cast<int16_t>(mouse_y), mouse_background, cursor_size,
            cursor_size, image_opaque);
}

void show_mouse() {
  if (mouse_cursor == nullptr || mouse_background == nullptr) return;  // never drawn when it cannot be hidden
  put_image(static_cast<int16_t>(mouse_x), static_cast<int16_t>(mouse_y), mouse_cursor, cursor_size, cursor_size,
            image_transparent);
}

// Saving must come first, or the cursor itself would become part of the background.
void update_mouse() {
  refresh_mouse();
  show_mouse();
}
