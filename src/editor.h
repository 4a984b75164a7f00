// SPDX-License-Identifier: MIT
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

// ---- The editor loop, shared by the classic and the extended mode ----
struct editor_mode {           // what a mode adds to the loop
  void (*put_marks)();         // drawn after the views of every turn
  void (*mouse_step)();        // a polling pass's work with the mouse, the cursor off the screen
  void (*run_key)();           // reads one key and runs its command
  bool (*loop_ends)();         // true when the key just run ends the loop
};
void run_editor_loop(const editor_mode& mode);  // turns until the mode says the loop ends
void run_polling_pass(const editor_mode& mode);  // colour cycling, sliders, mouse, character highlight
void redraw_views();         // status fields, sliders, grid, cursor box and colour marker
void keep_cursor_in_grid();  // the arrows step past the grid's edges: round to the other side

uint8_t allocate_memory();  // the glyph table, 256 blank glyphs and the cursor buffers; 0 on failure
void free_memory();         // releases every block allocate_memory obtained, also after a failure
uint8_t load(const char* filename);  // filename.fnt into the glyph table, as read_font
uint8_t save(const char* filename);  // the glyph table to filename.fnt, as write_font

// ---- Layout: where drawing puts a cell and where the mouse finds it ----
struct screen_box {  // a rectangle of screen pixels, corners included
  int16_t left, top, right, bottom;
};
screen_box grid_cell(int column, int row);    // the 14x14 inside of an editing grid cell
screen_box char_map_cell(uint8_t character);  // the 8x8 cell of a character in the character map
screen_box color_swatch(uint8_t color);       // the 4x8 swatch of a colour in the colour map
// The buttons "[S]ave", "[L]oad", "Put Pal" and "Get Pal", top to bottom.
inline constexpr int button_save = 0, button_load = 1, button_put_palette = 2, button_get_palette = 3;
int button_at(uint16_t mx, uint16_t my);      // the button under the pointer; -1 when none
bool in_grid(uint16_t mx, uint16_t my);       // the pointer is on the editing grid
int grid_column_at(uint16_t mx);              // grid column under pointer column mx (in the grid)
int grid_row_at(uint16_t my);                 // grid row under pointer row my (in the grid)
uint8_t character_at(uint16_t mx, uint16_t my);  // the character under a pointer in the character map
bool in_char_map(uint16_t mx, uint16_t my);      // the pointer is on the character map
uint8_t color_at(uint16_t mx, uint16_t my);      // the colour under a pointer in the colour map
// Slider k's bar (0 red, 1 green, 2 blue) at its highest value, 63: value v fills it from its
// bottom row up to row bottom - v.
screen_box slider_box(int k);

void set_screen();  // enters the graphics mode and draws the editor's fixed layout

// The parts of the screen that show glyphs, for a mode that edits glyphs of another size than the
// classic 8x8 table: while one is in place, the views below draw through it.
struct glyph_screen {
  void (*put_picture)(uint8_t color);        // the editing grid and the current glyph's map cell
  void (*put_char_map)(uint8_t color);       // the character map
  void (*put_status)();                      // glyph code, cursor column and row, colour number
  screen_box (*cursor_cell)();               // the grid cell of the cursor box
  void (*keep_cursor)();                     // the cursor round to the other side of the grid
  void (*put_highlight)(bool background);    // the current glyph's clear pixels in 7, or set ones in 0
  void (*pick_in_map)(uint16_t mx, uint16_t my);  // a click in the character map
};
void use_glyph_screen(const glyph_screen* other);  // null: the classic views again

void refresh_picture(uint8_t character, uint8_t color);  // editing grid and the character's map cell
void refresh_char_map(uint8_t color);
void refresh_font_views();  // the character map, then the grid, after the glyphs themselves changed  // all 256 cells of the character map, in color
void update_color_info(uint8_t color);         // the three sliders for palette entry color
void update_status();                          // character code, cursor column and row, colour number
void put_cursor_box_and_marker();              // cursor box at (x, y), then the colour marker
void erase_color_marker();                     // makes the current colour's swatch whole again
void put_highlight_background();               // the current character's clear pixels in colour 7
void put_highlight_glyph();                    // the current character's set pixels in colour 0
// A character's map cell marked: its clear pixels in mark_color, its set ones in color.
void put_marked_map_glyph(uint8_t character, uint8_t color, uint8_t mark_color);

void init_mouse();       // copies the built-in arrow into the cursor image and reads the mouse once
void run_mouse_command();  // acts on the region under the pointer, as while button 1 is down
// A mouse command with act as its action: the grid and the colour marker are repainted before it,
// the cursor box, the marker and the status fields after it.
void run_mouse_action(void (*act)());
void act_on_pointer_region();  // the action of a mouse command on the region under the pointer

void run_key_command();  // reads one key and runs its command
void run_plain_key_command();     // the command of key, a code that came alone
void run_extended_key_command();  // the command of key, the second code of an extended key
void delete_char();      // removes the current character; those above move down one code
void insert_char();      // an empty character at the current code; those from it move up one
