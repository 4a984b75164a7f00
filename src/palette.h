// SPDX-License-Identifier: MIT
// The 256 display colours: the table in memory, the palette file and the upload into the
// display's colour registers.
#pragma once

#include <cstdint>

#include "glyph13/font_model.h"
#include "platform/platform.h"

using glyph13::palette_size;  // 768 bytes: 256 entries of red, green, blue, each 0-63

extern uint8_t palette[palette_size];  // entry i: bytes 3i, 3i+1, 3i+2
extern uint8_t palette_flag;           // 1 while the colour registers are being loaded

uint8_t read_palette(const char* filename);   // filename.pal into palette; 0 when it cannot be opened
uint8_t write_palette(const char* filename);  // palette to filename.pal; 0 when it could not be written
void set_palette();                           // all 256 entries to the display, at the next retrace

// Colour cycling: the clock reading of the previous call, and milliseconds counted over all calls.
extern timeb time_pointer;           // the clock as the previous palette_switch read it
extern uint32_t old_palette_timer;   // that reading in milliseconds
extern uint32_t palette_timer;       // milliseconds that passed over all calls
extern uint32_t max_palette_timer;   // palette_timer value at which the next step is due

// Rotates entries start..start+3 down by one (the first wraps to the last) and uploads those four,
// when 250 ms have passed since the last step; a start above 252 does nothing.
void palette_switch(uint8_t start);
void adjust_palette(uint8_t shift);  // darkens the table: every value shifted right (0 from 8 on)
