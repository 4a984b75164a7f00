// SPDX-License-Identifier: MIT
// bare_window: the least an SDL2 program needs to show what the editor shows, as a reference for
// the editor's memory. It opens a 960x600 window with a renderer made the way the editor makes
// one, and presents one 320x200 streaming ARGB8888 texture about 70 times a second, filling it
// anew each time, until the window is closed or the program is killed.
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int width = 320, height = 200, scale = 3;
constexpr Uint32 frame_ms = 14;  // about 70 presents a second

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "bare_window: %s: %s\n", what, SDL_GetError());
  std::exit(1);
}

// Fills the texture with a pattern that moves with the frame number, so every frame uploads.
void fill(SDL_Texture* texture, unsigned frame) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) < 0) fail("cannot lock the texture");
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
    for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | ((x + y + frame) & 0xFFu) * 0x010101u;
  }
  SDL_UnlockTexture(texture);
}

}  // namespace

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) < 0) fail("cannot start SDL video");
  SDL_Window* window = SDL_CreateWindow("bare_window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        scale * width, scale * height, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) fail("cannot open the window");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) fail("cannot create a renderer");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (texture == nullptr) fail("cannot create the texture");

  const SDL_Rect target{0, 0, scale * width, scale * height};
  for (unsigned frame = 0;; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 0;
      }
    }
    fill(texture, frame);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &target);
    SDL_RenderPresent(renderer);
    SDL_Delay(frame_ms);
  }
}
