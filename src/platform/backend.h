// SPDX-License-Identifier: MIT
// The backend contract: what the shared part of the platform layer and a backend give each other.
// Only files in src/platform include this header.
//
// The shared part (common.cpp, keyboard.cpp, mouse_driver.cpp, faults.cpp, vga_palette.cpp,
// files.cpp) is the emulated PC: frame buffer, graphics library, colour registers, keyboard,
// mouse driver, zero-filled memory and file streams. A backend is the outside world: it presents
// the picture and the colour registers, and it feeds keys, the pointer and the clock. Every
// backend defines the functions of the second list below (of the input, those of its kind), and
// nothing else of the machine's.
//
// A backend a person types on reports its keys to the shared keyboard (keyboard.h): each native
// key translated into a pc_key, with the shift state, the text typed and a request to close;
// the keyboard's table makes them keystrokes, and kbhit and getch are typed_keys.cpp's. The
// headless backend gives scripted keys through kbhit and getch of its own instead.
//
// To add a backend: write src/platform/NAME.cpp defining each function of "Defined by each
// backend", and add NAME to the list of backends in CMakeLists.txt with what it links (the build
// then takes -DGLYPH13_BACKEND=NAME), as a typing backend when it reports keys to the keyboard.
// headless.cpp is the smallest example; sdl.cpp the window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "glyph13/console_font.h"
#include "keyboard.h"  // the shared keyboard, which a backend reports its keys to
#include "platform.h"

// ---- Given by the shared part ----
// The keyboard: keyboard.h, included above.

using glyph13::console_font;               // the built-in 8x8 font of console text on the picture
bool graphics_mode_on();                     // true from _setvideomode(19) to _setvideomode(-1)
const uint8_t* dac_registers();              // the 256 red, green, blue colour registers, 0-63 each
bool interrupts_masked();                    // true between disable_interrupts and enable_interrupts
void reset_mouse_driver();                   // driver as at power-on: default range, no handler
void report_pointer(uint16_t x, uint16_t y, uint16_t buttons);  // the pointer moved or a button changed;
                                             // x in half pixels, buttons as function 3 gives them
void deliver_mouse_events();                 // calls the event handler for events that arrived,
                                             // unless interrupts are masked
void read_wall_clock(timeb* reading);        // the system's clock, for backends whose ftime is the real time

// The emulated 70 Hz display of the window and the page, timed from the moment the mode was
// entered in units of 1/70 ns, so that a frame is exactly 10^9 units. Phase 2n is the drawing
// part of frame n, phase 2n + 1 its last half millisecond, the vertical retrace.
inline constexpr int64_t display_units_per_ns = 70;
int64_t display_phase_at(int64_t units);     // the phase under way at that time
int64_t display_phase_start(int64_t phase);  // the time the phase begins
int display_ms_to_next_frame(int64_t units); // whole milliseconds until the next frame, at least 1

// The machine's memory: allocate_zeroed and release of platform.h, the same for every backend,
// with the faults a test asks for through its backend's test API.
void faults_reset();                         // counts zero, nothing fails; file operations counted
void faults_fail_allocation(long index);     // allocation number index (0 = the next) returns null
long faults_allocations();                   // blocks handed out since the reset
long faults_releases();                      // blocks given back since the reset
long faults_unknown_releases();              // release calls with a pointer that was not live
void faults_fail_file_operation(long index); // file operation number index (0 = the next) fails
long faults_file_operations();               // file operations since the reset

// ---- Defined by each backend ----

// The display.
void backend_open_display();                              // the graphics mode was entered
void backend_close_display();                             // the start mode is back
void backend_colors_changed();                            // colour registers were written
bool backend_retrace_bit();                               // true during a vertical retrace (70 a second)
void backend_write_stdout(const char* text, size_t length);  // console text for standard output

// The mouse.
void backend_move_pointer(uint16_t x, uint16_t y);        // the driver set the position (x in half pixels)
void backend_mouse_called(const mouse_registers& before, const mouse_registers& after);  // a driver call

// The input. A typing backend (sdl, web) defines the two waits that kbhit and getch of
// typed_keys.cpp go through; the headless backend defines kbhit and getch, as platform.h
// declares them, itself.
bool backend_take_input();   // takes the keys and pointer events that came; true when it gave the
                             // mouse driver what the program reads before anything else (a button
                             // pressed or released; on the page, any pointer event)
void backend_wait_for_input(bool until_next_frame);  // shows the picture and waits, never spinning,
                             // until input comes (or, until_next_frame, at most to the next frame)

// The clipboard, as platform.h declares it: put_clipboard_text and clipboard_text.

// The clock, as platform.h declares it for the editor.
void ftime(timeb* reading);  // the wall clock, or the backend's own clock
int ms_to_timed_step();       // milliseconds of the wall clock to the step clock_step_due_in last
                              // announced (0 when it is due, -1 when none was)
