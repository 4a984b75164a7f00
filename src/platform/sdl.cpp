// SPDX-License-Identifier: MIT
// The SDL2 machine: the 320x200 picture is shown in a desktop window, scaled by whole numbers with
// square pixels, through the colour registers as a VGA shows it; the window's keys go to the
// shared keyboard as the PC's keys; the input status port follows an emulated 70 Hz display whose
// waits sleep instead of spinning.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xproto.h>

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
SDL_Renderer* renderer = nullptr;  // the renderer's way: one texture that the renderer scales
SDL_Texture* texture = nullptr;
bool through_surface = false;      // the window surface's way: rows scaled here (see below)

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

// True when the renderer draws through OpenGL on a software rasteriser (Mesa's llvmpipe, softpipe
// or swrast): there each present of a large window costs milliseconds of processor time.
bool renderer_is_software_opengl() {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) < 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using get_string = const unsigned char* (*)(unsigned);
  constexpr unsigned gl_renderer = 0x1F01;  // glGetString's name for the rasteriser
  const auto gl_get_string = reinterpret_cast<get_string>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = reinterpret_cast<const char*>(gl_get_string ? gl_get_string(gl_renderer) : nullptr);
  if (name == nullptr) return false;
  for (const char* rasteriser : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (std::strstr(name, rasteriser) != nullptr) return true;
  }
  return false;
}

// The way the picture reaches the screen, by what the machine has. With a graphics processor a
// renderer scales one texture for next to nothing. Without one, SDL's window surface (SDL's own
// shared-memory image, not a texture behind it) takes the picture, scaled here by whole rows, so
// that a present converts and sends only the rows that changed. GLYPH13_PRESENT=texture or
// surface overrides the choice.
void choose_presenting_way() {
  const char* asked = SDL_getenv("GLYPH13_PRESENT");
  const bool surface_asked = asked != nullptr && std::strcmp(asked, "surface") == 0;
  const bool texture_asked = asked != nullptr && std::strcmp(asked, "texture") == 0;
  if (!surface_asked) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  through_surface = surface_asked || renderer == nullptr || (!texture_asked && renderer_is_software_opengl());
  if (through_surface) {
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const SDL_Surface* surface = check(SDL_GetWindowSurface(window), "cannot get the window surface");
    if (surface->format->BytesPerPixel == 4) return;
    through_surface = false;  // rows are scaled here in 32-bit pixels only
    renderer = check(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE), "cannot create a renderer");
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // square pixels with sharp edges
  texture = check(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    screen_width, screen_height),
                  "cannot create the texture");
}

// ---- The emulated 70 Hz display ----
// Its phases are the shared part's (backend.h); this clock counts from the mode's start.

using steady = std::chrono::steady_clock;

steady::time_point mode_start = steady::now();

int64_t units_now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now() - mode_start).count() *
         display_units_per_ns;
}

void sleep_until_units(int64_t units) {
  const int64_t ns = (units + display_units_per_ns - 1) / display_units_per_ns;
  std::this_thread::sleep_until(mode_start + std::chrono::nanoseconds(ns));
}

int ms_to_next_frame() { return display_ms_to_next_frame(units_now()); }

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

uint32_t window_colors[256];  // the colour registers as pixels of the texture or the window surface
bool colors_dirty = true;     // window_colors must be rebuilt from the registers
uint8_t shown[screen_size];   // the picture as last presented
bool shown_valid = false;     // shown is what the window shows
const SDL_Surface* drawn_surface = nullptr;  // the window surface last drawn into

// Rebuilds window_colors from the registers and marks in recolored the entries that came out
// different; true when any did.
bool rebuild_colors(bool (&recolored)[256]) {
  const uint8_t* dac = dac_registers();
  const SDL_PixelFormat* format =
      through_surface ? check(SDL_GetWindowSurface(window), "cannot get the window surface")->format : nullptr;
  bool any = false;
  for (int i = 0; i < 256; ++i) {
    const uint8_t r = expand_color_level(dac[3 * i]), g = expand_color_level(dac[3 * i + 1]),
                  b = expand_color_level(dac[3 * i + 2]);
    const uint32_t color = format != nullptr ? SDL_MapRGB(format, r, g, b) : 0xFF000000u | r << 16 | g << 8 | b;
    recolored[i] = window_colors[i] != color;
    any = any || recolored[i];
    window_colors[i] = color;
  }
  return any;
}

// Marks the picture rows to present: those drawn differently since the last present, and those
// showing a colour that changed (a step of the colour cycling changes only the rows that use one
// of its four colours). Returns how many.
int mark_changed_rows(const bool (&recolored)[256], bool any_recolored, bool (&changed)[screen_height]) {
  int count = 0;
  for (int y = 0; y < screen_height; ++y) {
    const uint8_t* row = screen + y * screen_width;
    changed[y] = !shown_valid || std::memcmp(row, shown + y * screen_width, screen_width) != 0 ||
                 (any_recolored && std::any_of(row, row + screen_width, [&](uint8_t p) { return recolored[p]; }));
    count += changed[y];
  }
  return count;
}

// Where the picture lies in the window: the largest whole-number scale that fits, centred, in the
// window's pixels; the picture's columns and rows that show (all, but for a window smaller than
// the picture, where the scale is 1); and how many pixels a window point (the unit of mouse
// positions) is.
struct placement {
  int scale, left, top;
  int first_column, last_column, first_row, last_row;  // last ones excluded
  double pixels_per_point_x, pixels_per_point_y;
};

placement picture_placement() {
  int width = 0, height = 0, points_x = 0, points_y = 0;
  if (through_surface) {
    SDL_GetWindowSizeInPixels(window, &width, &height);
  } else {
    SDL_GetRendererOutputSize(renderer, &width, &height);
  }
  SDL_GetWindowSize(window, &points_x, &points_y);
  const int scale = std::max(1, std::min(width / screen_width, height / screen_height));
  const int left = (width - scale * screen_width) / 2, top = (height - scale * screen_height) / 2;
  return {scale, left, top, std::max(0, -left), std::min(screen_width, width - left), std::max(0, -top),
          std::min(screen_height, height - top),
          points_x > 0 ? double(width) / points_x : 1.0, points_y > 0 ? double(height) / points_y : 1.0};
}

// The renderer's way: the whole picture into the texture, then the texture scaled into the window.
void upload_picture() {
  void* pixels = nullptr;
  int pitch = 0;
  check(SDL_LockTexture(texture, nullptr, &pixels, &pitch), "cannot lock the texture");
  for (int y = 0; y < screen_height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
    const uint8_t* source = screen + y * screen_width;
    for (int x = 0; x < screen_width; ++x) row[x] = window_colors[source[x]];
  }
  SDL_UnlockTexture(texture);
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
}

// The window surface's way. Picture row y goes scaled into the surface: each pixel becomes scale
// pixels of one row, which is then copied to the scale - 1 rows below it.
void scale_row(SDL_Surface* surface, const placement& p, int y) {
  const auto line = [&](int k) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + (p.top + y * p.scale + k) * surface->pitch) +
           p.left + p.first_column * p.scale;
  };
  const uint8_t* source = screen + y * screen_width;
  uint32_t* first_line = line(0);
  for (int x = p.first_column; x < p.last_column; ++x) {
    const uint32_t color = window_colors[source[x]];
    for (int k = 0; k < p.scale; ++k) *first_line++ = color;
  }
  const size_t bytes = sizeof(uint32_t) * p.scale * (p.last_column - p.first_column);
  for (int k = 1; k < p.scale; ++k) std::memcpy(line(k), line(0), bytes);
}

// Scales the changed rows, or all of them on a surface drawn afresh (then black borders first),
// and sends each stretch of changed rows to the window as one rectangle.
void present_through_surface(const bool (&changed)[screen_height], bool whole) {
  SDL_Surface* surface = check(SDL_GetWindowSurface(window), "cannot get the window surface");
  whole = whole || surface != drawn_surface;
  drawn_surface = surface;
  const placement p = picture_placement();
  if (whole) check(SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)), "cannot clear the window");
  SDL_Rect stretches[screen_height];
  int count = 0;
  for (int y = p.first_row; y < p.last_row;) {
    if (!whole && !changed[y]) {
      ++y;
      continue;
    }
    const int first = y;
    for (; y < p.last_row && (whole || changed[y]); ++y) scale_row(surface, p, y);
    stretches[count++] = {p.left + p.first_column * p.scale, p.top + first * p.scale,
                          (p.last_column - p.first_column) * p.scale, (y - first) * p.scale};
  }
  if (whole) {
    check(SDL_UpdateWindowSurface(window), "cannot show the picture");
  } else if (count > 0) {
    check(SDL_UpdateWindowSurfaceRects(window, stretches, count), "cannot show the picture");
  }
}

// Shows the picture when it or the colours changed since the last time, or when forced (the
// window was uncovered or resized and must be drawn again). Registers written with the colours
// they held (the cycling of four black entries) change nothing on the screen.
void present(bool force) {
  if (window == nullptr) return;
  bool recolored[256] = {};
  const bool any_recolored = colors_dirty && rebuild_colors(recolored);
  colors_dirty = false;
  bool changed[screen_height];
  const bool whole = force || !shown_valid;
  const int count = mark_changed_rows(recolored, any_recolored, changed);
  if (count == 0 && !force) return;
  if (through_surface) {
    present_through_surface(changed, whole);
  } else {
    if (count > 0) upload_picture();
    draw_window();
  }
  std::memcpy(shown, screen, screen_size);
  shown_valid = true;
  latency_presented();
}

// ---- Keys ----
// SDL's keys, by where they are on the keyboard, as the PC's (keyboard.h); characters come from
// the text input.

bool redraw_needed = false;

struct sdl_key {
  SDL_Scancode scancode;
  pc_key key;
};

// The keys other than the letters and the function keys, which run in order in both.
constexpr sdl_key sdl_keys[] = {
    {SDL_SCANCODE_ESCAPE, pc_key::escape},       {SDL_SCANCODE_RETURN, pc_key::enter},
    {SDL_SCANCODE_BACKSPACE, pc_key::backspace}, {SDL_SCANCODE_TAB, pc_key::tab},
    {SDL_SCANCODE_UP, pc_key::up},               {SDL_SCANCODE_DOWN, pc_key::down},
    {SDL_SCANCODE_LEFT, pc_key::left},           {SDL_SCANCODE_RIGHT, pc_key::right},
    {SDL_SCANCODE_HOME, pc_key::home},           {SDL_SCANCODE_END, pc_key::end},
    {SDL_SCANCODE_PAGEUP, pc_key::page_up},      {SDL_SCANCODE_PAGEDOWN, pc_key::page_down},
    {SDL_SCANCODE_INSERT, pc_key::insert},       {SDL_SCANCODE_DELETE, pc_key::delete_key},
    {SDL_SCANCODE_KP_0, pc_key::keypad_0},       {SDL_SCANCODE_KP_1, pc_key::keypad_1},
    {SDL_SCANCODE_KP_2, pc_key::keypad_2},       {SDL_SCANCODE_KP_3, pc_key::keypad_3},
    {SDL_SCANCODE_KP_4, pc_key::keypad_4},       {SDL_SCANCODE_KP_5, pc_key::keypad_5},
    {SDL_SCANCODE_KP_6, pc_key::keypad_6},       {SDL_SCANCODE_KP_7, pc_key::keypad_7},
    {SDL_SCANCODE_KP_8, pc_key::keypad_8},       {SDL_SCANCODE_KP_9, pc_key::keypad_9},
    {SDL_SCANCODE_KP_PERIOD, pc_key::keypad_period}, {SDL_SCANCODE_KP_ENTER, pc_key::keypad_enter},
};

pc_key pc_key_of(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return letter_key(scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return function_key(scancode - SDL_SCANCODE_F1 + 1);
  const auto* k = std::find_if(std::begin(sdl_keys), std::end(sdl_keys),
                               [scancode](const sdl_key& s) { return s.scancode == scancode; });
  return k != std::end(sdl_keys) ? k->key : pc_key::none;
}

struct modifier_bit {
  uint16_t modifiers;  // SDL's
  uint8_t bit;         // the BIOS's
};
constexpr modifier_bit modifier_bits[] = {
    {KMOD_RSHIFT, shift_right_held}, {KMOD_LSHIFT, shift_left_held}, {KMOD_CTRL, ctrl_held},
    {KMOD_ALT, alt_held},            {KMOD_NUM, num_lock_on},        {KMOD_CAPS, caps_lock_on},
};

uint8_t shift_state_of(uint16_t modifiers) {
  uint8_t state = 0;
  for (const modifier_bit& m : modifier_bits) {
    if ((modifiers & m.modifiers) != 0) state |= m.bit;
  }
  return state;
}

// ---- X11 errors ----
// SDL wakes its own wait for events by sending a message to the window through a second
// connection to the X server. When the window closes just then, the server may take the closing
// first and answer the message with BadWindow, for which Xlib's default handler would end the
// program with status 1 as it leaves. That one error is harmless; every other goes on to the
// handler there was before.

XErrorHandler earlier_x_error_handler = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return earlier_x_error_handler != nullptr ? earlier_x_error_handler(display, error) : 0;
}

// ---- Full screen ----
// Full screen is the window manager's to give; SDL asks it through the window system. Without a
// window manager nobody answers: SDL takes the window for full screen while it keeps its size,
// and the picture would be drawn for a size the window does not have. There the window is made
// to cover its display, and back, by moving and sizing it, which needs no manager; SDL's size
// then follows the window's real one.

bool covering_display = false;  // the window covers its display in place of full screen
SDL_Rect windowed_area;         // where it was before

// False when the window system is X11 and no window manager has announced itself on the root
// window (through _NET_SUPPORTING_WM_CHECK, as every current manager does).
bool window_manager_present() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_FALSE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check_atom = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check_atom == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check_atom, 0, 1, False, XA_WINDOW,
                                        &type, &format, &count, &left, &data);
  if (data != nullptr) XFree(data);
  return status == Success && type == XA_WINDOW && count == 1;
}

void toggle_display_cover() {
  if (covering_display) {
    SDL_SetWindowPosition(window, windowed_area.x, windowed_area.y);
    SDL_SetWindowSize(window, windowed_area.w, windowed_area.h);
  } else {
    SDL_Rect display;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) < 0) {
      std::fprintf(stderr, "glyph13: cannot switch full screen: %s\n", SDL_GetError());
      return;
    }
    SDL_GetWindowPosition(window, &windowed_area.x, &windowed_area.y);
    SDL_GetWindowSize(window, &windowed_area.w, &windowed_area.h);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
  }
  covering_display = !covering_display;
}

// A window that cannot change size stays as it is: that is no reason to end the program.
void toggle_full_screen() {
  if (covering_display || !window_manager_present()) {
    toggle_display_cover();
  } else {
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) < 0) {
      std::fprintf(stderr, "glyph13: cannot switch full screen: %s\n", SDL_GetError());
    }
  }
  redraw_needed = true;
}

// A window manager keeps the window at least as large as the picture; without one a resize to
// anything smaller is undone here.
void keep_minimum_size(int width, int height) {
  if ((width >= screen_width && height >= screen_height) || window_manager_present()) return;
  SDL_SetWindowSize(window, std::max(width, screen_width), std::max(height, screen_height));
}

// A key going down or up sets the shift state; one going down goes to the keyboard, but for
// Alt+Enter, which is the window's own: full screen and back.
void handle_key(const SDL_KeyboardEvent& event) {
  keyboard_set_shift_state(shift_state_of(event.keysym.mod));
  if (event.state != SDL_PRESSED) return;
  const pc_key key = pc_key_of(event.keysym.scancode);
  if ((event.keysym.mod & KMOD_ALT) != 0 && (key == pc_key::enter || key == pc_key::keypad_enter)) {
    toggle_full_screen();
    return;
  }
  keyboard_press(key);
}

void handle_window_event(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: keyboard_request_close(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      keep_minimum_size(event.data1, event.data2);
      redraw_needed = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED: redraw_needed = true; break;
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
// horizontally in half pixels, clamped to the picture; false when it lies outside the picture,
// in the black border round it.
bool move_pointer_to(int window_x, int window_y) {
  const placement p = picture_placement();
  const int x = window_x * p.pixels_per_point_x - p.left, y = window_y * p.pixels_per_point_y - p.top;
  pointer_x = static_cast<uint16_t>(std::clamp(static_cast<int>(x * 2 / p.scale), 0, 2 * screen_width - 1));
  pointer_y = static_cast<uint16_t>(std::clamp(static_cast<int>(y / p.scale), 0, screen_height - 1));
  return x >= 0 && y >= 0 && x < p.scale * screen_width && y < p.scale * screen_height;
}

void handle_mouse_motion(const SDL_MouseMotionEvent& motion) {
  move_pointer_to(motion.x, motion.y);
  report_pointer(pointer_x, pointer_y, pointer_buttons);
}

// A press in the border round the picture is no press; a release anywhere is a release.
void handle_mouse_button(const SDL_MouseButtonEvent& button) {
  const bool on_picture = move_pointer_to(button.x, button.y);
  if (button.state == SDL_PRESSED) {
    if (on_picture) pointer_buttons |= button_bit(button.button);
  } else {
    pointer_buttons &= static_cast<uint16_t>(~button_bit(button.button));
  }
  report_pointer(pointer_x, pointer_y, pointer_buttons);
}

bool button_changed = false;  // a press or release was handled since the program last polled

void handle_event(const SDL_Event& event) {
  latency_taken(event);
  switch (event.type) {
    case SDL_QUIT: keyboard_request_close(); break;
    case SDL_WINDOWEVENT: handle_window_event(event.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: handle_key(event.key); break;
    case SDL_TEXTINPUT: keyboard_type(event.text.text); break;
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

// Handles the events waiting, then draws the window again if it asked for that. A press or a
// release ends the round, so that the program polls the mouse between the two and even the
// shortest click is seen with the button down.
void pump_events() {
  SDL_Event event;
  button_changed = false;
  while (!button_changed && SDL_PollEvent(&event) != 0) handle_event(event);
  if (redraw_needed) {
    redraw_needed = false;
    present(true);
  }
  deliver_mouse_events();
}

}  // namespace

// ---- The backend ----

void backend_open_display() {
  start_video();
  earlier_x_error_handler = XSetErrorHandler(on_x_error);
  latency_log = SDL_getenv("GLYPH13_LATENCY_LOG");
  if (latency_log != nullptr && *latency_log == '\0') latency_log = nullptr;
  window = check(SDL_CreateWindow("glyph13", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  start_scale * screen_width, start_scale * screen_height,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN),
                 "cannot open the window");
  choose_presenting_way();
  // Only now: making an OpenGL renderer makes the window anew, without the size it was given.
  // The window shows when it is finished, so that it appears once, as it stays.
  SDL_SetWindowMinimumSize(window, screen_width, screen_height);
  SDL_ShowWindow(window);
  check(SDL_ShowCursor(SDL_DISABLE), "cannot hide the pointer");
  SDL_StartTextInput();
  mode_start = steady::now();
  last_read_phase = -1;
  colors_dirty = true;
  shown_valid = false;
  keyboard_attach();
  present(true);
}

void backend_close_display() {
  write_latency_log();
  SDL_StopTextInput();
  if (texture != nullptr) SDL_DestroyTexture(texture);
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
  drawn_surface = nullptr;
  covering_display = false;
  keyboard_detach();
  SDL_Quit();
  XSetErrorHandler(earlier_x_error_handler);
}

void backend_colors_changed() { colors_dirty = true; }

// The clipboard is the window system's, there while the window is.
void put_clipboard_text(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0) return;
  std::fprintf(stderr, "glyph13: cannot put text on the clipboard: %s\n", SDL_GetError());
}

std::string clipboard_text() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return "";
  char* text = SDL_GetClipboardText();
  const std::string held = text != nullptr ? text : "";
  SDL_free(text);
  return held;
}

void backend_move_pointer(uint16_t x, uint16_t y) {
  pointer_x = x;
  pointer_y = y;
  if (window == nullptr) return;
  const placement p = picture_placement();
  SDL_WarpMouseInWindow(window, static_cast<int>((p.left + x * p.scale / 2 + p.scale / 4) / p.pixels_per_point_x),
                        static_cast<int>((p.top + y * p.scale + p.scale / 2) / p.pixels_per_point_y));
}

void backend_mouse_called(const mouse_registers&, const mouse_registers&) {}

// Moves the emulated display on to the start of the retrace that ends the frame it is drawing.
int64_t begin_retrace_now() {
  const int64_t now = units_now();
  const int64_t ahead = display_phase_start(display_phase_at(now) + 1) - now;
  mode_start -= std::chrono::nanoseconds(ahead / display_units_per_ns + 1);
  return display_phase_at(units_now());
}

// A read in the same phase as the previous read sleeps until the display moves on, so each change
// of the bit is seen exactly once and a busy wait for the retrace costs no processor time. When a
// retrace begins the picture is presented, so what was drawn shows within one frame. A wait for a
// retrace while a key or a button change waits to be read ends at once: the retrace comes early,
// so that a colour step never holds up the answer to a person by up to a frame. The colours and
// the picture go through the same steps either way; only the display's timing gives way.
bool backend_retrace_bit() {
  int64_t phase = display_phase_at(units_now());
  const bool input_waiting = button_changed || keystroke_waiting();
  if (phase == last_read_phase && phase % 2 == 0 && input_waiting) phase = begin_retrace_now();
  while (phase == last_read_phase) {
    sleep_until_units(display_phase_start(phase + 1));
    phase = display_phase_at(units_now());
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

bool backend_take_input() {
  pump_events();
  return button_changed;
}

void backend_wait_for_input(bool until_next_frame) {
  present(false);
  if (until_next_frame) {
    SDL_WaitEventTimeout(nullptr, ms_to_next_frame());
  } else if (SDL_WaitEvent(nullptr) == 0) {
    fail("cannot wait for a key");
  }
}

void ftime(timeb* reading) { read_wall_clock(reading); }

