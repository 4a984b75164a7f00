// SPDX-License-Identifier: MIT
// Drawing images into the screen: rectangular images drawn and read back, clipped at the edges.
#pragma once

#include <cstdint>

// put_image options.
inline constexpr uint16_t image_opaque = 1;       // every byte is drawn
inline constexpr uint16_t image_transparent = 2;  // bytes of 0 leave the screen as it is

// Draws a width x height image with its top-left pixel at (x, y); off-screen pixels are left out.
void put_image(int16_t x, int16_t y, const uint8_t* image, uint16_t width, uint16_t height, uint16_t option);
// Copies the on-screen pixels of the rectangle at (x, y) into image; the other bytes keep their values.
void get_image(int16_t x, int16_t y, uint8_t* image, uint16_t width, uint16_t height);

// ---- Rotated sprites ----
// Sampling steps per angle index, 8 fraction bits, in two's complement: u (sprite column) grows by
// cos_table and v (sprite row) shrinks by sin_table for each step right; u grows by cos_table2 and
// v shrinks by sin_table2 for each step down.
extern uint16_t cos_table[256];
extern uint16_t sin_table[256];
extern uint16_t cos_table2[256];
extern uint16_t sin_table2[256];

void make_rotation_tables();  // fills the four tables for 256 equal steps of a full turn, clockwise

// put_rotated options.
inline constexpr uint8_t rotate_inside = 0;   // draw only strictly inside the clip window
inline constexpr uint8_t rotate_outside = 1;  // draw only strictly outside it
inline constexpr uint8_t rotate_anywhere = 2;  // no window

// Draws the 16x16 sprite turned by angle into the square at (scrn_x, scrn_y); sprite bytes of 2 are
// transparent. Pixels off the screen are left out.
void put_rotated(int16_t scrn_x, int16_t scrn_y, const uint8_t* image, uint8_t option, uint8_t angle,
                 int16_t x_left, int16_t y_top, int16_t x_right, int16_t y_bottom);

// ---- Run-length images ----
// Draws a 16-pixel-wide image stored as (count, colour) byte pairs, ended by a count of 0. Pixels
// off the screen are left out.
void put_compressed(int16_t x, int16_t y, const uint8_t* image);

// ---- Boxes ----
inline constexpr uint8_t box_outline = 2;  // a frame one pixel wide
inline constexpr uint8_t box_filled = 3;   // rows y1..y2 of columns x1..x2-1

// Draws a box in color. The outline's right side stands in column x2, so it is the outline of the
// graphics library's rectangle with the same corners. Pixels off the screen are left out, and a box
// with x1 above x2 draws nothing.
void box(uint8_t option, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t color);
