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

// ---- Memory ----

uint8_t* allocate_bytes(size_t count) { return static_cast<uint8_t*>(allocate_zeroed(count, 1)); }

// ---- Screen layout ----

void put_color_map() {
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 32; ++column) {
      _setcolor(static_cast<int16_t>(32 * row + column));
      _rectangle(fill_interior, 4 * column, 128 + 8 * row, 4 * column + 3, 135 + 8 * row);
    }
  }
}

void put_empty_grid_cells() {
  _setcolor(0);
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) _rectangle(fill_interior, 16 * j + 1, 16 * i + 1, 16 * j + 14, 16 * i + 14);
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

int16_t map_cell_x(uint8_t character) { return static_cast<int16_t>(192 + 8 * (character % 16)); }
int16_t map_cell_y(uint8_t character) { return static_cast<int16_t>(8 * (character / 16)); }

// The outline of the current colour's swatch in the colour map, in the library's colour.
void outline_color_swatch() {
  const int column = current_color % 32, row = current_color / 32;
  _rectangle(border_only, 4 * column, 128 + 8 * row, 4 * column + 3, 135 + 8 * row);
}

// The character map and the editing grid after the glyphs themselves changed.
void refresh_font_views() {
  refresh_char_map(current_color);
  refresh_picture(current_font, current_color);
}

// ---- The editor loop ----

void redraw_views() {
  update_status();
  update_color_info(current_color);
  refresh_picture(current_font, current_color);
  put_cursor_box_and_marker();
  refresh_mouse();
}

void polling_pass() {
  palette_switch(252);
  update_color_info(current_color);
  hide_mouse();
  read_mouse();
  put_highlight_background();
  if (mouse_1 != 0) run_mouse_command();
  update_mouse();
  put_highlight_glyph();
}

// Arrow keys step past the grid's edges; this brings the cursor round to the other side.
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

void run_editor_loop() {
  do {
    redraw_views();
    while (!kbhit()) polling_pass();
    hide_mouse();
    refresh_picture(current_font, current_color);
    erase_color_marker();
    run_key_command();
    keep_cursor_in_grid();
  } while (key != key_escape);
}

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
  if (my >= 64 && my < 72) {
    save(font_file);
  } else if (my >= 72 && my < 80) {
    load(font_file);
    refresh_font_views();
  } else if (my >= 80 && my < 88) {
    write_palette(palette_file);
  } else if (my >= 88 && my < 96) {
    read_palette(palette_file);
    set_palette();
  } else if (const int k = slider_at(mx, my); k >= 0) {
    palette[3 * current_color + k] = static_cast<uint8_t>(195 - my);  // row 195 gives 0, row 133 gives 62
    set_palette();
  }
}

void act_on_pointer_region() {
  const uint16_t mx = mouse_x, my = mouse_y;
  if (mx < 128 && my >= 128 && my < 192) {  // colour map
    current_color = static_cast<uint8_t>(32 * ((my - 128) / 8) + mx / 4);
    refresh_picture(current_font, current_color);
    refresh_char_map(current_color);
  } else if (mx < 128 && my < 128) {  // editing grid
    font[current_font][my / 16] ^= xor_mask[mx / 16];
    refresh_picture(current_font, current_color);
  } else if (mx >= 192 && my < 128) {  // character map
    current_font = static_cast<uint8_t>(16 * (my / 8) + (mx - 192) / 8);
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

}  // namespace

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
    run_editor_loop();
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
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 16; ++column) {
      put_font(static_cast<int16_t>(192 + 8 * column), static_cast<int16_t>(8 * row),
               static_cast<uint8_t>(16 * row + column), label_color, option_transparent);
    }
  }
  put_labels();
}

void refresh_picture(uint8_t character, uint8_t color) {
  const int16_t cell_x = map_cell_x(character), cell_y = map_cell_y(character);
  _setcolor(0);
  _rectangle(fill_interior, cell_x, cell_y, cell_x + 7, cell_y + 7);
  put_font(cell_x, cell_y, character, color, option_transparent);
  for (int b = 0; b < 8; ++b) {
    for (int a = 0; a < 8; ++a) {
      _setcolor((font[character][b] & xor_mask[a]) ? color : 0);
      _rectangle(fill_interior, 16 * a + 1, 16 * b + 1, 16 * a + 14, 16 * b + 14);
    }
  }
}

void refresh_char_map(uint8_t color) {
  for (int b = 0; b < 16; ++b) {
    for (int a = 0; a < 16; ++a) {
      put_font(static_cast<int16_t>(192 + 8 * a), static_cast<int16_t>(8 * b), static_cast<uint8_t>(16 * b + a),
               color, option_opaque);
    }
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
  _rectangle(border_only, 16 * x + 1, 16 * y + 1, 16 * x + 14, 16 * y + 14);
  outline_color_swatch();  // still in colour 7
}

void erase_color_marker() {
  _setcolor(current_color);
  outline_color_swatch();
}

void put_highlight_background() {
  put_font(map_cell_x(current_font), map_cell_y(current_font), current_font, 7, option_inverse);
}

void put_highlight_glyph() {
  put_font(map_cell_x(current_font), map_cell_y(current_font), current_font, 0, option_transparent);
}

void init_mouse() {
  if (mouse_cursor != nullptr) std::copy(arrow, arrow + cursor_bytes, mouse_cursor);
  read_mouse();
}

void run_mouse_command() {
  refresh_picture(current_font, current_color);
  erase_color_marker();
  act_on_pointer_region();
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
