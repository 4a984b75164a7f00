// SPDX-License-Identifier: MIT
// glyph13-soak [--extended] [--by-name] [--events N] [--seed S] [--scripts-out DIR]: runs the whole
// editor (the classic mode, or with --extended the extended mode; --by-name opens a font by name in
// it, each script the next of by_name_checks.h's fonts, and checks every save of it there) on
// random replay scripts of a few
// thousand input events each until N events (default 1,000,000) have run, in a temporary folder
// that holds the default font and palette again before every script. Each run is watched (see
// run_checks.h): the glyph table's pointers never move, the font and palette files always have
// their full sizes and hold what was last saved, memory holds a file after it is loaded, nothing
// is allocated after start-up, and the program leaves through its normal path. Now and then a
// file operation is made to fail; the save or load must then report it and leave the old
// contents. Every save that put new contents in place must have synced the file before its rename
// and the folder after it. The first failure prints the seed, the script's number, the operations
// made to fail and where the script is, and ends with status 1.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "by_name_checks.h"
#include "platform/headless.h"
#include "replay_script.h"
#include "run_checks.h"

namespace fs = std::filesystem;

// A sanitizer that stops the process calls this back first, when it is linked in.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

constexpr long events_per_script = 3000;

struct soak_options {
  long events = 1000000;
  uint64_t seed = 1;
  std::string scripts_out;  // empty: only the script being run is kept, in the working folder
  replay_mode mode = replay_classic;
  bool by_name = false;  // the extended mode on a font given by name
};

struct soak_state {
  std::string seed_text;
  long script_number = 0;
  std::string script_path;
  long script_faults = 0;         // file operations of this script made to fail
  long faults = 0;                // file operations made to fail, all scripts
  long saves = 0;                 // saves that put new contents in place, all scripts
};
soak_state state;

[[noreturn]] void usage() {
  std::fprintf(stderr, "usage: glyph13-soak [--extended] [--by-name] [--events N] [--seed S] [--scripts-out DIR]\n");
  std::exit(2);
}

bool read_count(const char* text, uint64_t& value) {
  if (*text == '\0' || std::strspn(text, "0123456789") != std::strlen(text) || std::strlen(text) > 18) return false;
  value = std::strtoull(text, nullptr, 10);
  return true;
}

soak_options read_options(int argc, char** argv) {
  soak_options options;
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--extended" || name == "--by-name") {
      options.mode = replay_extended;
      options.by_name = options.by_name || name == "--by-name";
      --i;  // a switch without a value
      continue;
    }
    if (i + 1 >= argc) usage();
    uint64_t value = 0;
    if (name == "--events" && read_count(argv[i + 1], value)) {
      options.events = static_cast<long>(value);
    } else if (name == "--seed" && read_count(argv[i + 1], value)) {
      options.seed = value;
    } else if (name == "--scripts-out") {
      options.scripts_out = fs::absolute(argv[i + 1]).string();  // the soak runs in another folder
    } else {
      usage();
    }
  }
  return options;
}

// ---- Random scripts ----

struct generator {
  uint64_t state;
};

uint64_t next(generator& g) {  // splitmix64: the same numbers on every machine
  uint64_t z = (g.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

long below(generator& g, long n) { return static_cast<long>(next(g) % static_cast<uint64_t>(n)); }
long between(generator& g, long low, long high) { return low + below(g, high - low + 1); }
bool chance(generator& g, int percent) { return below(g, 100) < percent; }

// A key code of 1-255 other than ESC, which ends the editor and only ends a script.
long any_code_but_escape(generator& g) {
  const long code = between(g, 1, 254);
  return code >= 27 ? code + 1 : code;
}

std::string plain_key(generator& g) {
  static const char commands[] = " +=-,<.>digpls";
  const long code = chance(g, 40) ? static_cast<unsigned char>(commands[below(g, sizeof commands - 1)])
                                  : any_code_but_escape(g);
  return "key " + std::to_string(code) + "\n";
}

std::string extended_key(generator& g) {
  static const int arrows[] = {72, 80, 75, 77};
  long code = arrows[below(g, 4)];
  if (chance(g, 30)) {
    code = between(g, 0, 254);  // any second code but ESC
    if (code >= 27) ++code;
  }
  return "key 0 " + std::to_string(code) + "\n";
}

// A rectangle of the screen, corners included.
struct region {
  int x1, y1, x2, y2;
};

// Every region of the screen, the buttons and the slider columns on their own, and the corners.
constexpr region regions[] = {
    {0, 0, 127, 127},      // editing grid
    {0, 128, 127, 191},    // colour map
    {0, 192, 127, 199},    // status line
    {128, 0, 191, 63},     // font name and cursor position
    {128, 64, 191, 71},    // [S]ave
    {128, 72, 191, 79},    // [L]oad
    {128, 80, 191, 87},    // Put Pal
    {128, 88, 191, 95},    // Get Pal
    {128, 96, 191, 127},   // below the buttons
    {128, 128, 191, 199},  // slider panel
    {138, 128, 143, 199},  // red slider
    {154, 128, 159, 199},  // green slider
    {170, 128, 175, 199},  // blue slider
    {192, 0, 319, 127},    // character map
    {192, 128, 319, 199},  // text area
    {0, 0, 0, 0},          {319, 199, 319, 199}, {319, 0, 319, 0}, {0, 199, 0, 199}};

// A point of the region; often on its edge, where one region meets the next.
std::string point_in(generator& g, const region& r) {
  const long px = chance(g, 25) ? (chance(g, 50) ? r.x1 : r.x2) : between(g, r.x1, r.x2);
  const long py = chance(g, 25) ? (chance(g, 50) ? r.y1 : r.y2) : between(g, r.y1, r.y2);
  return std::to_string(px) + " " + std::to_string(py);
}

std::string random_point(generator& g) { return point_in(g, regions[below(g, std::size(regions))]); }

// Mostly no button or the left one; now and then the others or a whole odd button word.
std::string buttons(generator& g) {
  if (chance(g, 45)) return "";
  if (chance(g, 80)) return " 1";
  return " " + std::to_string(chance(g, 50) ? below(g, 8) : below(g, 65536));
}

std::string passes(generator& g) {
  const long n = chance(g, 90) ? between(g, 0, 8) : between(g, 9, 200);
  return "passes " + std::to_string(n) + "\n";
}

std::string clock_line(generator& g) {
  const long ms = chance(g, 85) ? between(g, 0, 600) : between(g, 0, 4294967295);
  return "clock " + std::to_string(ms) + "\n";
}

// The left button held over one place for a few passes, dragged to another, and let go where it
// started: four lines.
std::string hold(generator& g) {
  const std::string at = random_point(g);
  return "mouse " + at + " 1\n" + passes(g) + "mouse " + random_point(g) + " 1\n" + "mouse " + at + "\n";
}

// One or more lines; lines counts them.
std::string random_event(generator& g, long& lines) {
  const long pick = below(g, 100);
  lines += pick < 5 ? 4 : 1;
  if (pick < 5) return hold(g);
  if (pick < 45) return plain_key(g);
  if (pick < 60) return extended_key(g);
  if (pick < 78) return "mouse " + random_point(g) + buttons(g) + "\n";
  if (pick < 92) return passes(g);
  return clock_line(g);
}

// A script of about the given number of lines; the last one may be ESC, plain or extended.
std::string random_script(generator& g, long events, long& lines) {
  std::string text = "# glyph13-soak script " + std::to_string(state.script_number) + " of seed " + state.seed_text + "\n";
  lines = 0;
  while (lines < std::max(events - 1, 1L)) text += random_event(g, lines);
  const long ending = below(g, 3);
  if (ending < 2) {
    text += ending == 0 ? "key 27\n" : "key 0 27\n";
    ++lines;
  }
  return text;
}

// ---- Running ----

void report_death() {
  std::fprintf(stderr, "glyph13-soak: stopped in script %ld of seed %s: %s\n", state.script_number,
               state.seed_text.c_str(), state.script_path.c_str());
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr,
               "glyph13-soak: script %ld of seed %s failed: %s\n  %ld file operations made to fail, the last"
               " operation %ld\n  the script: %s (glyph13-replay runs it alone, without the failures, in a folder"
               " holding the default font and palette)\n",
               state.script_number, state.seed_text.c_str(), what.c_str(), state.script_faults,
               run_checks::failing_operation, state.script_path.c_str());
  std::exit(1);
}

std::string read_whole_file(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_whole_file(const fs::path& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
  if (!out) fail("cannot write " + name.string());
}

// A fresh folder under the system's temporary folder, made the current one.
fs::path enter_work_folder() {
  std::string pattern = (fs::temp_directory_path() / "glyph13-soak-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a working folder");
  fs::current_path(pattern);
  setenv("XDG_CONFIG_HOME", (fs::path(pattern) / "config").c_str(), 1);  // a preview text F2 keeps stays here
  return pattern;
}

struct default_files {
  std::string font, palette;
};

default_files read_defaults() {
  const default_files d{read_whole_file(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt"),
                        read_whole_file(fs::path(GLYPH13_DEFAULTS) / "mode13h.pal")};
  if (d.font.size() != font_file_size || d.palette.size() != palette_size) fail("cannot read the default files");
  return d;
}

// ---- Faults and durability ----

generator faults{0};  // when file operations fail, apart from the scripts

// Between two keyboard calls, once the last failure came, with a chance of one in twenty: one of
// the next few file operations fails.
void maybe_fail_a_file_operation() {
  if (run_checks::failing_operation >= headless_file_operations() || !chance(faults, 5)) return;
  const long index = below(faults, 12);
  headless_fail_file_operation(index);
  run_checks::failing_operation = headless_file_operations() + index;
  ++state.script_faults;
  ++state.faults;
}

// The file layer's syncs and renames since the last keyboard call: 'F' a file synced, 'D' a
// folder synced, 'R' a rename. The soak stands between the file layer and the system for these.
std::string durability_log;
long saves_seen = 0;

// A save that put new contents in place synced the file before the rename and the folder after it.
void check_durability() {
  if (run_checks::saves != saves_seen) {
    const size_t rename = durability_log.rfind('R');
    if (rename == std::string::npos || durability_log.find('F') > rename ||
        durability_log.find('D', rename) == std::string::npos) {
      run_checks::note("a save put its file in place without syncing it and its folder (" + durability_log + ")");
    }
    saves_seen = run_checks::saves;
  }
  durability_log.clear();
}

void observe(const replay_answer& previous) {
  run_checks::observe(previous);
  check_durability();
  maybe_fail_a_file_operation();
}

// ---- A font by name ----

const std::vector<by_name_checks::fixture> by_name_fonts = by_name_checks::fixtures();
const by_name_checks::fixture* by_name_font = nullptr;  // the font of this script, or none

run_checks::bytes glyphs_of_font(const run_checks::bytes& file) {
  const run_checks::bytes unpacked = by_name_checks::packed(file) ? by_name_checks::gunzip_of(file) : file;
  return by_name_checks::file_glyphs(by_name_font->name, unpacked);
}

std::string font_saved_problem(const run_checks::bytes& file, const run_checks::bytes& glyphs) {
  return by_name_checks::saved_problem(*by_name_font, file, glyphs);
}

// Runs one script in the working folder and checks the run.
void run_one(const std::string& script, const default_files& defaults, const soak_options& options) {
  write_whole_file(state.script_path, script);
  write_whole_file("fnt8x8.fnt", defaults.font);
  write_whole_file("mode13h.pal", defaults.palette);
  by_name_font = options.by_name ? &by_name_fonts[state.script_number % by_name_fonts.size()] : nullptr;
  if (by_name_font != nullptr) {
    write_whole_file(by_name_font->name, std::string(by_name_font->contents.begin(), by_name_font->contents.end()));
  }
  const char* font_name = by_name_font != nullptr ? by_name_font->name.c_str() : nullptr;
  std::string error;
  if (!read_replay_script(script, error)) fail("the script cannot be read: " + error);
  run_checks::start(options.mode, font_name, by_name_font != nullptr ? run_checks::by_name_view{glyphs_of_font, font_saved_problem}
                                                                      : run_checks::by_name_view{});
  faults.state = next(faults);
  state.script_faults = 0;
  saves_seen = 0;
  durability_log.clear();
  const std::string problem =
      run_checks::finish(run_replay_script(run_checks::dump_folder, observe, options.mode, font_name));
  if (!problem.empty()) fail(problem);
  state.saves += run_checks::saves;
}

std::string script_path(const soak_options& options, const fs::path& work) {
  if (options.scripts_out.empty()) return (work / "script.txt").string();
  return (fs::path(options.scripts_out) / ("script-" + std::to_string(state.script_number) + ".txt")).string();
}

}  // namespace

extern "C" int fsync(int descriptor) {
  struct stat info;
  durability_log += fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode) ? 'D' : 'F';
  return static_cast<int>(syscall(SYS_fsync, descriptor));
}

extern "C" int rename(const char* from, const char* to) noexcept {
  durability_log += 'R';
  return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

int main(int argc, char** argv) {
  const soak_options options = read_options(argc, argv);
  state.seed_text = std::to_string(options.seed);
  if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(report_death);
  if (!options.scripts_out.empty()) fs::create_directories(options.scripts_out);
  const default_files defaults = read_defaults();
  const fs::path work = enter_work_folder();
  const auto began = std::chrono::steady_clock::now();
  generator g{options.seed};
  faults.state = options.seed ^ 0x5DEECE66Dull;
  long events = 0, polls = 0;
  while (events < options.events) {
    ++state.script_number;
    state.script_path = script_path(options, work);
    long lines = 0;
    const std::string script = random_script(g, std::min(events_per_script, options.events - events), lines);
    run_one(script, defaults, options);
    events += lines;
    polls += run_checks::polls;
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
  fs::current_path(work.parent_path());
  fs::remove_all(work);
  std::printf("glyph13-soak: %ld events in %ld scripts, %ld keyboard polls, %ld saves, %ld file operations"
              " made to fail, seed %s, %.1f s\n", events, state.script_number, polls, state.saves, state.faults,
              state.seed_text.c_str(), took.count());
  return 0;
}
