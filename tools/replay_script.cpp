// SPDX-License-Identifier: MIT
// Replay scripts: reading them, and running the editor on the headless machine with keyboard,
// mouse and clock taken from one. See docs/replay.md for the script's lines and how the runner keeps
// its place in them.
#include "replay_script.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "editor.h"
#include "extended.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

namespace {

enum class kind { key, extended_key, mouse, shift, passes, clock, dump };

struct command {
  kind what;
  unsigned long value[3];  // the line's numbers
  std::string name;        // dump: the file name without extension
};

std::vector<command> script;
size_t next_line = 0;         // the script line the runner stands at
unsigned long passes_left = 0;
bool key_reported = false;    // kbhit reported the key line at next_line
bool second_code_due = false;  // getch returned the 0 of an extended key
std::string out_folder = ".";
replay_observer observer = nullptr;
replay_answer previous_call;  // the editor's keyboard call before this one
replay_mode mode = replay_classic;
unsigned long keys_after_end = 0;  // keys given since the script was used up

[[noreturn]] void fail(int status, const std::string& message) {
  std::fprintf(stderr, "glyph13-replay: %s\n", message.c_str());
  std::exit(status);
}

// ---- Reading the script ----

bool read_number(std::istringstream& words, unsigned long highest, unsigned long& number) {
  std::string word;
  if (!(words >> word) || word.size() > 10 || word.find_first_not_of("0123456789") != std::string::npos) return false;
  number = std::stoul(word);
  return number <= highest;
}

bool plain_file_name(const std::string& name) {
  return !name.empty() && name[0] != '.' &&
         name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.") ==
             std::string::npos;
}

// One script line into a command; false when the line cannot be read.
bool parse_line(const std::string& line, command& out) {
  std::istringstream words(line);
  std::string verb, rest;
  words >> verb;
  unsigned long* v = out.value;
  v[2] = 0;
  bool ok = false;
  if (verb == "key") {
    ok = read_number(words, 255, v[0]);
    out.what = kind::key;
    if (ok && v[0] == 0) {
      ok = read_number(words, 255, v[1]);
      out.what = kind::extended_key;
    }
  } else if (verb == "mouse") {
    ok = read_number(words, screen_width - 1, v[0]) && read_number(words, screen_height - 1, v[1]);
    std::string buttons;
    if (ok && words >> buttons) {
      std::istringstream button_word(buttons);
      ok = read_number(button_word, 65535, v[2]);
    }
    out.what = kind::mouse;
  } else if (verb == "shift") {
    ok = read_number(words, 255, v[0]);
    out.what = kind::shift;
  } else if (verb == "passes") {
    ok = read_number(words, 4294967295ul, v[0]);
    out.what = kind::passes;
  } else if (verb == "clock") {
    ok = read_number(words, 4294967295ul, v[0]);
    out.what = kind::clock;
  } else if (verb == "dump") {
    ok = static_cast<bool>(words >> out.name) && plain_file_name(out.name);
    out.what = kind::dump;
  }
  return ok && !(words >> rest);
}


// ---- Dumps ----

// Dumps are saved as the editor saves its files: a failed dump leaves no half-written file.
void save_dump(const std::string& name, const std::vector<uint8_t>& bytes) {
  file_stream* file = file_open_replace(name.c_str());
  if (file == nullptr) fail(1, "cannot write " + name);
  file_write(bytes.data(), 1, bytes.size(), file);
  if (!file_commit(file)) fail(1, "cannot write " + name);
}

void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

// The picture in the colour registers' colours, as an RGB PNG.
std::vector<uint8_t> png_of_picture(const std::string& name) {
  std::vector<uint8_t> bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) fail(1, "cannot write " + name + ": libpng failed");
  png_set_write_fn(png, &bytes, append_png_bytes, nullptr);
  png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const uint8_t* dac = headless_dac();
  std::vector<png_byte> row(3 * screen_width);
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      for (int k = 0; k < 3; ++k) row[3 * x + k] = expand_color_level(dac[3 * screen[screen_width * y + x] + k]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// The frame buffer, then the 768 colour-register values.
std::vector<uint8_t> raw_picture() {
  std::vector<uint8_t> bytes(screen, screen + screen_size);
  bytes.insert(bytes.end(), headless_dac(), headless_dac() + 768);
  return bytes;
}

// ---- Running the script ----

// Carries out a mouse, shift, clock or dump line.
void carry_out(const command& c) {
  if (c.what == kind::mouse) {
    headless_set_pointer(static_cast<uint16_t>(c.value[0]), static_cast<uint16_t>(c.value[1]),
                         static_cast<uint16_t>(c.value[2]));
  } else if (c.what == kind::shift) {
    keyboard_set_shift_state(static_cast<uint8_t>(c.value[0]));
  } else if (c.what == kind::clock) {
    headless_advance_clock(static_cast<uint32_t>(c.value[0]));
  } else if (c.what == kind::dump) {
    const std::string base = out_folder + "/" + c.name;
    save_dump(base + ".png", png_of_picture(base + ".png"));
    save_dump(base + ".raw", raw_picture());
  }
}

bool is_key(const command& c) { return c.what == kind::key || c.what == kind::extended_key; }

int16_t kbhit_answer() {
  if (key_reported) return 1;
  if (passes_left > 0) {
    --passes_left;
    return 0;
  }
  for (; next_line < script.size(); ++next_line) {
    const command& c = script[next_line];
    if (is_key(c)) {
      key_reported = true;
      return 1;
    }
    if (c.what == kind::passes) {
      if (c.value[0] == 0) continue;
      passes_left = c.value[0] - 1;
      ++next_line;
      return 0;
    }
    carry_out(c);
  }
  return 1;  // the script is used up: ESC is waiting
}

// ESC for every key after the end; in the extended mode ESC and n in turn, so that ESC closes a
// page or asks about unsaved work and n answers "leave without saving".
int16_t key_after_end() {
  const bool second = mode == replay_extended && keys_after_end++ % 2 == 1;
  return second ? 'n' : 27;
}

int16_t getch_answer() {
  for (; !key_reported && next_line < script.size(); ++next_line) {
    const command& c = script[next_line];
    if (is_key(c)) {
      key_reported = true;
      break;
    }
    if (c.what != kind::passes) carry_out(c);
  }
  if (!key_reported) return key_after_end();
  const command& c = script[next_line];
  if (c.what == kind::extended_key && !second_code_due) {
    second_code_due = true;
    return 0;
  }
  second_code_due = false;
  key_reported = false;
  ++next_line;
  return static_cast<int16_t>(c.what == kind::extended_key ? c.value[1] : c.value[0]);
}

// Shows the call before this one to the observer, then answers this one and keeps it.
int16_t answer(bool getch) {
  if (observer != nullptr) observer(previous_call);
  previous_call = {false, getch, getch ? getch_answer() : kbhit_answer()};
  return previous_call.value;
}

int16_t script_kbhit() { return answer(false); }
int16_t script_getch() { return answer(true); }

}  // namespace

bool read_replay_script(const std::string& text, std::string& error) {
  script.clear();
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    command c{};
    if (!parse_line(line, c)) {
      error = std::to_string(number) + ": cannot read \"" + line + "\"";
      script.clear();
      return false;
    }
    script.push_back(c);
  }
  return true;
}

int run_replay_script(const std::string& dump_folder, replay_observer watch, replay_mode run_mode,
                      const char* font_name, const char* palette_name, const new_font_size* fresh,
                      std::optional<long> pixel_size) {
  out_folder = dump_folder;
  observer = watch;
  previous_call = {};
  mode = run_mode;
  keys_after_end = 0;
  next_line = 0;
  passes_left = 0;
  key_reported = second_code_due = false;
  headless_reset();
  headless_set_key_source(script_kbhit, script_getch);
  return mode == replay_extended ? extended_main(font_name, palette_name, fresh, pixel_size) : editor_main();
}
