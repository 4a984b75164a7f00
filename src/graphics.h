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
