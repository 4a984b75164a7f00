// What the shared part of the platform layer and a backend (SDL2 or headless) give each other.
// Only files in src/platform include this header.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Given by the shared part ----

extern const uint8_t console_font[256][8];  // the built-in 8x8 font of console text on the picture
bool graphics_mode_on();                     // true from _setvideomode(19) to _setvideomode(-1)
const uint8_t* dac_registers();              // the 256 red, green, blue colour registers, 0-63 each
bool interrupts_masked();                    // true between disable_interrupts and enable_interrupts

// ---- Given by each backend ----

void backend_open_display();                              // the graphics mode was entered
void backend_close_display();                             // the start mode is back
void backend_colors_changed();                            // colour registers were written
bool backend_retrace_bit();                               // true during a vertical retrace
void backend_write_stdout(const char* text, size_t length);  // console text for standard output
