// The editor: start-up, the editor loop, the screen layout, the views, the keyboard and mouse
// commands, the memory and font-file entries of the commands, and the built-in mouse cursor.
#pragma once

#include <cstdint>

extern uint8_t current_font;   // code of the character being edited
extern uint8_t current_color;  // colour the glyphs are drawn in and the sliders show
extern int16_t x;              // keyboard cursor column in the editing grid, 0-7
extern int16_t y;              // keyboard cursor row in the editing grid, 0-7
extern int16_t key;            // the key code read last; after an extended key its second code
extern const char font_file[];     // base name of the font file, "fnt8x8"
extern const char palette_file[];  // base name of the palette file, "mode13h"

// The program: start-up, the editor loop until ESC, and the way out. A C++ program's own main
// cannot be called by the replay runner, so the editor's main is editor_main. Returns the exit
// status: 0 after ESC, 1 when start-up failed before the graphics mode.
int editor_main();

uint8_t allocate_memory();  // the glyph table, 256 blank glyphs and the cursor buffers; 0 on failure
void free_memory();         // releases every block allocate_memory obtained, also after a failure
uint8_t load(const char* filename);  // filename.fnt into the glyph table, as read_font
uint8_t save(const char* filename);  // the glyph table to filename.fnt, as write_font

void set_screen();  // enters the graphics mode and draws the editor's fixed layout

void refresh_picture(uint8_t character, uint8_t color);  // editing grid and the character's map cell
void refresh_char_map(uint8_t color);  // all 256 cells of the character map, in color
void update_color_info(uint8_t color);         // the three sliders for palette entry color
void update_status();                          // character code, cursor column and row, colour number
void put_cursor_box_and_marker();              // cursor box at (x, y), then the colour marker
void erase_color_marker();                     // makes the current colour's swatch whole again
void put_highlight_background();               // the current character's clear pixels in colour 7
void put_highlight_glyph();                    // the current character's set pixels in colour 0

void init_mouse();       // copies the built-in arrow into the cursor image and reads the mouse once
void run_mouse_command();  // acts on the region under the pointer, as while button 1 is down

void run_key_command();  // reads one key and runs its command
void delete_char();      // removes the current character; those above move down one code
void insert_char();      // an empty character at the current code; those from it move up one
