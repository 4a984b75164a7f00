#include "editor.h"

#include <algorithm>

#include "font.h"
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
// The grid cells, the character map's cells and the colour map's swatches: drawing and the mouse's
// hit tests both go through these.

constexpr int grid_pitch = 16;    // a grid cell with its share of the lines between cells
constexpr int map_left = 192;     // left edge of the character map
constexpr int map_pitch = 8;      // a character map cell
constexpr int map_columns = 16;
constexpr int swatch_width = 4;   // a colour map swatch
constexpr int swatch_height = 8;
constexpr int swatch_columns = 32;
constexpr int color_map_top = 128;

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
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) fill_box(grid_cell(j, i));
  }
}

void put_slider_panel() {
  _setcolor(4);
  _rectangle(fill_interior, 128, 128, 184, 199);
  for (int s = 0; s < 3; ++s) {
    _setcolor(0);
    _rectangle(fill_interior, 139 + 16 * s, 132, 145 + 16 * s, 195);
    _setcolor(7);
    _rectangle(border_only, 137 + 16 * s, 131, 145 + 16 * s, 196);
  }
}

void put_labels() {
  struct label {
    int16_t x, y;
    const char* text;
  };
  const label labels[] = {
      {129, 0, "font:"},     {129, 64, "[S]ave"},           {129, 72, "[L]oad"},
      {129, 80, "Put Pal"},  {129, 88, "Get Pal"},          {129, 8, "x:  y:"},
      {8, 192, "color is:"}, {192, 128, "total file space"}, {240, 136, "2048 bytes"},
      {200, 144, "filename"}, {256, 152, font_file},         {192, 160, "palette file"},
      {256, 168, palette_file}};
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

// ---- The classic mode's part of the editor loop ----

void run_classic_mouse_step() {
  if (mouse_1 != 0) run_mouse_command();
}

void put_no_marks() {}

bool escape_read() { return key == key_escape; }

constexpr editor_mode classic_mode = {put_no_marks, run_classic_mouse_step, run_key_command, escape_read};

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
    case 'g':
      read_palette(palette_file);
      set_palette();
      break;
    case 'p': write_palette(palette_file); break;
    case 'l':
      load(font_file);
      refresh_font_views();
      break;
    case 's': save(font_file); break;
    default: break;  // upper case and every other code have no command
  }
}

namespace {

// The slider under the pointer, 0 red, 1 green, 2 blue; -1 outside the three. A slider takes
// clicks on rows 133-195 of its six left columns.
int slider_at(uint16_t mx, uint16_t my) {
  if (my <= 132 || my > 195) return -1;
  for (int k = 0; k < 3; ++k) {
    if (mx >= 138 + 16 * k && mx < 144 + 16 * k) return k;
  }
  return -1;
}

// The column of buttons and sliders between the editing grid and the character map.
void act_on_button_column(uint16_t mx, uint16_t my) {
  const int button = button_at(mx, my);
  if (button == button_save) {
    save(font_file);
  } else if (button == button_load) {
    load(font_file);
    refresh_font_views();
  } else if (button == button_put_palette) {
    write_palette(palette_file);
  } else if (button == button_get_palette) {
    read_palette(palette_file);
    set_palette();
  } else if (const int k = slider_at(mx, my); k >= 0) {
    palette[3 * current_color + k] = static_cast<uint8_t>(195 - my);  // row 195 gives 0, row 133 gives 62
    set_palette();
  }
}

}  // namespace

void act_on_pointer_region() {
  const uint16_t mx = mouse_x, my = mouse_y;
  if (mx < 128 && my >= 128 && my < 192) {  // colour map
    current_color = color_at(mx, my);
    refresh_picture(current_font, current_color);
    refresh_char_map(current_color);
  } else if (in_grid(mx, my)) {
    font[current_font][grid_row_at(my)] ^= xor_mask[grid_column_at(mx)];
    refresh_picture(current_font, current_color);
  } else if (mx >= 192 && my < 128) {  // character map
    current_font = character_at(mx, my);
  } else if (mx >= 128 && mx < 192) {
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
  current_font = 0;
  current_color = 7;
  x = y = key = 0;
  const bool started = allocate_memory() && read_font(font_file);
  if (started) {
    set_screen();
    if (read_palette(palette_file) == 1) {
      set_palette();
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
  _rectangle(fill_interior, 0, 0, 127, 127);
  put_color_map();
  put_empty_grid_cells();
  put_slider_panel();
  for (int character = 0; character < glyph_count; ++character) {
    put_map_glyph(static_cast<uint8_t>(character), label_color, option_transparent);
  }
  put_labels();
}

void refresh_picture(uint8_t character, uint8_t color) {
  _setcolor(0);
  fill_box(char_map_cell(character));
  put_map_glyph(character, color, option_transparent);
  for (int b = 0; b < 8; ++b) {
    for (int a = 0; a < 8; ++a) {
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
  for (int character = 0; character < glyph_count; ++character) {
    put_map_glyph(static_cast<uint8_t>(character), color, option_opaque);
  }
}

void update_color_info(uint8_t color) {
  for (int k = 0; k < 3; ++k) {
    // A value above 63 is shown as 63: the bar fills the slider and nothing is drawn outside it.
    const int v = std::min<int>(palette[3 * color + k], 63);
    _setcolor(static_cast<int16_t>(15 + 8 * k));
    _rectangle(fill_interior, 138 + 16 * k, 195, 144 + 16 * k, 195 - v);
    _setcolor(0);
    if (v < 63) _rectangle(fill_interior, 138 + 16 * k, 194 - v, 144 + 16 * k, 132);
  }
}

void update_status() {
  put_string(169, 0, "   ", 0, option_opaque);
  put_number_i(169, 0, current_font, label_color, option_opaque);
  put_number_i(145, 8, x, label_color, option_opaque);
  put_number_i(185, 8, y, label_color, option_opaque);
  put_string(80, 192, "   ", 0, option_opaque);
  put_number_i(80, 192, current_color, label_color, option_opaque);
}

void put_cursor_box_and_marker() {
  _setcolor(7);
  outline_box(grid_cell(x, y));
  outline_color_swatch();  // still in colour 7
}

void erase_color_marker() {
  _setcolor(current_color);
  outline_color_swatch();
}

void put_highlight_background() {
  put_map_glyph(current_font, 7, option_inverse);
}

void put_highlight_glyph() {
  put_map_glyph(current_font, 0, option_transparent);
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

// The buttons are four rows of 8 pixels from row 64 down, across the column between grid and map.
int button_at(uint16_t mx, uint16_t my) {
  if (mx < 128 || mx >= map_left || my < 64 || my >= 96) return -1;
  return (my - 64) / 8;
}

bool in_grid(uint16_t mx, uint16_t my) { return mx < 128 && my < 128; }

int grid_column_at(uint16_t mx) { return mx / grid_pitch; }
int grid_row_at(uint16_t my) { return my / grid_pitch; }

uint8_t character_at(uint16_t mx, uint16_t my) {
  return static_cast<uint8_t>(map_columns * (my / map_pitch) + (mx - map_left) / map_pitch);
}

uint8_t color_at(uint16_t mx, uint16_t my) {
  return static_cast<uint8_t>(swatch_columns * ((my - color_map_top) / swatch_height) + mx / swatch_width);
}
