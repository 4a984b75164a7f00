// SPDX-License-Identifier: MIT
// The mouse: the driver interface with the mouse state, and the software mouse cursor.
#pragma once

#include <cstdint>

inline constexpr int cursor_size = 16;                         // the cursor is 16x16 pixels
inline constexpr int cursor_bytes = cursor_size * cursor_size;  // 256 bytes per cursor buffer

extern uint16_t mouse_x;       // pointer column in screen pixels, 0-319
extern uint16_t mouse_y;       // pointer row in screen pixels, 0-199
extern uint8_t mouse_1;        // 1 while the left button is down
extern uint8_t mouse_2;        // 1 while the right button is down
extern uint8_t mouse_3;        // 1 while the middle button is down
extern uint16_t mouse_status;  // the driver's button word at the last run of mouse_handler
extern uint16_t old_mouse_offset;   // offset of the event handler in place before ours
extern uint16_t old_mouse_segment;  // its segment
extern uint16_t old_mouse_mask;     // its event mask

extern uint8_t* mouse_cursor;      // the cursor image, palette indices, 0 transparent
extern uint8_t* mouse_background;  // the screen area under the cursor, saved before it is drawn

void read_mouse();                  // polls the driver: position and the three buttons
void set_mouse(int16_t value);      // calls driver function value (its low 8 bits) with no arguments
void restrict_mouse(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // keeps the pointer in a rectangle
void position_mouse(int16_t x, int16_t y);  // moves the pointer to screen pixel (x, y)
void install_mouse_handler();       // the driver calls mouse_handler on every event from now on
void remove_mouse_handler();        // puts back the handler that was in place before
void mouse_handler();               // run by the driver after an event: stores position and button 1

// The software cursor. Without its buffers (their allocation failed) the editor runs without one.
void refresh_mouse();  // saves the 16x16 screen area at the mouse position
void hide_mouse();     // puts the saved area back
void show_mouse();     // draws the cursor at the mouse position, 0 bytes left out
void update_mouse();   // saves, then draws
