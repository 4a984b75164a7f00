// SPDX-License-Identifier: MIT
// The browser machine: the 320x200 picture is shown on the page's canvas through the colour
// registers, as a VGA shows it; the page's keys go to the shared keyboard as the PC's keys and its
// pointer becomes mouse positions; the font and palette live in the browser's persistent
// storage. The editor's loop stays a loop: every wait (a keystroke, the idle keyboard poll, the
// retrace) gives the browser its turn through Asyncify, so the page never freezes and an idle tab
// only wakes for a short poll when there is something to show: input, or the colours' next step.
// The JavaScript half (canvas, events, waits, storage) is web.js.
//
// The editor's files are in a folder of Emscripten's IDBFS, a copy in memory of the browser's
// storage: the file layer's fsync of a replaced file copies the folder into the storage and waits
// until the browser has it, so a save the browser refuses fails, and the old file stays, as on a
// full disk.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend.h"
#include "glyph13/codepage_tables.h"
#include "glyph13/download_menus.h"
#include "keyboard.h"
#include "platform.h"

// ---- The JavaScript half ----

EM_JS(void, js_open_display, (), { Module.glyph13.open(); });
EM_JS(void, js_close_display, (), { Module.glyph13.close(); });
EM_JS(void, js_show_picture, (const uint8_t* rgba), { Module.glyph13.show(rgba); });
EM_JS(void, js_write_stdout, (const char* text, size_t length), {
  Module.glyph13.print(UTF8ToString(text, length));
});
EM_JS(void, js_put_clipboard, (const char* text), { Module.glyph13.putClipboard(UTF8ToString(text)); });
// The clipboard's text in a block of malloc's, for the caller to free.
EM_ASYNC_JS(char*, js_clipboard_text, (), {
  const text = await Module.glyph13.clipboardText();
  const size = lengthBytesUTF8(text) + 1;
  const held = _malloc(size);
  stringToUTF8(text, held, size);
  return held;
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

// ---- Keys ----
// The page's keys, by the browser's names, as the PC's (keyboard.h). A keydown of one printable
// character is that character typed, but with Ctrl (and not Alt), where the browser types nothing.

unsigned idle_passes = 0;  // keyboard polls that found nothing since the last input

struct dom_key {
  std::string_view name;  // the browser's name of the key
  pc_key key;
};

// The keys other than the letters; the keypad's are named by what they do under NumLock.
constexpr dom_key dom_keys[] = {
    {"Escape", pc_key::escape},    {"Enter", pc_key::enter},         {"Backspace", pc_key::backspace},
    {"Tab", pc_key::tab},          {"ArrowUp", pc_key::up},          {"ArrowDown", pc_key::down},
    {"ArrowLeft", pc_key::left},   {"ArrowRight", pc_key::right},    {"Home", pc_key::home},
    {"End", pc_key::end},          {"PageUp", pc_key::page_up},      {"PageDown", pc_key::page_down},
    {"Insert", pc_key::insert},    {"Delete", pc_key::delete_key},   {"F1", pc_key::f1},
    {"F2", pc_key::f2},            {"F3", pc_key::f3},               {"F4", pc_key::f4},
    {"F5", pc_key::f5},            {"F6", pc_key::f6},               {"F7", pc_key::f7},
    {"F8", pc_key::f8},            {"F9", pc_key::f9},               {"F10", pc_key::f10},
    {"F11", pc_key::f11},          {"F12", pc_key::f12},
};

// The key of a keydown: by its name, or a letter key: the letter typed, or on a keyboard without
// Latin letters the one at that place of the US layout.
pc_key pc_key_of(std::string_view name, std::string_view code) {
  const auto* k =
      std::find_if(std::begin(dom_keys), std::end(dom_keys), [name](const dom_key& d) { return d.name == name; });
  if (k != std::end(dom_keys)) return k->key;
  if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0]))) {
    return letter_key(std::tolower(static_cast<unsigned char>(name[0])) - 'a');
  }
  if (code.size() == 4 && code.substr(0, 3) == "Key") {
    return letter_key(std::tolower(static_cast<unsigned char>(code[3])) - 'a');
  }
  return pc_key::none;
}

// The browser has uses of its own for Ctrl with a letter and for the function keys (its
// shortcuts, reload, full screen, its tools).
bool browser_uses(pc_key key) {
  return (key >= pc_key::letter_a && key <= pc_key::letter_z) || (key >= pc_key::f1 && key <= pc_key::f12);
}

// A keydown to the keyboard; true when the page must not act on it: the key made a keystroke,
// and the browser has no use for the key or the editor has a command for the keystroke.
bool take_key(std::string_view name, std::string_view code) {
  const pc_key key = pc_key_of(name, code);
  if (const std::optional<keystroke> stroke = keyboard_press(key)) {
    return !browser_uses(key) || keystroke_claimed(*stroke);
  }
  return name.size() == 1 && !ctrl_without_alt(bios_shift_state()) && keyboard_type(name);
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
EMSCRIPTEN_KEEPALIVE int web_key() {
  key_names[31] = key_names[63] = '\0';
  idle_passes = 0;
  return take_key(key_names, key_names + 32) ? 1 : 0;
}

// The shift keys and locks at a keydown or keyup; the page does not tell the two Shift keys apart.
EMSCRIPTEN_KEEPALIVE void web_modifiers(int shift, int ctrl, int alt, int caps_lock, int num_lock) {
  keyboard_set_shift_state(static_cast<uint8_t>((shift ? shift_left_held : 0) | (ctrl ? ctrl_held : 0) |
                                                (alt ? alt_held : 0) | (caps_lock ? caps_lock_on : 0) |
                                                (num_lock ? num_lock_on : 0)));
}

// The pointer over the picture, in the driver's units.
EMSCRIPTEN_KEEPALIVE void web_pointer(int x, int y, int buttons) {
  idle_passes = 0;
  queue_pointer({static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(buttons & 7)});
}

// 1 when the program last said it has work not in its files.
EMSCRIPTEN_KEEPALIVE int web_unsaved() { return unsaved_work_reported() ? 1 : 0; }

// The page ends the editor, as closing a window does: from now on every key is ESC.
EMSCRIPTEN_KEEPALIVE void web_quit() { keyboard_request_close(); }

// The page's Download menus, made from the format rows, with the code pages built into the page.
EMSCRIPTEN_KEEPALIVE const char* web_download_menus() {
  static const std::string menus = [] {
    std::vector<std::string> names;
    for (const glyph13::built_codepage& page : glyph13::built_codepages()) names.push_back(page.iconv_name);
    return glyph13::download_menus_json(names);
  }();
  return menus.c_str();
}

// 1 when the program has taken every input, polled twice since, and the canvas shows its picture.
EMSCRIPTEN_KEEPALIVE int web_settled() {
  return display_open && !keystroke_waiting() && pointer_queue.empty() && idle_passes >= 2 && !picture_changed();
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
  keyboard_attach();
  request_present();
}

void backend_close_display() {
  display_open = false;
  keyboard_detach();
  pointer_queue.clear();
  js_close_display();
}

void backend_colors_changed() { colors_dirty = true; }

void put_clipboard_text(const std::string& text) { js_put_clipboard(text.c_str()); }

std::string clipboard_text() {
  char* text = js_clipboard_text();
  const std::string held = text != nullptr ? text : "";
  std::free(text);
  return held;
}

// The browser cannot move the pointer; the driver keeps the position it was given until the
// pointer moves again.
void backend_move_pointer(uint16_t, uint16_t) {}
void backend_mouse_called(const mouse_registers&, const mouse_registers&) {}

namespace {

// True when a keystroke or a pointer button's change waits to be read.
bool person_waiting() {
  return keystroke_waiting() || std::any_of(pointer_queue.begin(), pointer_queue.end(),
                                            [](const pointer_state& s) { return s.buttons != pointer_buttons; });
}

// Milliseconds until the display reaches the phase (0 or less when it has).
double ms_to_phase(int64_t phase) {
  return static_cast<double>(display_phase_start(phase) - units_now()) / (1'000'000 * display_units_per_ns);
}

// Waits until the display reaches the phase. A retrace awaited while a person's input waits to be
// read begins at once: the display's clock moves on to it, so that a colour step never holds up
// the answer to a person by up to a frame.
void wait_for_phase(int64_t phase) {
  for (double wait_ms = ms_to_phase(phase); wait_ms > 0; wait_ms = ms_to_phase(phase)) {
    if (phase % 2 == 1 && person_waiting()) {
      mode_start_ms -= wait_ms + 1e-6;
      return;
    }
    js_wait_for_input(static_cast<int>(std::ceil(wait_ms)));
  }
}

}  // namespace

// A read in the same phase as the previous read sleeps until the display moves on, so each change
// of the bit is seen exactly once and a wait for the retrace costs no processor time. A timer can
// wake late, past a whole retrace: the reads then step through the phases they missed, so a wait
// for the retrace never misses one, but never further back than the last frame.
bool backend_retrace_bit() {
  const int64_t now = display_phase_at(units_now());
  if (now > last_read_phase + 2) last_read_phase += (now - last_read_phase - 1) / 2 * 2;
  const int64_t next = last_read_phase + 1;
  wait_for_phase(next);
  last_read_phase = next;
  const bool retrace = next % 2 == 1;
  if (retrace && display_open) {
    if (!interrupts_masked()) take_pointer();  // with interrupts masked the mouse waits
    request_present();
  }
  return retrace;
}

void backend_write_stdout(const char* text, size_t length) { js_write_stdout(text, length); }

bool backend_take_input() { return take_pointer(); }

namespace {

// Milliseconds the idle keyboard poll waits: to the next frame, or, when a whole poll found no
// input and drew nothing, to the later of the next frame and the program's next step by the clock,
// since until then every poll would find and draw the same.
int idle_poll_wait_ms() {
  const int to_frame = display_ms_to_next_frame(units_now());
  const bool nothing_drawn = !frame_requested && !picture_changed();
  return idle_passes >= 1 && nothing_drawn ? std::max(to_frame, ms_to_timed_step()) : to_frame;
}

}  // namespace

// A wait with no end (getch with nothing in the buffer) comes only when the program has nothing
// left to do until the next input: it counts as the two idle polls that make the page settled.
// The answer to an input goes to the canvas at once, in time for the browser's next frame; other
// changes wait for an animation frame.
void backend_wait_for_input(bool until_next_frame) {
  const int wait_ms = until_next_frame ? idle_poll_wait_ms() : -1;
  const bool answering_input = idle_passes == 0;
  idle_passes += until_next_frame ? 1 : 2;
  if (answering_input && display_open && picture_changed()) show_picture();
  request_present();
  js_wait_for_input(wait_ms);
}

void ftime(timeb* reading) { read_wall_clock(reading); }
