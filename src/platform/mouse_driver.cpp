// SPDX-License-Identifier: MIT
// The mouse driver, as a DOS program reaches it through interrupt 33h. Backends report where the
// pointer is and which buttons are down; the driver keeps the position within its range, answers
// the program's calls, and calls the program's event handler for the events of its mask, between
// two steps of the program and never while interrupts are masked.
#include <algorithm>
#include <iterator>

#include "backend.h"
#include "platform.h"

namespace {

// Event mask bits of function 14h.
constexpr uint16_t moved = 1;
constexpr uint16_t pressed[3] = {2, 8, 32};    // left, right, middle
constexpr uint16_t released[3] = {4, 16, 64};

struct range {
  uint16_t lowest, highest;
};

uint16_t pointer_x = 320, pointer_y = 100, buttons = 0;
range horizontal{0, 639}, vertical{0, 199};
uint16_t handler_segment = 0, handler_offset = 0, handler_mask = 0;
uint16_t pending_events = 0;

// Far addresses of routines: one code segment, and a table of the routines handed out so far.
constexpr uint16_t routine_segment = 0x1000;
constexpr uint16_t routine_spacing = 0x10;
far_routine routines[16];
int routine_count = 0;

far_routine routine_at(uint16_t segment, uint16_t offset) {
  if (segment != routine_segment || offset % routine_spacing != 0) return nullptr;
  const int index = offset / routine_spacing - 1;
  return index >= 0 && index < routine_count ? routines[index] : nullptr;
}

uint16_t clamp_to(range r, uint16_t value) { return std::clamp(value, r.lowest, r.highest); }

range ordered(uint16_t a, uint16_t b) { return {std::min(a, b), std::max(a, b)}; }

void keep_pointer_in_range() {
  pointer_x = clamp_to(horizontal, pointer_x);
  pointer_y = clamp_to(vertical, pointer_y);
}

void exchange_handlers(mouse_registers& r) {
  const uint16_t mask = handler_mask, segment = handler_segment, offset = handler_offset;
  handler_mask = r.cx;
  handler_segment = r.es;
  handler_offset = r.dx;
  pending_events = 0;
  r.cx = mask;
  r.es = segment;
  r.dx = offset;
}

void run_function(mouse_registers& r) {
  switch (r.ax) {
    case mouse_read_position:
      r.bx = buttons;
      r.cx = pointer_x;
      r.dx = pointer_y;
      break;
    case mouse_set_position:
      pointer_x = r.cx;
      pointer_y = r.dx;
      keep_pointer_in_range();
      backend_move_pointer(pointer_x, pointer_y);
      break;
    case mouse_set_horizontal_range:
      horizontal = ordered(r.cx, r.dx);
      keep_pointer_in_range();
      break;
    case mouse_set_vertical_range:
      vertical = ordered(r.cx, r.dx);
      keep_pointer_in_range();
      break;
    case mouse_exchange_handlers: exchange_handlers(r); break;
    default: break;
  }
}

}  // namespace

void mouse_interrupt(mouse_registers& registers) {
  const mouse_registers before = registers;
  run_function(registers);
  backend_mouse_called(before, registers);
}

void far_address_of(far_routine routine, uint16_t& segment, uint16_t& offset) {
  segment = offset = 0;
  if (routine == nullptr) return;
  int index = std::find(routines, routines + routine_count, routine) - routines;
  if (index == routine_count) {
    if (routine_count == static_cast<int>(std::size(routines))) return;  // the table is full
    routines[routine_count++] = routine;
  }
  segment = routine_segment;
  offset = static_cast<uint16_t>(routine_spacing * (index + 1));
}

void reset_mouse_driver() {
  pointer_x = 320;
  pointer_y = 100;
  buttons = 0;
  horizontal = {0, 639};
  vertical = {0, 199};
  handler_segment = handler_offset = handler_mask = 0;
  pending_events = 0;
}

void report_pointer(uint16_t x, uint16_t y, uint16_t new_buttons) {
  uint16_t events = 0;
  const uint16_t old_x = pointer_x, old_y = pointer_y;
  pointer_x = x;
  pointer_y = y;
  keep_pointer_in_range();
  if (pointer_x != old_x || pointer_y != old_y) events |= moved;
  for (int b = 0; b < 3; ++b) {
    const bool was = buttons >> b & 1, is = new_buttons >> b & 1;
    if (is && !was) events |= pressed[b];
    if (was && !is) events |= released[b];
  }
  buttons = new_buttons;
  pending_events |= events & handler_mask;
}

void deliver_mouse_events() {
  if (pending_events == 0 || interrupts_masked()) return;
  pending_events = 0;
  const far_routine handler = routine_at(handler_segment, handler_offset);
  if (handler != nullptr) handler();
}
