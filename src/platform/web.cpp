// The browser machine: the 320x200 picture is shown on the page's canvas through the colour
// registers, as a VGA shows it; the page's keys and pointer become DOS-like keystroke codes and
// mouse positions; the font and palette live in the browser's persistent storage. The editor's
// loop stays a loop: every wait (a keystroke, the idle keyboard poll, the retrace) gives the
// browser its turn through Asyncify, so the page never freezes and an idle tab only wakes once a
// frame for a short poll. The JavaScript half (canvas, events, waits, storage) is web.js.
//
// The editor's files are in a folder of Emscripten's IDBFS, a copy in memory of the browser's
// storage: the file layer's fsync of a replaced file copies the folder into the storage and waits
// until the browser has it, so a save the browser refuses fails, and the old file stays, as on a
// full disk.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

#include "backend.h"
#include "platform.h"

// ---- The JavaScript half ----

EM_JS(void, js_open_display, (), { Module.glyph13.open(); });
EM_JS(void, js_close_display, (), { Module.glyph13.close(); });
EM_JS(void, js_show_picture, (const uint8_t* rgba), { Module.glyph13.show(rgba); });
EM_JS(void, js_write_stdout, (const char* text, size_t length), {
  Module.glyph13.print(UTF8ToString(text, length));
});
// Resolves with 1 at the next keystroke or pointer event, with 0 after ms milliseconds (never
// when ms is negative).
EM_ASYNC_JS(int, js_wait_for_input, (int ms), { return await Module.glyph13.wait(ms); });

namespace {

bool display_open = false;

// ---- The emulated 70 Hz display ----
// Its phases are the shared part's (backend.h); this clock counts from the mode's start.

double mode_start_ms = 0;
int64_t last_read_phase = -1;  // the phase the input status port last showed

int64_t units_now() {
  return std::llround((emscripten_get_now() - mode_start_ms) * 1'000'000 * display_units_per_ns);
}

// ---- Presenting the picture ----
// The picture goes to the canvas in an animation frame, and only when it or its colours changed
// since the last time.

uint8_t canvas_colors[256][4];  // the colour registers as canvas pixels: red, green, blue, alpha
bool colors_dirty = true;       // the registers were written since canvas_colors was built
bool recolored = true;          // canvas_colors differ from the colours of the picture shown
uint8_t shown[screen_size];     // the picture as last shown
bool shown_valid = false;       // shown and the canvas hold a picture
bool frame_requested = false;   // an animation frame will look at the picture

// Rebuilds canvas_colors from the registers; true when a colour came out different.
bool rebuild_colors() {
  const uint8_t* dac = dac_registers();
  uint8_t rebuilt[256][4];
  for (int i = 0; i < 256; ++i) {
    for (int channel = 0; channel < 3; ++channel) rebuilt[i][channel] = expand_color_level(dac[3 * i + channel]);
    rebuilt[i][3] = 255;
  }
  const bool differ = std::memcmp(rebuilt, canvas_colors, sizeof rebuilt) != 0;
  std::memcpy(canvas_colors, rebuilt, sizeof rebuilt);
  return differ;
}

bool picture_changed() {
  if (colors_dirty) {
    recolored = rebuild_colors() || recolored;
    colors_dirty = false;
  }
  return recolored || !shown_valid || std::memcmp(shown, screen, screen_size) != 0;
}

void show_picture() {
  static uint8_t pixels[4 * screen_size];
  for (int i = 0; i < screen_size; ++i) std::memcpy(pixels + 4 * i, canvas_colors[screen[i]], 4);
  std::memcpy(shown, screen, screen_size);
  shown_valid = true;
  recolored = false;
  js_show_picture(pixels);
}

EM_BOOL present_frame(double, void*) {
  frame_requested = false;
  if (display_open && picture_changed()) show_picture();
  return EM_FALSE;
}

// Called whenever the program gives the browser its turn: the next animation frame shows what
// changed.
void request_present() {
  if (frame_requested || !display_open || !picture_changed()) return;
  frame_requested = true;
  emscripten_request_animation_frame(present_frame, nullptr);
}

// ---- Keystrokes ----

constexpr size_t keyboard_buffer_size = 64;  // codes, as in the BIOS keyboard buffer
std::deque<int16_t> keystrokes;              // the codes waiting for getch
bool quit_requested = false;                 // the page is closing the editor: every key is ESC
unsigned idle_passes = 0;                    // keyboard polls that found nothing since the last input

// Queues a keystroke of one or two codes, whole or not at all, as a full buffer drops keys.
void push_keystroke(std::initializer_list<int16_t> codes) {
  if (keystrokes.size() + codes.size() <= keyboard_buffer_size) keystrokes.insert(keystrokes.end(), codes);
}

bool key_waiting() { return quit_requested || !keystrokes.empty(); }

struct key_mapping {
  std::string_view key;  // the browser's name of the key
  int16_t code;          // the ASCII code, or the scan code of an extended key
  bool extended;         // given as 0 followed by code
  bool page_keeps;       // the browser's own use of the key stays (reload, full screen, tools)
};

constexpr key_mapping key_table[] = {
    {"Escape", key_escape, false, false},  {"Enter", 13, false, false},
    {"Backspace", 8, false, false},        {"Tab", 9, false, false},
    {"ArrowUp", scan_up, true, false},     {"ArrowDown", scan_down, true, false},
    {"ArrowLeft", scan_left, true, false}, {"ArrowRight", scan_right, true, false},
    {"Home", scan_home, true, false},      {"End", scan_end, true, false},
    {"PageUp", scan_page_up, true, false}, {"PageDown", scan_page_down, true, false},
    {"Insert", scan_insert, true, false},  {"Delete", scan_delete, true, false},
    {"F11", scan_f11, true, true},         {"F12", scan_f12, true, true},
};

// Ctrl with an arrow has scan codes of its own, as the PC's keyboard BIOS gave them.
constexpr key_mapping ctrl_key_table[] = {
    {"ArrowUp", scan_ctrl_up, true, false},     {"ArrowDown", scan_ctrl_down, true, false},
    {"ArrowLeft", scan_ctrl_left, true, false}, {"ArrowRight", scan_ctrl_right, true, false},
};

// F1 to F10, which run in order; 0 for any other key.
int16_t function_key_code(std::string_view key) {
  for (int16_t n = 1; n <= scan_f10 - scan_f1 + 1; ++n) {
    if (key.size() >= 2 && key[0] == 'F' && key.substr(1) == std::to_string(n)) return scan_f1 + n - 1;
  }
  return 0;
}

// Of the Ctrl+letter keys, only those the editor has commands for (copy, paste, undo and redo in
// the extended mode) are taken from the browser; the others still reach the editor, and the
// browser's shortcuts keep working. Of the function keys, F1 (the extended mode's key help).
constexpr std::string_view editor_control_letters = "cvyz";
constexpr int16_t editor_function_key = scan_f1;

// The letter of a Ctrl+letter key: the one typed, or on a keyboard without Latin letters the one
// at that place of the US layout; 0 when it is no letter key.
char control_letter(std::string_view key, std::string_view code) {
  if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0]))) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
  }
  if (code.size() == 4 && code.substr(0, 3) == "Key") return static_cast<char>(std::tolower(code[3]));
  return 0;
}

// Queues the codes of key in table; its mapping, or null when the table has no such key.
template <size_t size>
const key_mapping* push_mapped(const key_mapping (&table)[size], std::string_view key) {
  for (const key_mapping& mapping : table) {
    if (mapping.key != key) continue;
    if (mapping.extended) {
      push_keystroke({0, mapping.code});
    } else {
      push_keystroke({mapping.code});
    }
    return &mapping;
  }
  return nullptr;
}

// A keydown into keystroke codes; true when the key is the editor's and the page must not act on it.
bool take_key(std::string_view key, std::string_view code, bool ctrl, bool alt) {
  if (ctrl && !alt) {
    const char letter = control_letter(key, code);
    if (letter != 0) {
      push_keystroke({static_cast<int16_t>(letter - 'a' + 1)});
      return editor_control_letters.find(letter) != std::string_view::npos;
    }
    if (key.size() == 1) return false;  // Ctrl with another character: no code (and the page zooms)
    if (push_mapped(ctrl_key_table, key) != nullptr) return true;
  }
  if (key.size() == 1 && key[0] >= 32 && key[0] <= 126) {  // printable ASCII, whatever the layout
    push_keystroke({static_cast<int16_t>(key[0])});
    return true;
  }
  if (const int16_t code = function_key_code(key); code != 0) {
    push_keystroke({0, code});
    return code == editor_function_key;  // the others keep the browser's meaning (reload, …)
  }
  const key_mapping* mapping = push_mapped(key_table, key);
  return mapping != nullptr && !mapping->page_keeps;
}

// ---- The pointer ----
// Pointer states wait here until the program polls. One poll takes them up to and including the
// first that presses or releases a button, so that the program reads the mouse between the two
// and even the shortest click is seen with the button down.

struct pointer_state {
  uint16_t x, y, buttons;  // x in half pixels 0-639, y 0-199; bit 0 left, 1 right, 2 middle
};

constexpr size_t pointer_queue_size = 64;
std::deque<pointer_state> pointer_queue;
uint16_t pointer_buttons = 0;  // the buttons as the driver was last told

void queue_pointer(pointer_state state) {
  const uint16_t last_buttons = pointer_queue.empty() ? pointer_buttons : pointer_queue.back().buttons;
  if (state.buttons == last_buttons && !pointer_queue.empty()) {
    pointer_queue.back() = state;  // moves between two button changes: only the last counts
  } else if (pointer_queue.size() < pointer_queue_size) {
    pointer_queue.push_back(state);
  }
}

// Gives the driver the waiting pointer states up to the first button change; true when one was given.
bool take_pointer() {
  bool taken = false;
  while (!pointer_queue.empty()) {
    const pointer_state state = pointer_queue.front();
    pointer_queue.pop_front();
    taken = true;
    const bool button_changed = state.buttons != pointer_buttons;
    pointer_buttons = state.buttons;
    report_pointer(state.x, state.y, state.buttons);
    if (button_changed) break;
  }
  deliver_mouse_events();
  return taken;
}

char key_names[64];  // the page's key (first 32 bytes) and code (last 32) of a keydown

}  // namespace

// ---- What the page calls ----

extern "C" {

EMSCRIPTEN_KEEPALIVE char* web_key_names() { return key_names; }

// A keydown, its names in key_names; 1 when the page must not act on it.
EMSCRIPTEN_KEEPALIVE int web_key(int ctrl, int alt) {
  key_names[31] = key_names[63] = '\0';
  idle_passes = 0;
  return take_key(key_names, key_names + 32, ctrl != 0, alt != 0) ? 1 : 0;
}

// The pointer over the picture, in the driver's units.
EMSCRIPTEN_KEEPALIVE void web_pointer(int x, int y, int buttons) {
  idle_passes = 0;
  queue_pointer({static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(buttons & 7)});
}

// The page ends the editor, as closing a window does: from now on every key is ESC.
EMSCRIPTEN_KEEPALIVE void web_quit() { quit_requested = true; }

// 1 when the program has taken every input, polled twice since, and the canvas shows its picture.
EMSCRIPTEN_KEEPALIVE int web_settled() {
  return display_open && keystrokes.empty() && pointer_queue.empty() && idle_passes >= 2 && !picture_changed();
}

}  // extern "C"

// ---- The backend ----

void backend_open_display() {
  js_open_display();
  display_open = true;
  mode_start_ms = emscripten_get_now();
  last_read_phase = -1;
  colors_dirty = recolored = true;
  shown_valid = false;
  request_present();
}

void backend_close_display() {
  display_open = false;
  keystrokes.clear();
  pointer_queue.clear();
  js_close_display();
}

void backend_colors_changed() { colors_dirty = true; }

// The browser cannot move the pointer; the driver keeps the position it was given until the
// pointer moves again.
void backend_move_pointer(uint16_t, uint16_t) {}
void backend_mouse_called(const mouse_registers&, const mouse_registers&) {}

// A read in the same phase as the previous read sleeps until the display moves on, so each change
// of the bit is seen exactly once and a wait for the retrace costs no processor time. A timer can
// wake late, past a whole retrace: the reads then step through the phases they missed, so a wait
// for the retrace never misses one, but never further back than the last frame.
bool backend_retrace_bit() {
  const int64_t now = display_phase_at(units_now());
  if (now > last_read_phase + 2) last_read_phase += (now - last_read_phase - 1) / 2 * 2;
  const int64_t next = last_read_phase + 1;
  const int64_t wait = display_phase_start(next) - units_now();
  const double wait_ms = static_cast<double>(wait) / (1'000'000 * display_units_per_ns);
  if (wait_ms > 0) emscripten_sleep(static_cast<unsigned>(std::ceil(wait_ms)));
  last_read_phase = next;
  const bool retrace = next % 2 == 1;
  if (retrace && display_open) {
    if (!interrupts_masked()) take_pointer();  // with interrupts masked the mouse waits
    request_present();
  }
  return retrace;
}

void backend_write_stdout(const char* text, size_t length) { js_write_stdout(text, length); }

// Before the display opens and after it closes there is no keyboard to read: ESC is always waiting.
int16_t kbhit() {
  if (!display_open) return 1;
  const bool pointer_taken = take_pointer();
  if (key_waiting()) return 1;
  if (pointer_taken) return 0;  // the program reads the mouse before anything else happens
  ++idle_passes;
  request_present();
  js_wait_for_input(display_ms_to_next_frame(units_now()));
  take_pointer();
  return key_waiting() ? 1 : 0;
}

int16_t getch() {
  if (!display_open) return key_escape;
  while (!key_waiting()) {
    if (take_pointer()) continue;
    request_present();
    js_wait_for_input(-1);
  }
  if (quit_requested) return key_escape;
  const int16_t code = keystrokes.front();
  keystrokes.pop_front();
  return code;
}

// A program that asks before it ends (the extended mode, on a request to close) takes keys from
// the keyboard again.
void withdraw_close_request() { quit_requested = false; }

void ftime(timeb* reading) { read_wall_clock(reading); }
