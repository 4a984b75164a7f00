// The font store and the glyph output: the glyph table, the font file, and drawing glyphs,
// strings and decimal numbers into the screen.
#pragma once

#include <cstdint>

// A glyph is 8 row bytes, top row first; bit c of a row is pixel column c, bit 0 the leftmost.
inline constexpr int glyph_rows = 8;
inline constexpr int glyph_count = 256;
inline constexpr int font_file_size = glyph_rows * glyph_count;  // 2048 bytes

// Longest composed file name, the terminating zero included.
inline constexpr int file_name_size = 80;

extern uint8_t** font;        // the glyph table: 256 pointers to 8-byte glyphs, by character code
extern const uint8_t xor_mask[8];  // xor_mask[c] selects pixel column c of a glyph row ("xor" is a C++ keyword)
extern const char path[];     // folder prefix of every file name; empty: the current directory

// Puts path, base and ".ext" into name; false when that would take more than 79 characters.
bool compose_file_name(char (&name)[file_name_size], const char* base, const char* extension);

// Drawing options of put_font, put_string and put_number_i.
inline constexpr uint8_t option_inverse = 0;      // clear pixels in color, set pixels unchanged
inline constexpr uint8_t option_transparent = 1;  // set pixels in color, clear pixels unchanged
inline constexpr uint8_t option_opaque = 3;       // set pixels in color, clear pixels in colour 0

void put_font(int16_t x, int16_t y, uint8_t ascii, uint8_t color, uint8_t option);  // one 8x8 cell
void put_string(int16_t x, int16_t y, const char* string, uint8_t color, uint8_t option);  // cells 8 apart
void put_number_i(int16_t x, int16_t y, int16_t number, uint8_t color, uint8_t option);  // decimal

uint8_t read_font(const char* filename);   // filename.fnt into the glyph table; 0 when it cannot be opened
uint8_t write_font(const char* filename);  // the glyph table to filename.fnt; 0 when it could not be written
