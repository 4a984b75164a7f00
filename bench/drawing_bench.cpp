// SPDX-License-Identifier: MIT
// Measures every drawing routine on the same pixels against the memory limit (memset or memcpy of
// the same bytes in the same rows) and against what a user would pick instead: SDL2 on an 8-bit
// surface over the very same frame buffer. Also one polling pass and one key turn of the editor
// on the headless machine. Prints Google Benchmark's own lines, then a table of ratios from the
// same run: each the ratio of the medians of the repetitions, and the least of them, the peer's
// fastest repetition against this system's slowest.
#include <SDL.h>
#include <SDL2_rotozoom.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor.h"
#include "extended.h"
#include "font.h"
#include "graphics.h"
#include "mouse.h"
#include "palette.h"
#include "platform/headless.h"
#include "platform/platform.h"

namespace {

// ---- The pixels everything draws on ----

SDL_Surface* screen_surface = nullptr;  // the frame buffer itself, as SDL sees it
uint8_t image16[256];                   // a 16x16 sprite: a ball with a rim, on colour 0
uint8_t rle16[2 * 256 + 2];             // the same image as runs
SDL_Surface* image_surface = nullptr;   // image16 as an 8-bit surface
SDL_Surface* glyph_surface = nullptr;   // glyph 'A' pre-rendered as an 8x8 surface
uint8_t logo64[64 * 64];                // a 64x64 logo of long runs: a disc and a band on a ground
uint8_t logo_strips[4][2 * 1024 + 2];   // the logo as four 16-pixel-wide strips of runs
SDL_Surface* logo_surface = nullptr;    // the logo as an 8-bit surface
SDL_Surface* string_glyphs[16];         // the glyphs of "0123456789ABCDEF"
constexpr const char* bench_string = "0123456789ABCDEF";

SDL_Surface* make_surface(int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
  if (s == nullptr) {
    std::fprintf(stderr, "drawing_bench: %s\n", SDL_GetError());
    std::exit(1);
  }
  return s;
}

SDL_Surface* glyph_as_surface(uint8_t code) {
  SDL_Surface* s = make_surface(8, 8);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) static_cast<uint8_t*>(s->pixels)[r * s->pitch + c] = (font[code][r] >> c & 1) ? 9 : 0;
  }
  return s;
}

// Encodes a 16-pixel-wide image of count pixels, row after row, as (count, colour) runs.
void encode_runs(const uint8_t* pixels, int count, uint8_t* runs) {
  for (int i = 0; i < count;) {
    int n = 1;
    while (i + n < count && pixels[i + n] == pixels[i] && n < 255) ++n;
    *runs++ = static_cast<uint8_t>(n);
    *runs++ = pixels[i];
    i += n;
  }
  runs[0] = runs[1] = 0;
}

void prepare_logo() {
  for (int i = 0; i < 64 * 64; ++i) {
    const int x = i % 64, y = i / 64, dx = x - 32, dy = y - 32;
    logo64[i] = static_cast<uint8_t>(y >= 28 && y < 36 ? 4 : dx * dx + dy * dy < 26 * 26 ? 14 : 1);
  }
  logo_surface = make_surface(64, 64);
  for (int r = 0; r < 64; ++r) std::memcpy(static_cast<uint8_t*>(logo_surface->pixels) + r * logo_surface->pitch, logo64 + 64 * r, 64);
  for (int strip = 0; strip < 4; ++strip) {
    uint8_t pixels[16 * 64];
    for (int r = 0; r < 64; ++r) std::memcpy(pixels + 16 * r, logo64 + 64 * r + 16 * strip, 16);
    encode_runs(pixels, 16 * 64, logo_strips[strip]);
  }
}

void prepare_pixels() {
  screen_surface = SDL_CreateRGBSurfaceWithFormatFrom(screen, screen_width, screen_height, 8, screen_width,
                                                      SDL_PIXELFORMAT_INDEX8);
  for (int i = 0; i < 256; ++i) {
    const double dx = i % 16 - 7.5, dy = i / 16 - 7.5, distance = dx * dx + dy * dy;
    image16[i] = static_cast<uint8_t>(distance > 56 ? 0 : distance > 30 ? 4 : 12);
  }
  encode_runs(image16, 256, rle16);
  image_surface = make_surface(16, 16);
  for (int r = 0; r < 16; ++r) std::memcpy(static_cast<uint8_t*>(image_surface->pixels) + r * image_surface->pitch, image16 + 16 * r, 16);
  glyph_surface = glyph_as_surface('A');
  for (int i = 0; i < 16; ++i) string_glyphs[i] = glyph_as_surface(static_cast<uint8_t>(bench_string[i]));
  prepare_logo();
  make_rotation_tables();
}

// ---- The memory limit: the same bytes in the same rows ----

void memset_rows(int x, int y, int width, int height) {
  for (int r = 0; r < height; ++r) std::memset(screen + screen_width * (y + r) + x, 9, width);
}
void memcpy_rows(int x, int y, int width, int height) {
  for (int r = 0; r < height; ++r) std::memcpy(screen + screen_width * (y + r) + x, image16 + 16 * (r % 16), width);
}

#define PIXELS(n) state.SetItemsProcessed(state.iterations() * (n))

void limit_glyph(benchmark::State& state) {
  for (auto _ : state) { memset_rows(100, 50, 8, 8); benchmark::ClobberMemory(); }
  PIXELS(64);
}
void limit_string(benchmark::State& state) {
  for (auto _ : state) { memset_rows(100, 50, 128, 8); benchmark::ClobberMemory(); }
  PIXELS(16 * 64);
}
void limit_image_copy(benchmark::State& state) {
  for (auto _ : state) { memcpy_rows(100, 50, 16, 16); benchmark::ClobberMemory(); }
  PIXELS(256);
}
void limit_image_fill(benchmark::State& state) {
  for (auto _ : state) { memset_rows(100, 50, 16, 16); benchmark::ClobberMemory(); }
  PIXELS(256);
}
void limit_logo_fill(benchmark::State& state) {
  for (auto _ : state) { memset_rows(100, 50, 64, 64); benchmark::ClobberMemory(); }
  PIXELS(64 * 64);
}
void limit_screen(benchmark::State& state) {
  for (auto _ : state) { memset_rows(0, 0, 320, 200); benchmark::ClobberMemory(); }
  PIXELS(64000);
}
void limit_outline(benchmark::State& state) {  // top and bottom rows, one byte each side between
  for (auto _ : state) {
    std::memset(screen, 9, 320);
    for (int y = 1; y < 199; ++y) screen[320 * y] = screen[320 * y + 319] = 9;
    std::memset(screen + 320 * 199, 9, 320);
    benchmark::ClobberMemory();
  }
  PIXELS(2 * 320 + 2 * 198);
}

// ---- This system's routines ----

void glyph_option(benchmark::State& state) {
  const uint8_t option = static_cast<uint8_t>(state.range(0));
  for (auto _ : state) { put_font(100, 50, 'A', 9, option); benchmark::ClobberMemory(); }
  PIXELS(64);
}
void string_transparent(benchmark::State& state) {
  for (auto _ : state) { put_string(100, 50, bench_string, 9, option_transparent); benchmark::ClobberMemory(); }
  PIXELS(16 * 64);
}
void image_option(benchmark::State& state) {
  const uint16_t option = static_cast<uint16_t>(state.range(0));
  for (auto _ : state) { put_image(100, 50, image16, 16, 16, option); benchmark::ClobberMemory(); }
  PIXELS(256);
}
void image_read(benchmark::State& state) {
  uint8_t saved[256];
  for (auto _ : state) { get_image(100, 50, saved, 16, 16); benchmark::DoNotOptimize(saved); benchmark::ClobberMemory(); }
  PIXELS(256);
}
void sprite_rotated(benchmark::State& state) {
  uint8_t angle = 0;
  for (auto _ : state) { put_rotated(100, 50, image16, rotate_anywhere, angle += 7, 0, 0, 0, 0); benchmark::ClobberMemory(); }
  PIXELS(256);
}
void image_compressed(benchmark::State& state) {
  for (auto _ : state) { put_compressed(100, 50, rle16); benchmark::ClobberMemory(); }
  PIXELS(256);
}
void logo_compressed(benchmark::State& state) {
  for (auto _ : state) {
    for (int strip = 0; strip < 4; ++strip) put_compressed(static_cast<int16_t>(100 + 16 * strip), 50, logo_strips[strip]);
    benchmark::ClobberMemory();
  }
  PIXELS(64 * 64);
}
void box_filled_screen(benchmark::State& state) {
  for (auto _ : state) { box(box_filled, 0, 0, 320, 199, 9); benchmark::ClobberMemory(); }
  PIXELS(64000);
}
void box_outline_screen(benchmark::State& state) {
  for (auto _ : state) { box(box_outline, 0, 0, 319, 199, 9); benchmark::ClobberMemory(); }
  PIXELS(2 * 320 + 2 * 198);
}
void rectangle_filled_screen(benchmark::State& state) {
  gfxlib::_setcolor(9);
  for (auto _ : state) { gfxlib::_rectangle(gfxlib::fill_interior, 0, 0, 319, 199); benchmark::ClobberMemory(); }
  PIXELS(64000);
}
void rectangle_outline_screen(benchmark::State& state) {
  gfxlib::_setcolor(9);
  for (auto _ : state) { gfxlib::_rectangle(gfxlib::border_only, 0, 0, 319, 199); benchmark::ClobberMemory(); }
  PIXELS(2 * 320 + 2 * 198);
}

// ---- The SDL2 peers ----

void sdl_blit(benchmark::State& state, SDL_Surface* source, int x, bool lower) {
  SDL_Rect target{x, 50, source->w, source->h};
  SDL_Rect whole{0, 0, source->w, source->h};
  for (auto _ : state) {
    SDL_Rect t = target;
    if (lower) {
      SDL_LowerBlit(source, &whole, screen_surface, &t);
    } else {
      SDL_BlitSurface(source, nullptr, screen_surface, &t);
    }
    benchmark::ClobberMemory();
  }
  PIXELS(source->w * source->h);
}

// mode: 0 opaque, 1 colour key 0, 2 colour key 0 with RLE acceleration
void key_surface(SDL_Surface* s, int mode) {
  SDL_SetColorKey(s, mode > 0 ? SDL_TRUE : SDL_FALSE, 0);
  SDL_SetSurfaceRLE(s, mode == 2 ? 1 : 0);
}

void sdl_glyph(benchmark::State& state) {
  key_surface(glyph_surface, static_cast<int>(state.range(0)));
  sdl_blit(state, glyph_surface, 100, state.range(1) != 0);
}
void sdl_string(benchmark::State& state) {
  for (SDL_Surface* g : string_glyphs) key_surface(g, 1);
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) {
      SDL_Rect t{100 + 8 * i, 50, 8, 8};
      SDL_BlitSurface(string_glyphs[i], nullptr, screen_surface, &t);
    }
    benchmark::ClobberMemory();
  }
  PIXELS(16 * 64);
}
void sdl_image(benchmark::State& state) {
  key_surface(image_surface, static_cast<int>(state.range(0)));
  sdl_blit(state, image_surface, 100, state.range(1) != 0);
}
void sdl_logo_rle(benchmark::State& state) {
  key_surface(logo_surface, 2);
  sdl_blit(state, logo_surface, 100, false);
}
void sdl_image_read(benchmark::State& state) {
  SDL_Surface* saved = make_surface(16, 16);
  SDL_Rect area{100, 50, 16, 16};
  for (auto _ : state) { SDL_BlitSurface(screen_surface, &area, saved, nullptr); benchmark::ClobberMemory(); }
  PIXELS(256);
  SDL_FreeSurface(saved);
}
void sdl_rotozoom(benchmark::State& state) {
  key_surface(image_surface, 0);
  double angle = 0;
  for (auto _ : state) {
    SDL_Surface* turned = rotozoomSurface(image_surface, angle += 9.8, 1.0, SMOOTHING_OFF);
    SDL_SetColorKey(turned, SDL_TRUE, 2);
    SDL_Rect t{100, 50, 16, 16};
    SDL_Rect middle{(turned->w - 16) / 2, (turned->h - 16) / 2, 16, 16};
    SDL_BlitSurface(turned, &middle, screen_surface, &t);
    SDL_FreeSurface(turned);
    benchmark::ClobberMemory();
  }
  PIXELS(256);
}
void sdl_fill_screen(benchmark::State& state) {
  for (auto _ : state) { SDL_FillRect(screen_surface, nullptr, 9); benchmark::ClobberMemory(); }
  PIXELS(64000);
}
void sdl_outline_screen(benchmark::State& state) {
  const SDL_Rect sides[4] = {{0, 0, 320, 1}, {0, 199, 320, 1}, {0, 1, 1, 198}, {319, 1, 1, 198}};
  for (auto _ : state) { SDL_FillRects(screen_surface, sides, 4, 9); benchmark::ClobberMemory(); }
  PIXELS(2 * 320 + 2 * 198);
}

// ---- The editor on the headless machine ----

long polls_left = 0;
long keys_left = 0;
int16_t key_code = '.';
int16_t poll_then_escape() { return polls_left-- > 0 ? 0 : 1; }
int16_t key_waiting() { return 1; }
int16_t escape() { return 27; }
int16_t next_key() { return keys_left-- > 0 ? key_code : 27; }

// Runs the whole editor with n polling passes per run; the start-up is spread over the passes.
void editor_polling_pass(benchmark::State& state) {
  constexpr long passes = 200'000;
  headless_set_pointer(300, 185, 0);
  for (auto _ : state) {
    polls_left = passes;
    headless_set_key_source(poll_then_escape, escape);
    editor_main();
  }
  state.SetItemsProcessed(state.iterations() * passes);
}

void editor_key_turn(benchmark::State& state) {
  constexpr long turns = 20'000;
  key_code = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    keys_left = turns;
    headless_set_key_source(key_waiting, next_key);
    editor_main();
  }
  state.SetItemsProcessed(state.iterations() * turns);
}

// The extended mode's passes and turns: on the default 8x8 font (range 0), and on a new font of
// 512 glyphs of 16x32 (range 1), the largest the mode edits, which is never saved.
const new_font_size largest{16, 32, 512};
int run_extended(bool on_largest) {
  return on_largest ? extended_main("largest.psf", nullptr, &largest) : extended_main();
}

void extended_polling_pass(benchmark::State& state) {
  constexpr long passes = 200'000;
  headless_set_pointer(300, 185, 0);
  for (auto _ : state) {
    polls_left = passes;
    headless_set_key_source(poll_then_escape, escape);
    run_extended(state.range(0) != 0);
  }
  state.SetItemsProcessed(state.iterations() * passes);
}

void extended_key_turn(benchmark::State& state) {
  constexpr long turns = 20'000;
  key_code = '.';
  for (auto _ : state) {
    keys_left = turns;
    headless_set_key_source(key_waiting, next_key);
    run_extended(state.range(0) != 0);
  }
  state.SetItemsProcessed(state.iterations() * turns);
}

// ---- The table ----

// Benchmark name -> nanoseconds per item (pixel, pass, turn) of each repetition.
std::map<std::string, std::vector<double>> ns_per_item;

// Google Benchmark hands its results to a reporter object; this one keeps each repetition for the
// table and shows only the aggregates (mean, median, spread) on the console.
class recording_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> aggregates;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate) {
        aggregates.push_back(run);
        continue;
      }
      const auto items = run.counters.find("items_per_second");
      const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
      if (items != run.counters.end() && items->second.value > 0) ns_per_item[name].push_back(1e9 / items->second.value);
    }
    ConsoleReporter::ReportRuns(aggregates);
  }
};

double median_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
double fastest(const std::vector<double>& values) { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
double slowest(const std::vector<double>& values) { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }

struct table_row {
  const char* routine;
  int pixels;         // per call
  const char* name;   // this system's benchmark
  const char* limit;  // memset/memcpy of the same bytes
  const char* peer;   // the SDL2 peer
};

void print_table() {
  const table_row rows[] = {
      {"put_font option 0", 64, "glyph_option/0", "limit_glyph", "sdl_glyph/1/0"},
      {"put_font option 1", 64, "glyph_option/1", "limit_glyph", "sdl_glyph/1/0"},
      {"put_font option 3", 64, "glyph_option/3", "limit_glyph", "sdl_glyph/0/0"},
      {"put_string (16 glyphs)", 1024, "string_transparent", "limit_string", "sdl_string"},
      {"put_image opaque", 256, "image_option/1", "limit_image_copy", "sdl_image/0/0"},
      {"put_image transparent", 256, "image_option/2", "limit_image_copy", "sdl_image/1/0"},
      {"get_image", 256, "image_read", "limit_image_copy", "sdl_image_read"},
      {"put_rotated", 256, "sprite_rotated", "limit_image_copy", "sdl_rotozoom"},
      {"put_compressed (ball)", 256, "image_compressed", "limit_image_fill", "sdl_image/2/0"},
      {"put_compressed (64x64 logo)", 4096, "logo_compressed", "limit_logo_fill", "sdl_logo_rle"},
      {"box filled (screen)", 64000, "box_filled_screen", "limit_screen", "sdl_fill_screen"},
      {"box outline (screen)", 1036, "box_outline_screen", "limit_outline", "sdl_outline_screen"},
      {"_rectangle filled (screen)", 64000, "rectangle_filled_screen", "limit_screen", "sdl_fill_screen"},
      {"_rectangle outline (screen)", 1036, "rectangle_outline_screen", "limit_outline", "sdl_outline_screen"},
  };
  std::printf("\n%-28s %10s %10s %9s %9s %9s %9s\n", "routine", "ns/call", "Mpixel/s", "x limit", "x limit", "x SDL2",
              "x SDL2");
  std::printf("%-28s %10s %10s %9s %9s %9s %9s\n", "", "(median)", "(median)", "(median)", "(least)", "(median)", "(least)");
  for (const table_row& row : rows) {
    const std::vector<double>&ours = ns_per_item[row.name], &limit = ns_per_item[row.limit], &peer = ns_per_item[row.peer];
    const double ns = median_of(ours);
    std::printf("%-28s %10.1f %10.0f %9.2f %9.2f %9.1f %9.1f\n", row.routine, ns * row.pixels, 1e3 / ns,
                median_of(limit) / ns, fastest(limit) / slowest(ours), median_of(peer) / ns, fastest(peer) / slowest(ours));
  }
  std::printf("\n%-28s %10s %10s\n", "editor (headless)", "ns each", "");
  std::printf("%-28s %10s %10s\n", "", "(median)", "(slowest)");
  const auto editor_row = [](const char* what, const char* name) {
    std::printf("%-28s %10.1f %10.1f\n", what, median_of(ns_per_item[name]), slowest(ns_per_item[name]));
  };
  editor_row("one polling pass", "editor_polling_pass");
  editor_row("one key turn ('.')", "editor_key_turn/46");
  editor_row("one key turn ('+')", "editor_key_turn/43");
  std::printf("\n%zu repetitions of each\n", ns_per_item["editor_polling_pass"].size());
}

}  // namespace

BENCHMARK(limit_glyph);
BENCHMARK(limit_string);
BENCHMARK(limit_image_copy);
BENCHMARK(limit_image_fill);
BENCHMARK(limit_logo_fill);
BENCHMARK(limit_screen);
BENCHMARK(limit_outline);
BENCHMARK(glyph_option)->Arg(0)->Arg(1)->Arg(3);
BENCHMARK(string_transparent);
BENCHMARK(image_option)->Arg(1)->Arg(2);
BENCHMARK(image_read);
BENCHMARK(sprite_rotated);
BENCHMARK(image_compressed);
BENCHMARK(logo_compressed);
BENCHMARK(box_filled_screen);
BENCHMARK(box_outline_screen);
BENCHMARK(rectangle_filled_screen);
BENCHMARK(rectangle_outline_screen);
BENCHMARK(sdl_glyph)->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({1, 1});
BENCHMARK(sdl_string);
BENCHMARK(sdl_image)->Args({0, 0})->Args({1, 0})->Args({2, 0})->Args({0, 1})->Args({1, 1});
BENCHMARK(sdl_logo_rle);
BENCHMARK(sdl_image_read);
BENCHMARK(sdl_rotozoom);
BENCHMARK(sdl_fill_screen);
BENCHMARK(sdl_outline_screen);
BENCHMARK(editor_polling_pass)->Unit(benchmark::kMillisecond);
BENCHMARK(editor_key_turn)->Arg('.')->Arg('+')->Unit(benchmark::kMillisecond);
BENCHMARK(extended_polling_pass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(extended_key_turn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The editor reads its default font and palette from the current folder.
  char folder[] = "/tmp/glyph13-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  std::filesystem::copy_file(std::filesystem::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt", std::filesystem::path(folder) / "fnt8x8.fnt");
  std::filesystem::copy_file(std::filesystem::path(GLYPH13_DEFAULTS) / "mode13h.pal", std::filesystem::path(folder) / "mode13h.pal");
  if (chdir(folder) != 0) return 1;
  headless_reset();
  if (allocate_memory() == 0 || read_font(font_file) == 0) return 1;
  gfxlib::_setvideomode(gfxlib::graphics_mode);
  prepare_pixels();
  // Five repetitions by default, reported as their median and their worst: this kind of machine is
  // shared and noisy.
  std::vector<char*> arguments(argv, argv + argc);
  char repetitions[] = "--benchmark_repetitions=5";
  arguments.insert(arguments.begin() + 1, repetitions);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  recording_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_table();
  std::filesystem::remove_all(folder);
  return 0;
}
