// The 256 display colours: the table in memory, the palette file and the upload into the
// display's colour registers.
#pragma once

#include <cstdint>

inline constexpr int palette_size = 768;  // 256 entries of red, green, blue, each 0-63

extern uint8_t palette[palette_size];  // entry i: bytes 3i, 3i+1, 3i+2
extern uint8_t palette_flag;           // 1 while the colour registers are being loaded

uint8_t read_palette(const char* filename);   // filename.pal into palette; 0 when it cannot be opened
uint8_t write_palette(const char* filename);  // palette to filename.pal; 0 when it could not be written
void set_palette();                           // all 256 entries to the display, at the next retrace
