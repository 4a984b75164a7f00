// SPDX-License-Identifier: MIT
#include "editor.h"

#include <algorithm>

#include "font.h"
#include "history.h"
#include "mouse.h"
#include "palette.h"
#include "platform/platform.h"

using gfxlib::_rectangle;
using gfxlib::_setcolor;
using gfxlib::border_only;
using gfxlib::fill_interior;

uint8_t current_font;
uint8_t current_color;
int16_t x;
int16_t y;
int16_t key;
const char font_file[] = "fnt8x8";
const char palette_file[] = "mode13h";

namespace {

constexpr uint8_t label_color = 7;

// The mouse cursor: an arrow with its tip at the top-left pixel, a band of colour 7 edged with
// colour 1; 0 is transparent.
constexpr uint8_t arrow[cursor_bytes] = {
    1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 7, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 7, 7, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 7, 1, 7, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 7, 1, 1, 7, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 7, 1, 0, 1, 7, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 7, 1, 0, 0, 1, 7, 7, 1, 0, 0, 0, 0, 0, 0, 0,
    1, 7, 1, 0, 0, 0, 1, 7, 7, 1, 0, 0, 0, 0, 0, 0,
    1, 7, 1, 0, 0, 1, 1, 1, 7, 7, 1, 0, 0, 0, 0, 0,
    1, 7, 1, 0, 1, 7, 7, 7, 7, 7, 7, 1, 0, 0, 0, 0,
    1, 7, 1, 1, 7, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0,
    1, 7, 1, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 7, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// ---- Layout ----
// The editing grid at the top left with the colour map below it, the character map at the top
// right, and between them a column of buttons above the slider panel. The grid cells, the
// character map's cells, the colour map's swatches, the buttons and the sliders: drawing and the
// mouse's hit tests both go through these. Edges named "right" and "bottom" are the first column
// or row past the area.

constexpr int grid_cells = 8;     // a glyph's columns and rows, a grid cell each
constexpr int grid_pitch = 16;    // a grid cell with its share of the lines between cells
constexpr int grid_size = grid_cells * grid_pitch;  // the grid's width and height
constexpr int map_left = 192;     // left edge of the character map
constexpr int map_pitch = 8;      // a character map cell
constexpr int map_columns = 16;
constexpr int map_bottom = map_pitch * (glyph_count / map_columns);
constexpr int swatch_width = 4;   // a colour map swatch
constexpr int swatch_height = 8;
constexpr int swatch_columns = 32;
constexpr int color_map_top = grid_size;  // right below the grid
constexpr int color_map_right = swatch_width * swatch_columns;
constexpr int color_map_bottom = color_map_top + swatch_height * (256 / swatch_columns);
constexpr int status_row = color_map_bottom;  // the status line under the colour map
constexpr int column_left = grid_size;  // the column between the grid and the character map
constexpr int buttons_top = 64;   // the first button's top row
constexpr int button_height = 8;
constexpr int button_count = 4;
constexpr int column_text_left = column_left + 1;  // labels in the column, a pixel in from its edge

// The top row of a button.
constexpr int16_t button_top(int button) { return static_cast<int16_t>(buttons_top + button_height * button); }

// The slider panel under the buttons, and in it the red, green and blue sliders, each 16 columns
// right of the one before. A slider's bar shows its value v, 0-63, from its bottom row up to row
// bottom - v, over the bar's seven columns.
constexpr screen_box slider_panel = {column_left, color_map_top, 184, screen_height - 1};
constexpr int slider_pitch = 16;
constexpr int slider_most = 63;   // the highest value a bar shows
constexpr int slider_bottom = 195;  // the row a bar of value 0 covers
constexpr screen_box first_bar = {138, slider_bottom - slider_most, 144, slider_bottom};  // the red bar at 63

// Slider k's bar at its highest value.
constexpr screen_box slider_bar(int k) {
  return {static_cast<int16_t>(first_bar.left + slider_pitch * k), first_bar.top,
          static_cast<int16_t>(first_bar.right + slider_pitch * k), first_bar.bottom};
}

void fill_box(const screen_box& b) { _rectangle(fill_interior, b.left, b.top, b.right, b.bottom); }
void outline_box(const screen_box& b) { _rectangle(border_only, b.left, b.top, b.right, b.bottom); }

// ---- Memory ----

uint8_t* allocate_bytes(size_t count) { return static_cast<uint8_t*>(allocate_zeroed(count, 1)); }

// ---- Screen layout ----

void put_color_map() {
  for (int color = 0; color < 256; ++color) {
    _setcolor(static_cast<int16_t>(color));
    fill_box(color_swatch(static_cast<uint8_t>(color)));
  }
}

void put_empty_grid_cells() {
  _setcolor(0);
  for (int i = 0; i < grid_cells; ++i) {
    for (int j = 0; j < grid_cells; ++j) fill_box(grid_cell(j, i));
  }
}

// Each slider's well is black one column right of its bar, and its frame one pixel around both:
// the bar's left column keeps the panel's colour until a bar is drawn.
void put_slider_panel() {
  _setcolor(4);
  fill_box(slider_panel);
  for (int s = 0; s < 3; ++s) {
    const screen_box bar = slider_bar(s);
    _setcolor(0);
    _rectangle(fill_interior, bar.left + 1, bar.top, bar.right + 1, bar.bottom);
    _setcolor(7);
    _rectangle(border_only, bar.left - 1, bar.top - 1, bar.right + 1, bar.bottom + 1);
  }
}

void put_labels() {
  struct label {
    int16_t x, y;
    const char* text;
  };
  const label labels[] = {
      {column_text_left, 0, "font:"},
      {column_text_left, button_top(button_save), "[S]ave"},
      {column_text_left, button_top(button_load), "[L]oad"},
      {column_text_left, button_top(button_put_palette), "Put Pal"},
      {column_text_left, button_top(button_get_palette), "Get Pal"},
      {column_text_left, 8, "x:  y:"},
      {8, status_row, "color is:"},
      {map_left, map_bottom, "total file space"},  // then lines of 8 rows under the character map
      {240, map_bottom + 8, "2048 bytes"},
      {200, map_bottom + 16, "filename"},
      {256, map_bottom + 24, font_file},
      {map_left, map_bottom + 32, "palette file"},
      {256, map_bottom + 40, palette_file}};
  for (const label& l : labels) put_string(l.x, l.y, l.text, label_color, option_transparent);
}

// ---- Views ----

// The outline of the current colour's swatch in the colour map, in the library's colour.
void outline_color_swatch() { outline_box(color_swatch(current_color)); }

// Glyph character in its character map cell.
void put_map_glyph(uint8_t character, uint8_t color, uint8_t option) {
  const screen_box cell = char_map_cell(character);
  put_font(cell.left, cell.top, character, color, option);
}

const glyph_screen* other_screen = nullptr;  // the views of another glyph size, or null

// ---- The classic mode's part of the editor loop ----

// The glyphs and the palette as the classic mode last read or wrote them: memory that differs is
// unsaved work, which the classic screen does not show but the page warns of before it closes.
uint8_t classic_file_glyphs[font_file_size];
uint8_t classic_file_palette[palette_size];

void remember_classic_font() { copy_glyphs(classic_file_glyphs); }
void remember_classic_palette() { std::copy_n(palette, palette_size, classic_file_palette); }

void report_classic_unsaved() {
  report_unsaved_work(!glyphs_match(classic_file_glyphs) ||
                      !std::equal(palette, palette + palette_size, classic_file_palette));
}

// The classic file commands (keys and buttons), each noting what the file now holds.
void save_font_command() {
  if (save(font_file) != 0) remember_classic_font();
}

void load_font_command() {
  if (load(font_file) != 0) remember_classic_font();
  refresh_font_views();
}

void put_palette_command() {
  if (write_palette(palette_file) != 0) remember_classic_palette();
}

void get_palette_command() {
  if (read_palette(palette_file) == 1) remember_classic_palette();
  set_palette();
}

bool escape_read() { return key == key_escape; }

void run_classic_mouse_step() {
  if (mouse_1 == 0) return;
  run_mouse_command();
  report_classic_unsaved();
}

constexpr editor_mode classic_mode = {report_classic_unsaved, run_classic_mouse_step, run_key_command, escape_read};

}  // namespace

// ---- Commands ----

void run_plain_key_command() {
  switch (key) {
    case ' ': font[current_font][y] ^= xor_mask[x]; break;
    case '+':
    case '=': refresh_char_map(++current_color); break;
    case '-': refresh_char_map(--current_color); break;
    case ',':
    case '<': --current_font; break;
    case '.':
    case '>': ++current_font; break;
    case 'd': delete_char(); break;
    case 'i': insert_char(); break;
    case 'g': get_palette_command(); break;
    case 'p': put_palette_command(); break;
    case 'l': load_font_command(); break;
    case 's': save_font_command(); break;
    default: break;  // upper case and every other code have no command
  }
}

namespace {

// The slider under the pointer, 0 red, 1 green, 2 blue; -1 outside the three. A slider takes
// clicks on its bar's six left columns, from the bottom row (value 0) up to value 62.
int slider_at(uint16_t mx, uint16_t my) {
  if (my <= first_bar.top || my > slider_bottom) return -1;
  for (int k = 0; k < 3; ++k) {
    if (mx >= slider_bar(k).left && mx < slider_bar(k).right) return k;
  }
  return -1;
}

// The value a click on row my of a slider gives.
uint8_t slider_value_at(uint16_t my) { return static_cast<uint8_t>(slider_bottom - my); }

// The pointer is on the colour map.
bool in_color_map(uint16_t mx, uint16_t my) {
  return mx < color_map_right && my >= color_map_top && my < color_map_bottom;
}

// The column of buttons and sliders between the editing grid and the character map.
void act_on_button_column(uint16_t mx, uint16_t my) {
  const int button = button_at(mx, my);
  if (button == button_save) {
    save_font_command();
  } else if (button == button_load) {
    load_font_command();
  } else if (button == button_put_palette) {
    put_palette_command();
  } else if (button == button_get_palette) {
    get_palette_command();
  } else if (const int k = slider_at(mx, my); k >= 0) {
    palette[3 * current_color + k] = slider_value_at(my);
    set_palette();
  }
}

}  // namespace

bool in_char_map(uint16_t mx, uint16_t my) { return mx >= map_left && my < map_bottom; }

void act_on_pointer_region() {
  const uint16_t mx = mouse_x, my = mouse_y;
  if (in_color_map(mx, my)) {
    current_color = color_at(mx, my);
    refresh_picture(current_font, current_color);
    refresh_char_map(current_color);
  } else if (in_grid(mx, my)) {
    font[current_font][grid_row_at(my)] ^= xor_mask[grid_column_at(mx)];
    refresh_picture(current_font, current_color);
  } else if (in_char_map(mx, my)) {
    if (other_screen != nullptr) {
      other_screen->pick_in_map(mx, my);
    } else {
      current_font = character_at(mx, my);
    }
  } else if (mx >= column_left && mx < map_left) {
    act_on_button_column(mx, my);
  }  // the status line below the colour map and the text area below the character map do nothing
}

void run_extended_key_command() {
  switch (key) {
    case scan_up: --y; break;
    case scan_down: ++y; break;
    case scan_left: --x; break;
    case scan_right: ++x; break;
    default: break;
  }
}

// ---- The editor loop ----

void redraw_views() {
  update_status();
  update_color_info(current_color);
  refresh_picture(current_font, current_color);
  put_cursor_box_and_marker();
}

void run_polling_pass(const editor_mode& mode) {
  palette_switch(252);
  update_color_info(current_color);
  hide_mouse();
  read_mouse();
  put_highlight_background();
  mode.mouse_step();
  update_mouse();
  put_highlight_glyph();
}

void keep_cursor_in_grid() {
  if (other_screen != nullptr) {
    other_screen->keep_cursor();
    return;
  }
  if (y < 0) {
    y = 7;
  } else if (y >= 8) {
    y = 0;
  }
  if (x < 0) {
    x = 7;
  } else if (x >= 8) {
    x = 0;
  }
}

void run_editor_loop(const editor_mode& mode) {
  do {
    redraw_views();
    mode.put_marks();
    refresh_mouse();
    while (!kbhit()) run_polling_pass(mode);
    hide_mouse();
    refresh_picture(current_font, current_color);
    erase_color_marker();
    mode.run_key();
    keep_cursor_in_grid();
  } while (!mode.loop_ends());
}

// ---- Start-up and the way out ----

int editor_main() {
  remove_stale_temporaries_beside(classic_file_name(font_file, "fnt").c_str());
  current_font = 0;
  current_color = 7;
  x = y = key = 0;
  const bool started = allocate_memory() && read_font(font_file);
  if (started) {
    set_screen();
    remember_classic_font();
    if (read_palette(palette_file) == 1) {
      set_palette();
      remember_classic_palette();
    } else {
      getch();  // lets the user read the message; the mode's default colours stay
    }
    init_mouse();
    run_editor_loop(classic_mode);
    gfxlib::_setvideomode(gfxlib::default_mode);
  }
  free_memory();
  return started ? 0 : 1;
}

uint8_t allocate_memory() {
  font = static_cast<uint8_t**>(allocate_zeroed(glyph_count, sizeof(uint8_t*)));
  if (font == nullptr) {
    console_printf("error allocating font pointers\n");
    return 0;
  }
  for (int k = 0; k < glyph_count; ++k) {
    font[k] = allocate_bytes(glyph_rows);
    if (font[k] == nullptr) return 0;
  }
  mouse_cursor = allocate_bytes(cursor_bytes);
  mouse_background = allocate_bytes(cursor_bytes);
  return 1;
}

void free_memory() {
  if (font != nullptr) {
    for (int k = 0; k < glyph_count; ++k) {
      if (font[k] != nullptr) release(font[k]);
    }
    release(font);
  }
  if (mouse_cursor != nullptr) release(mouse_cursor);
  if (mouse_background != nullptr) release(mouse_background);
}

uint8_t load(const char* filename) { return read_font(filename); }
uint8_t save(const char* filename) { return write_font(filename); }

void set_screen() {
  gfxlib::_setvideomode(gfxlib::graphics_mode);
  _setcolor(4);
  _rectangle(fill_interior, 0, 0, grid_size - 1, grid_size - 1);
  put_color_map();
  put_empty_grid_cells();
  put_slider_panel();
  for (int character = 0; character < glyph_count; ++character) {
    put_map_glyph(static_cast<uint8_t>(character), label_color, option_transparent);
  }
  put_labels();
}

void use_glyph_screen(const glyph_screen* other) { other_screen = other; }

void refresh_picture(uint8_t character, uint8_t color) {
  if (other_screen != nullptr) {
    other_screen->put_picture(color);
    return;
  }
  _setcolor(0);
  fill_box(char_map_cell(character));
  put_map_glyph(character, color, option_transparent);
  for (int b = 0; b < grid_cells; ++b) {
    for (int a = 0; a < grid_cells; ++a) {
      _setcolor((font[character][b] & xor_mask[a]) ? color : 0);
      fill_box(grid_cell(a, b));
    }
  }
}

void refresh_font_views() {
  refresh_char_map(current_color);
  refresh_picture(current_font, current_color);
}

void refresh_char_map(uint8_t color) {
  if (other_screen != nullptr) {
    other_screen->put_char_map(color);
    return;
  }
  for (int character = 0; character < glyph_count; ++character) {
    put_map_glyph(static_cast<uint8_t>(character), color, option_opaque);
  }
}

void update_color_info(uint8_t color) {
  for (int k = 0; k < 3; ++k) {
    // A value above 63 is shown as 63: the bar fills the slider and nothing is drawn outside it.
    const int v = std::min<int>(palette[3 * color + k], slider_most);
    const screen_box bar = slider_bar(k);
    _setcolor(static_cast<int16_t>(15 + 8 * k));
    _rectangle(fill_interior, bar.left, bar.bottom, bar.right, bar.bottom - v);
    _setcolor(0);
    if (v < slider_most) _rectangle(fill_interior, bar.left, bar.bottom - 1 - v, bar.right, bar.top);
  }
}

void update_status() {
  if (other_screen != nullptr) {
    other_screen->put_status();
    return;
  }
  put_string(169, 0, "   ", 0, option_opaque);
  put_number_i(169, 0, current_font, label_color, option_opaque);
  put_number_i(145, 8, x, label_color, option_opaque);
  put_number_i(185, 8, y, label_color, option_opaque);
  put_string(80, status_row, "   ", 0, option_opaque);
  put_number_i(80, status_row, current_color, label_color, option_opaque);
}

void put_cursor_box_and_marker() {
  _setcolor(7);
  outline_box(other_screen != nullptr ? other_screen->cursor_cell() : grid_cell(x, y));
  outline_color_swatch();  // still in colour 7
}

void erase_color_marker() {
  _setcolor(current_color);
  outline_color_swatch();
}

void put_highlight_background() {
  if (other_screen != nullptr) return other_screen->put_highlight(true);
  put_map_glyph(current_font, 7, option_inverse);
}

void put_highlight_glyph() {
  if (other_screen != nullptr) return other_screen->put_highlight(false);
  put_map_glyph(current_font, 0, option_transparent);
}

void put_marked_map_glyph(uint8_t character, uint8_t color, uint8_t mark_color) {
  put_map_glyph(character, mark_color, option_inverse);
  put_map_glyph(character, color, option_transparent);
}

void init_mouse() {
  if (mouse_cursor != nullptr) std::copy(arrow, arrow + cursor_bytes, mouse_cursor);
  read_mouse();
}

void run_mouse_command() { run_mouse_action(act_on_pointer_region); }

void run_mouse_action(void (*act)()) {
  refresh_picture(current_font, current_color);
  erase_color_marker();
  act();
  put_cursor_box_and_marker();
  update_status();
}

void run_key_command() {
  key = getch();
  if (key == 0) {
    key = getch();
    run_extended_key_command();
  } else {
    run_plain_key_command();
  }
}

void delete_char() {
  for (int16_t b = current_font; b < 255; ++b) {
    for (int16_t a = 0; a < glyph_rows; ++a) font[b][a] = font[b + 1][a];
  }
  for (int16_t a = 0; a < glyph_rows; ++a) font[255][a] = 0;
  refresh_font_views();
}

void insert_char() {
  for (int16_t b = 255; b > current_font; --b) {
    for (int16_t a = 0; a < glyph_rows; ++a) font[b][a] = font[b - 1][a];
  }
  for (int16_t a = 0; a < glyph_rows; ++a) font[current_font][a] = 0;
  refresh_font_views();
}

screen_box grid_cell(int column, int row) {
  const int left = grid_pitch * column + 1, top = grid_pitch * row + 1;
  return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + grid_pitch - 3),
          static_cast<int16_t>(top + grid_pitch - 3)};
}

screen_box char_map_cell(uint8_t character) {
  const int left = map_left + map_pitch * (character % map_columns), top = map_pitch * (character / map_columns);
  return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + map_pitch - 1),
          static_cast<int16_t>(top + map_pitch - 1)};
}

screen_box color_swatch(uint8_t color) {
  const int left = swatch_width * (color % swatch_columns);
  const int top = color_map_top + swatch_height * (color / swatch_columns);
  return {static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(left + swatch_width - 1),
          static_cast<int16_t>(top + swatch_height - 1)};
}

// The buttons are rows of button_height pixels from buttons_top down, across the column between
// grid and map.
int button_at(uint16_t mx, uint16_t my) {
  if (mx < column_left || mx >= map_left || my < buttons_top || my >= button_top(button_count)) return -1;
  return (my - buttons_top) / button_height;
}

bool in_grid(uint16_t mx, uint16_t my) { return mx < grid_size && my < grid_size; }

screen_box slider_box(int k) { return slider_bar(k); }

int grid_column_at(uint16_t mx) { return mx / grid_pitch; }
int grid_row_at(uint16_t my) { return my / grid_pitch; }

uint8_t character_at(uint16_t mx, uint16_t my) {
  return static_cast<uint8_t>(map_columns * (my / map_pitch) + (mx - map_left) / map_pitch);
}

uint8_t color_at(uint16_t mx, uint16_t my) {
  return static_cast<uint8_t>(swatch_columns * ((my - color_map_top) / swatch_height) + mx / swatch_width);
}
