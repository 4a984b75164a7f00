// The machine the editor runs on: the 320x200, 256-colour display with its frame buffer and colour
// registers, the graphics library, the keyboard, the clock, the input status port, interrupt masking,
// zero-filled memory, file streams and standard output. One backend is linked in: SDL2 for a real
// window, or headless for tests and scripted runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// ---- Keyboard -----------------------------------------------------------------------------------

int16_t kbhit();  // non-zero when a keystroke is waiting; the keystroke stays waiting
int16_t getch();  // waits for the next keystroke, 0-255; extended keys come as 0, then the scan code
// Closing the window makes every later keystroke ESC, so the program leaves; a program that asks
// first calls this, and keys come from the keyboard again.
void withdraw_close_request();

// ---- Clock --------------------------------------------------------------------------------------

struct timeb {         // the run-time library's clock record
  int32_t time;        // seconds since 1 January 1970
  uint16_t millitm;    // milliseconds within that second
  int16_t timezone;    // not used
  int16_t dstflag;     // not used
};
void ftime(timeb* reading);  // fills the record with the wall clock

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

using far_routine = void (*)();
// The far address by which the driver can call routine back; null (0:0) for a null routine.
void far_address_of(far_routine routine, uint16_t& segment, uint16_t& offset);

// ---- Memory -------------------------------------------------------------------------------------

void* allocate_zeroed(size_t count, size_t size);  // count*size zero bytes, or null when none are left
void release(void* block);                          // gives back a block of allocate_zeroed

// ---- File streams -------------------------------------------------------------------------------

struct file_stream;  // an open file, for reading or for replacing a file

file_stream* file_open_read(const char* name);  // null when it cannot be opened as a regular file
size_t file_read(void* data, size_t size, size_t count, file_stream* file);  // whole items read;
                                                 // the bytes of a last partial item are stored too
void file_close(file_stream* file);              // closes a file opened for reading

// Replacing a file never destroys the old one: the bytes go to a temporary file in the same folder,
// which file_commit flushes, syncs and renames over the target (through a symlink, to its target,
// keeping the target's permissions). Until then, and after any failure, the old file stays as it was.
file_stream* file_open_replace(const char* name);  // null when the temporary file cannot be created
size_t file_write(const void* data, size_t size, size_t count, file_stream* file);  // whole items written
bool file_commit(file_stream* file);  // true when the new contents are in place; closes the stream
