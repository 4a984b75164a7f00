// What the shared part of the platform layer and a backend (SDL2 or headless) give each other.
// Only files in src/platform include this header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform.h"

// ---- Given by the shared part ----

extern const uint8_t console_font[256][8];  // the built-in 8x8 font of console text on the picture
bool graphics_mode_on();                     // true from _setvideomode(19) to _setvideomode(-1)
const uint8_t* dac_registers();              // the 256 red, green, blue colour registers, 0-63 each
bool interrupts_masked();                    // true between disable_interrupts and enable_interrupts
void reset_mouse_driver();                   // driver as at power-on: default range, no handler
void report_pointer(uint16_t x, uint16_t y, uint16_t buttons);  // the pointer moved or a button changed;
                                             // x in half pixels, buttons as function 3 gives them
void deliver_mouse_events();                 // calls the event handler for events that arrived,
                                             // unless interrupts are masked

// ---- Given by each backend ----

void backend_open_display();                              // the graphics mode was entered
void backend_close_display();                             // the start mode is back
void backend_colors_changed();                            // colour registers were written
bool backend_retrace_bit();                               // true during a vertical retrace
void backend_write_stdout(const char* text, size_t length);  // console text for standard output
void backend_move_pointer(uint16_t x, uint16_t y);        // the driver set the position (x in half pixels)
void backend_mouse_called(const mouse_registers& before, const mouse_registers& after);  // a driver call
bool backend_file_operation_fails();                      // true when this file operation is to fail
