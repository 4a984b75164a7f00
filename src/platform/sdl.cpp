// The SDL2 machine: the 320x200 picture is shown in a desktop window, scaled by whole numbers with
// square pixels, through the colour registers as a VGA shows it; the window's keys become DOS-like
// keystroke codes; the input status port follows an emulated 70 Hz display whose waits sleep
// instead of spinning.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

#include "backend.h"
#include "platform.h"

namespace {

// ---- Failures ----

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "glyph13: %s: %s\n", what, SDL_GetError());
  std::exit(1);
}

void check(int result, const char* what) {
  if (result < 0) fail(what);
}

template <typename T>
T* check(T* object, const char* what) {
  if (object == nullptr) fail(what);
  return object;
}

// ---- The window ----

constexpr int start_scale = 3;  // the window opens at 960x600

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* texture = nullptr;

// Without a window system SDL falls back to an invisible window that no key can reach; unless the
// user asked for such a driver by name, that is a failure to open the display.
void start_video() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) check(SDL_Init(SDL_INIT_VIDEO), "cannot start SDL video");
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver != nullptr && (std::strcmp(driver, "offscreen") == 0 ||
                                               std::strcmp(driver, "dummy") == 0);
  if (invisible && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    SDL_SetError("no window system found (is DISPLAY or WAYLAND_DISPLAY set?)");
    fail("cannot open the window");
  }
}

SDL_Renderer* create_renderer() {
  SDL_Renderer* created = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (created != nullptr) return created;
  return check(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE), "cannot create a renderer");
}

// ---- The emulated 70 Hz display ----
// Time is counted in 1/70 ns since the mode was entered, so that a frame is exactly 10^9 units.

using steady = std::chrono::steady_clock;
constexpr int64_t frame_units = 1'000'000'000;
constexpr int64_t units_per_ns = 70;
constexpr int64_t retrace_units = 500'000 * units_per_ns;  // the last 0.5 ms of each frame

steady::time_point mode_start = steady::now();

int64_t units_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - mode_start).count() *
         units_per_ns;
}

// The display alternates between drawing (even phases) and retrace (odd phases): phase 2n is the
// drawing part of frame n, phase 2n+1 its retrace.
int64_t phase_at(int64_t units) {
  const int64_t frame = units / frame_units;
  return 2 * frame + (units % frame_units >= frame_units - retrace_units ? 1 : 0);
}

int64_t phase_start(int64_t phase) {
  const int64_t frame_begin = phase / 2 * frame_units;
  return phase % 2 == 0 ? frame_begin : frame_begin + frame_units - retrace_units;
}

void sleep_until_units(int64_t units) {
  const int64_t ns = (units + units_per_ns - 1) / units_per_ns;
  std::this_thread::sleep_until(mode_start + std::chrono::nanoseconds(ns));
}

// Milliseconds until the next frame begins, at least 1.
int ms_to_next_frame() {
  const int64_t now = units_now();
  const int64_t left_ns = ((now / frame_units + 1) * frame_units - now) / units_per_ns;
  return static_cast<int>(left_ns / 1'000'000 + 1);
}

int64_t last_read_phase = -1;  // the phase the input status port last showed

// ---- Latency log ----
// With GLYPH13_LATENCY_LOG naming a file, each key press and button press taken from SDL's queue
// is timed from that moment to the end of the next present, when the answer drawn to it is on its
// way to the screen; the times are written to the file, one line each in microseconds, when the
// window closes. Releases are left out: nothing is drawn in answer to them, so the next present
// would answer something else. Without the variable nothing is timed.

const char* latency_log = nullptr;     // the file named by GLYPH13_LATENCY_LOG, or none
uint32_t latency_samples[100'000];     // the times measured, in microseconds
size_t latency_count = 0;
steady::time_point latency_waiting[64];  // when the presses not yet answered were taken
size_t latency_waiting_count = 0;

void latency_taken(const SDL_Event& event) {
  if (latency_log == nullptr || latency_waiting_count == std::size(latency_waiting)) return;
  if (event.type == SDL_KEYDOWN || event.type == SDL_MOUSEBUTTONDOWN) {
    latency_waiting[latency_waiting_count++] = steady::now();
  }
}

void latency_presented() {
  if (latency_waiting_count == 0) return;
  const steady::time_point now = steady::now();
  for (size_t i = 0; i < latency_waiting_count && latency_count < std::size(latency_samples); ++i) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - latency_waiting[i]);
    latency_samples[latency_count++] = static_cast<uint32_t>(us.count());
  }
  latency_waiting_count = 0;
}

void write_latency_log() {
  if (latency_log == nullptr) return;
  std::FILE* file = std::fopen(latency_log, "w");
  if (file == nullptr) {
    std::fprintf(stderr, "glyph13: cannot write the latency log %s\n", latency_log);
    return;
  }
  for (size_t i = 0; i < latency_count; ++i) std::fprintf(file, "%u\n", latency_samples[i]);
  std::fclose(file);
}

// ---- Presenting the picture ----

uint32_t argb[256];          // the colour registers as window colours
bool colors_dirty = true;    // argb must be rebuilt from the registers
uint8_t shown[screen_size];  // the picture as last presented
bool shown_valid = false;    // shown and the texture hold a presented picture

// Rebuilds argb from the registers; true when a colour came out different.
bool rebuild_colors() {
  const uint8_t* dac = dac_registers();
  bool differ = false;
  for (int i = 0; i < 256; ++i) {
    uint32_t color = 0xFF000000u;
    for (int channel = 0; channel < 3; ++channel) {
      const uint32_t level = expand_color_level(dac[3 * i + channel]);
      color |= level << (16 - 8 * channel);
    }
    differ = differ || argb[i] != color;
    argb[i] = color;
  }
  return differ;
}

void upload_picture() {
  void* pixels = nullptr;
  int pitch = 0;
  check(SDL_LockTexture(texture, nullptr, &pixels, &pitch), "cannot lock the texture");
  for (int y = 0; y < screen_height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint8_t* source = screen + y * screen_width;
    for (int x = 0; x < screen_width; ++x) row[x] = argb[source[x]];
  }
  SDL_UnlockTexture(texture);
  std::memcpy(shown, screen, screen_size);
  shown_valid = true;
}

// Where the picture lies in the window: the largest whole-number scale that fits, centred, in the
// renderer's pixels; and how many of those pixels a window point (the unit of mouse positions) is.
struct placement {
  int scale, left, top;
  double pixels_per_point_x, pixels_per_point_y;
};

placement picture_placement() {
  int width = 0, height = 0, points_x = 0, points_y = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  SDL_GetWindowSize(window, &points_x, &points_y);
  const int scale = std::max(1, std::min(width / screen_width, height / screen_height));
  return {scale, (width - scale * screen_width) / 2, (height - scale * screen_height) / 2,
          points_x > 0 ? double(width) / points_x : 1.0, points_y > 0 ? double(height) / points_y : 1.0};
}

void draw_window() {
  const placement p = picture_placement();
  const SDL_Rect target{p.left, p.top, p.scale * screen_width, p.scale * screen_height};
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  if (target.w != width || target.h != height) {  // black borders round a picture that is smaller
    check(SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255), "cannot set the border colour");
    check(SDL_RenderClear(renderer), "cannot clear the window");
  }
  check(SDL_RenderCopy(renderer, texture, nullptr, &target), "cannot draw the picture");
  SDL_RenderPresent(renderer);
  latency_presented();
}

// Shows the picture when it or the colours changed since the last time, or when forced (the
// window was uncovered or resized and must be drawn again). Registers written with the colours
// they held (the cycling of four black entries) change nothing on the screen.
void present(bool force) {
  if (window == nullptr) return;
  const bool recolored = colors_dirty && rebuild_colors();
  colors_dirty = false;
  const bool changed = recolored || !shown_valid || std::memcmp(shown, screen, screen_size) != 0;
  if (changed) upload_picture();
  if (changed || force) draw_window();
}

// ---- Keystrokes ----

int16_t key_ring[64];  // the keystroke codes waiting for getch, as the BIOS keyboard buffer
unsigned ring_head = 0;  // index of the next code to give
unsigned ring_count = 0;
bool quit_requested = false;  // the window was closed: every key from now on is ESC
bool redraw_needed = false;

constexpr unsigned ring_size = sizeof key_ring / sizeof key_ring[0];

// Queues a keystroke of one or two codes, whole or not at all, as a full buffer drops keys.
void push_keystroke(const int16_t* codes, unsigned count) {
  if (ring_count + count > ring_size) return;
  for (unsigned i = 0; i < count; ++i) key_ring[(ring_head + ring_count++) % ring_size] = codes[i];
}

void push_code(int16_t code) { push_keystroke(&code, 1); }

int16_t pop_code() {
  const int16_t code = key_ring[ring_head];
  ring_head = (ring_head + 1) % ring_size;
  --ring_count;
  return code;
}

struct key_mapping {
  SDL_Scancode scancode;
  int16_t code;   // the ASCII code, or the scan code of an extended key
  bool extended;  // given as 0 followed by code
};

constexpr key_mapping key_table[] = {
    {SDL_SCANCODE_ESCAPE, key_escape, false},   {SDL_SCANCODE_RETURN, 13, false},
    {SDL_SCANCODE_KP_ENTER, 13, false},         {SDL_SCANCODE_BACKSPACE, 8, false},
    {SDL_SCANCODE_TAB, 9, false},               {SDL_SCANCODE_UP, scan_up, true},
    {SDL_SCANCODE_DOWN, scan_down, true},       {SDL_SCANCODE_LEFT, scan_left, true},
    {SDL_SCANCODE_RIGHT, scan_right, true},     {SDL_SCANCODE_HOME, scan_home, true},
    {SDL_SCANCODE_END, scan_end, true},         {SDL_SCANCODE_PAGEUP, scan_page_up, true},
    {SDL_SCANCODE_PAGEDOWN, scan_page_down, true}, {SDL_SCANCODE_INSERT, scan_insert, true},
    {SDL_SCANCODE_DELETE, scan_delete, true},   {SDL_SCANCODE_F11, scan_f11, true},
    {SDL_SCANCODE_F12, scan_f12, true},
};

// Ctrl with an arrow has scan codes of its own, as the PC's keyboard BIOS gave them.
constexpr key_mapping ctrl_key_table[] = {
    {SDL_SCANCODE_UP, scan_ctrl_up, true},     {SDL_SCANCODE_DOWN, scan_ctrl_down, true},
    {SDL_SCANCODE_LEFT, scan_ctrl_left, true}, {SDL_SCANCODE_RIGHT, scan_ctrl_right, true},
};

// Queues the codes of scancode in table; false when the table has no such key.
template <size_t size>
bool push_mapped(const key_mapping (&table)[size], SDL_Scancode scancode) {
  for (const key_mapping& mapping : table) {
    if (mapping.scancode != scancode) continue;
    const int16_t codes[] = {0, mapping.code};
    if (mapping.extended) {
      push_keystroke(codes, 2);
    } else {
      push_code(mapping.code);
    }
    return true;
  }
  return false;
}

// A window that cannot change size stays as it is: that is no reason to end the program.
void toggle_full_screen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) < 0) {
    std::fprintf(stderr, "glyph13: cannot switch full screen: %s\n", SDL_GetError());
  }
  redraw_needed = true;
}

// Keys without a character of their own; characters come from the text input.
void handle_key(const SDL_KeyboardEvent& key) {
  const SDL_Scancode scancode = key.keysym.scancode;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0, alt = (key.keysym.mod & KMOD_ALT) != 0;
  if (alt && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
    toggle_full_screen();
    return;
  }
  if (ctrl && !alt && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    push_code(static_cast<int16_t>(scancode - SDL_SCANCODE_A + 1));
    return;
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {  // both run in order
    const int16_t codes[] = {0, static_cast<int16_t>(scan_f1 + (scancode - SDL_SCANCODE_F1))};
    push_keystroke(codes, 2);
    return;
  }
  if (ctrl && !alt && push_mapped(ctrl_key_table, scancode)) return;
  push_mapped(key_table, scancode);
}

void handle_text(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c >= 32 && *c <= 126) push_code(*c);  // printable ASCII; other characters have no code
  }
}

void handle_window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: quit_requested = true; break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: redraw_needed = true; break;
    default: break;
  }
}

// ---- The pointer ----

uint16_t pointer_x = 320, pointer_y = 100;  // in the driver's units: half pixels, pixels
uint16_t pointer_buttons = 0;               // bit 0 left, 1 right, 2 middle

uint16_t button_bit(uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

// Maps a window position back through the letterbox and the scale to the driver's units,
// horizontally in half pixels, clamped to the picture.
void move_pointer_to(int window_x, int window_y) {
  const placement p = picture_placement();
  const int x = window_x * p.pixels_per_point_x - p.left, y = window_y * p.pixels_per_point_y - p.top;
  pointer_x = static_cast<uint16_t>(std::clamp(static_cast<int>(x * 2 / p.scale), 0, 2 * screen_width - 1));
  pointer_y = static_cast<uint16_t>(std::clamp(static_cast<int>(y / p.scale), 0, screen_height - 1));
}

void handle_mouse_motion(const SDL_MouseMotionEvent& motion) {
  move_pointer_to(motion.x, motion.y);
  report_pointer(pointer_x, pointer_y, pointer_buttons);
}

void handle_mouse_button(const SDL_MouseButtonEvent& button) {
  move_pointer_to(button.x, button.y);
  if (button.state == SDL_PRESSED) {
    pointer_buttons |= button_bit(button.button);
  } else {
    pointer_buttons &= static_cast<uint16_t>(~button_bit(button.button));
  }
  report_pointer(pointer_x, pointer_y, pointer_buttons);
}

bool button_changed = false;  // a press or release was handled since the program last polled

void handle_event(const SDL_Event& event) {
  latency_taken(event);
  switch (event.type) {
    case SDL_QUIT: quit_requested = true; break;
    case SDL_WINDOWEVENT: handle_window_event(event.window); break;
    case SDL_KEYDOWN: handle_key(event.key); break;
    case SDL_TEXTINPUT: handle_text(event.text.text); break;
    case SDL_MOUSEMOTION: handle_mouse_motion(event.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      handle_mouse_button(event.button);
      button_changed = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET: shown_valid = false; break;  // the texture may have lost the picture
    default: break;
  }
}

// Handles an event already taken from the queue, if any, and those waiting, then draws the window
// again if it asked for that. A press or a release ends the round, so that the program polls the
// mouse between the two and even the shortest click is seen with the button down.
void pump_events(const SDL_Event* taken = nullptr) {
  SDL_Event event;
  button_changed = false;
  if (taken != nullptr) handle_event(*taken);
  while (!button_changed && SDL_PollEvent(&event) != 0) handle_event(event);
  if (redraw_needed) {
    redraw_needed = false;
    present(true);
  }
  deliver_mouse_events();
}

bool key_waiting() { return quit_requested || ring_count > 0; }

}  // namespace

// ---- The backend ----

void backend_open_display() {
  start_video();
  latency_log = SDL_getenv("GLYPH13_LATENCY_LOG");
  if (latency_log != nullptr && *latency_log == '\0') latency_log = nullptr;
  window = check(SDL_CreateWindow("glyph13", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  start_scale * screen_width, start_scale * screen_height,
                                  SDL_WINDOW_RESIZABLE),
                 "cannot open the window");
  SDL_SetWindowMinimumSize(window, screen_width, screen_height);
  renderer = create_renderer();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // square pixels with sharp edges
  texture = check(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    screen_width, screen_height),
                  "cannot create the texture");
  check(SDL_ShowCursor(SDL_DISABLE), "cannot hide the pointer");
  SDL_StartTextInput();
  mode_start = steady::now();
  last_read_phase = -1;
  colors_dirty = true;
  shown_valid = false;
  present(true);
}

void backend_close_display() {
  write_latency_log();
  SDL_StopTextInput();
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  ring_head = ring_count = 0;
  SDL_Quit();
}

void backend_colors_changed() { colors_dirty = true; }

void backend_move_pointer(uint16_t x, uint16_t y) {
  pointer_x = x;
  pointer_y = y;
  if (window == nullptr) return;
  const placement p = picture_placement();
  SDL_WarpMouseInWindow(window, static_cast<int>((p.left + x * p.scale / 2 + p.scale / 4) / p.pixels_per_point_x),
                        static_cast<int>((p.top + y * p.scale + p.scale / 2) / p.pixels_per_point_y));
}

void backend_mouse_called(const mouse_registers&, const mouse_registers&) {}

// A read in the same phase as the previous read sleeps until the display moves on, so each change
// of the bit is seen exactly once and a busy wait for the retrace costs no processor time. When a
// retrace begins the picture is presented, so what was drawn shows within one frame.
bool backend_retrace_bit() {
  int64_t phase = phase_at(units_now());
  while (phase == last_read_phase) {
    sleep_until_units(phase_start(phase + 1));
    phase = phase_at(units_now());
  }
  last_read_phase = phase;
  const bool retrace = phase % 2 == 1;
  if (retrace && window != nullptr) {
    if (!interrupts_masked()) pump_events();  // with interrupts masked the keyboard waits
    present(false);
  }
  return retrace;
}

void backend_write_stdout(const char* text, size_t length) {
  std::fwrite(text, 1, length, stdout);
  std::fflush(stdout);
}

// Before the window opens and after it closes there is no keyboard to read: ESC is always waiting.
int16_t kbhit() {
  if (window == nullptr) return 1;
  pump_events();
  if (key_waiting()) return 1;
  if (button_changed) return 0;  // the program reads the mouse before anything else happens
  present(false);
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, ms_to_next_frame()) != 0) pump_events(&event);
  return key_waiting() ? 1 : 0;
}

int16_t getch() {
  if (window == nullptr) return key_escape;
  pump_events();
  if (!key_waiting()) present(false);
  while (!key_waiting()) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) == 0) fail("cannot wait for a key");
    pump_events(&event);
  }
  return quit_requested ? key_escape : pop_code();
}

void withdraw_close_request() { quit_requested = false; }

void ftime(timeb* reading) {
  const auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_1970).count();
  *reading = timeb{};
  reading->time = static_cast<int32_t>(ms / 1000);
  reading->millitm = static_cast<uint16_t>(ms % 1000);
}

