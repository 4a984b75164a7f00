// The mouse: the buffers of the software mouse cursor.
#pragma once

#include <cstdint>

inline constexpr int cursor_size = 16;                         // the cursor is 16x16 pixels
inline constexpr int cursor_bytes = cursor_size * cursor_size;  // 256 bytes per cursor buffer

extern uint8_t* mouse_cursor;      // the cursor image, palette indices, 0 transparent
extern uint8_t* mouse_background;  // the screen area under the cursor, saved before it is drawn
