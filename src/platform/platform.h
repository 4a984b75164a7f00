// SPDX-License-Identifier: MIT
// The machine the editor runs on: the 320x200, 256-colour display with its frame buffer and colour
// registers, the graphics library, the keyboard, the clock, the input status port, interrupt masking,
// zero-filled memory, file streams and standard output. One backend is linked in: SDL2 for a real
// window, or headless for tests and scripted runs; backend.h is the contract between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "glyph13/color_levels.h"  // 6-bit colour levels as 8-bit ones
#include "glyph13/files.h"         // file streams: the library's file layer

// The file layer and the colour levels under the names the editor's modules use.
using glyph13::expand_color_level;
using glyph13::file_close;
using glyph13::file_commit;
using glyph13::file_fault_check;
using glyph13::file_fingerprint;
using glyph13::file_fingerprint_of;
using glyph13::file_open_read;
using glyph13::file_open_replace;
using glyph13::file_read;
using glyph13::file_stream;
using glyph13::file_write;
using glyph13::remove_stale_temporaries_beside;
using glyph13::replace_watch;
using glyph13::set_file_fault_check;
using glyph13::set_unnamed_temporaries;
using glyph13::watch_next_replace;

// ---- Frame buffer -------------------------------------------------------------------------------

inline constexpr int screen_width = 320;   // pixels per row of the graphics mode
inline constexpr int screen_height = 200;  // rows of the graphics mode
inline constexpr int screen_size = screen_width * screen_height;  // bytes in the frame buffer

extern uint8_t* const screen;  // the 64,000-byte picture, pixel (x, y) at 320*y + x

// Fills count pixels from at on with color. Most spans the editor draws are a few pixels long, so
// spans up to 16 are written with two overlapping stores rather than a library call.
inline void fill_pixels(uint8_t* at, uint8_t color, int count) {
  const uint64_t eight = 0x0101010101010101ull * color;
  if (count >= 8 && count <= 16) {
    std::memcpy(at, &eight, 8);
    std::memcpy(at + count - 8, &eight, 8);
  } else if (count >= 4 && count < 8) {
    std::memcpy(at, &eight, 4);
    std::memcpy(at + count - 4, &eight, 4);
  } else if (count > 16) {
    std::memset(at, color, count);
  } else {
    for (int i = 0; i < count; ++i) at[i] = color;
  }
}

// ---- Graphics library ---------------------------------------------------------------------------
// The library's names start with '_', which is reserved at global scope, so they live in a namespace.
namespace gfxlib {

inline constexpr int16_t graphics_mode = 19;     // 320x200 with 256 colours
inline constexpr int16_t default_mode = -1;      // the mode the program started in
inline constexpr int16_t fill_interior = 3;      // _rectangle control: filled
inline constexpr int16_t border_only = 2;        // _rectangle control: one-pixel outline

void _setvideomode(int16_t mode);                // 19: clear picture, default colours; -1: leave it
void _setcolor(int16_t color);                   // colour of every later _rectangle
void _rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // clipped to the screen
void _settextposition(int16_t row, int16_t column);  // text position of the next console text (1-based)

}  // namespace gfxlib

// ---- Standard output ----------------------------------------------------------------------------

// printf to standard output; while the graphics mode is up the text also appears on the picture
// at the text position, as a DOS console showed it.
void console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A program that shows its messages in a place of its own takes the console text there: from then
// on the text still goes to standard output, then to take rather than onto the picture, whether
// the graphics mode is up or not. Null: the picture again.
void take_console_text(void (*take)(const char* text, size_t length));

// ---- Keyboard -----------------------------------------------------------------------------------

// A keystroke as the keyboard buffer holds it: a character's code, or for an extended key (an
// arrow, a function key) 0 and the key's scan code. getch gives it as one code, or as 0 and then
// the scan code.
struct keystroke {
  int16_t code;      // the character's code; 0 for an extended key
  int16_t scan = 0;  // an extended key's scan code
  bool operator==(const keystroke&) const = default;
};
constexpr keystroke extended_key(int16_t scan) { return {0, scan}; }  // the keystroke of an extended key
constexpr bool is_extended(keystroke stroke) { return stroke.code == 0; }  // an extended key's

int16_t kbhit();  // non-zero when a keystroke is waiting; the keystroke stays waiting
int16_t getch();  // waits for the next keystroke, 0-255; extended keys come as 0, then the scan code
keystroke read_keystroke();  // getch for a whole keystroke: an extended key's two codes as one
// Closing the window makes every later keystroke ESC, so the program leaves; a program that asks
// first calls this, and keys come from the keyboard again.
void withdraw_close_request();
// The program's test of the keystrokes it has commands for. A key that has a use of its own
// outside the program too (a browser's Ctrl+letters and function keys) stays the program's only
// when the test says so; without a test, none does.
void claim_keystrokes(bool (*has_command)(keystroke stroke));
// The program has work that is not in its files, or none now: the page warns of it before it
// is closed, which ends the program without its ESC.
void report_unsaved_work(bool unsaved);

// The keyboard flags byte as the BIOS keeps it: which shift keys are held and which locks are on.
uint8_t bios_shift_state();
inline constexpr uint8_t shift_right_held = 0x01;
inline constexpr uint8_t shift_left_held = 0x02;
inline constexpr uint8_t ctrl_held = 0x04;
inline constexpr uint8_t alt_held = 0x08;
inline constexpr uint8_t num_lock_on = 0x20;
inline constexpr uint8_t caps_lock_on = 0x40;

inline constexpr int16_t key_escape = 27;  // the ESC key's code

// PC scan codes of the extended keys, as getch gives them after the 0.
inline constexpr int16_t scan_f1 = 59;         // F1 to F10 are 59 to 68
inline constexpr int16_t scan_f2 = 60;
inline constexpr int16_t scan_f10 = 68;
inline constexpr int16_t scan_home = 71;
inline constexpr int16_t scan_up = 72;
inline constexpr int16_t scan_page_up = 73;
inline constexpr int16_t scan_left = 75;
inline constexpr int16_t scan_right = 77;
inline constexpr int16_t scan_end = 79;
inline constexpr int16_t scan_down = 80;
inline constexpr int16_t scan_page_down = 81;
inline constexpr int16_t scan_insert = 82;
inline constexpr int16_t scan_delete = 83;
inline constexpr int16_t scan_f11 = 133;
inline constexpr int16_t scan_f12 = 134;
inline constexpr int16_t scan_ctrl_left = 115;   // Ctrl with an arrow
inline constexpr int16_t scan_ctrl_right = 116;
inline constexpr int16_t scan_ctrl_up = 141;
inline constexpr int16_t scan_ctrl_down = 145;

// ---- Clipboard ----------------------------------------------------------------------------------
// The desktop's clipboard, as text: the window system's in the window, the browser's (or, where the
// browser does not let the page at it, the page's own) in the page, a store of the process's own
// headless. Glyphs go on it as text, so they go between editors and text editors.

void put_clipboard_text(const std::string& text);  // the clipboard holds text
std::string clipboard_text();                       // what it holds; "" for nothing or no text

// ---- Clock --------------------------------------------------------------------------------------

struct timeb {         // the run-time library's clock record
  int32_t time;        // seconds since 1 January 1970
  uint16_t millitm;    // milliseconds within that second
  int16_t timezone;    // not used
  int16_t dstflag;     // not used
};
void ftime(timeb* reading);  // fills the record with the wall clock
void clock_step_due_in(uint32_t ms);  // the program's next step by the clock is ms away: a wait for
                                      // input with nothing to show may sleep until then

// ---- Colour registers, retrace and interrupts ---------------------------------------------------

inline constexpr uint16_t input_status_port = 0x3DA;  // VGA input status register
inline constexpr uint8_t vertical_retrace_bit = 8;    // bit 3: 1 during the vertical retrace

// Video BIOS interrupt 10h, AX = 1012h: DAC registers first..first+count-1 take the red, green,
// blue bytes of rgb; the registers keep the low six bits of each value, as the VGA's do.
void video_bios_set_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb);
uint8_t inp(uint16_t port);  // reads an I/O port; only the input status register is present
void disable_interrupts();   // masks maskable interrupts
void enable_interrupts();    // unmasks them

// ---- Mouse driver ----

struct mouse_registers {  // the registers of a mouse driver call; the function number goes in ax
  uint16_t ax, bx, cx, dx, es;
};
// Interrupt 33h. Functions: 3 read (bx buttons, bit 0 left, 1 right, 2 middle; cx horizontal in half
// pixels, 0-639; dx vertical, 0-199); 4 set position (cx, dx); 7 and 8 set the horizontal and
// vertical range (cx lowest, dx highest); 14h exchange event handlers (cx mask, es:dx far address;
// the previous ones come back in the same registers). Other functions do nothing.
void mouse_interrupt(mouse_registers& registers);

inline constexpr uint16_t mouse_read_position = 3;         // function 3: buttons and position
inline constexpr uint16_t mouse_set_position = 4;          // function 4: move the pointer
inline constexpr uint16_t mouse_set_horizontal_range = 7;  // function 7: lowest and highest column
inline constexpr uint16_t mouse_set_vertical_range = 8;    // function 8: lowest and highest row
inline constexpr uint16_t mouse_exchange_handlers = 0x14;  // function 14h: swap event handlers

using far_routine = void (*)();
// The far address by which the driver can call routine back; null (0:0) for a null routine.
void far_address_of(far_routine routine, uint16_t& segment, uint16_t& offset);

// ---- Memory -------------------------------------------------------------------------------------

void* allocate_zeroed(size_t count, size_t size);  // count*size zero bytes, or null when none are left
void release(void* block);                          // gives back a block of allocate_zeroed
