// SPDX-License-Identifier: MIT
// The extended mode: the classic editor's screen and keys, with the editing a font designer
// expects: a click flips a pixel once and a drag paints, undo and redo, a mark for unsaved work
// and a question before it is lost, glyph transforms, and a help page.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

// The extended mode's key codes beyond the classic ones.
inline constexpr int16_t key_copy = 3;     // Ctrl+C: the current character to the clipboard
inline constexpr int16_t key_paste = 22;   // Ctrl+V: the clipboard into the current character
inline constexpr int16_t key_paste_over = 15;  // Ctrl+O: the clipboard's ink added to the current character's
inline constexpr int16_t key_mark_range = 'm';  // a range's start, then its end, then no range
inline constexpr int16_t key_redo = 25;    // Ctrl+Y
inline constexpr int16_t key_undo = 26;    // Ctrl+Z
inline constexpr int16_t key_mirror = 'H';  // flip left to right
inline constexpr int16_t key_flip = 'V';    // flip top to bottom
inline constexpr int16_t key_rotate = 'R';  // a quarter turn clockwise
inline constexpr int16_t key_invert = 'I';
inline constexpr int16_t key_clear = 'C';
// Extended keys (by their second code): F1 the help page; Ctrl with an arrow shifts the glyph one
// pixel that way, wrapping round (scan_f1, scan_ctrl_up and so on in platform.h).

// ---- The table of commands ----
// One row for each line of the help page: the keys the extended mode reads and what each runs,
// and the rows of what the mouse, the questions and the window do. The help page is drawn from
// these rows; the manuals' table of the mode's own keys is tested against them.

// What a row is about, and so where it is written down.
enum class command_kind : uint8_t {
  mode_key,     // keys of the extended mode's own: the manuals' table of the mode's keys
  classic_key,  // keys of the classic editor, which the manuals' table of the classic keys lists
  question,     // the answers to a question over the picture: no command of their own
  window,       // what the window does itself: no command of the editor
  mouse,        // what a press or a drag does: no key
};

// A key as the extended mode reads it and what it runs.
struct key_binding {
  keystroke key{0};         // no_key: no binding
  void (*run)() = nullptr;  // null: the classic editor's command of the key
};
inline constexpr keystroke no_key{0};  // the keystroke of an unused binding

inline constexpr int most_keys_a_row = 4;

struct command_row {
  command_kind kind;
  const char* name;         // a short name of its own
  const char* keys;         // the keys as the help page names them, at most 11 characters
  const char* help;         // what they do, on the help page, at most 27 characters
  const char* manual_keys;  // for mode_key rows: the keys as the manuals name them, else null
  const char* manual;       // for mode_key rows: what they do, in the manuals' words, else null
  key_binding bindings[most_keys_a_row] = {};  // the keys of the row; none for a row without keys
};

std::span<const command_row> extended_command_rows();  // every row, in the help page's order
// True when the extended mode has a command for the keystroke (a page keeps such keys from the
// browser: claim_keystrokes in platform.h).
bool extended_mode_has_command(keystroke stroke);
// True while the font being edited is not the classic table's 256 glyphs of 8x8, so that its
// glyphs are in the store of its own size (sized.h) and the table shows the built-in font.
bool extended_glyphs_in_store();

// ---- The help page ----
// Lines of at most 39 characters, 24 to a page: a title, the rows, and a line that says which
// keys go on. A table that outgrows one page is shared out evenly over pages that PgUp and PgDn
// turn, each with its number on the title line.

inline constexpr int help_rows_a_page = 20;

int help_page_count(std::span<const command_row> rows);  // the pages that rows take, at least 1
std::vector<std::string> help_page_lines(std::span<const command_row> rows, int page);  // page 0 first

// The extended mode from start-up to its way out: on the font file font_name and the palette file
// palette_name in any format glyph13-convert reads, or (null) on fnt8x8.fnt and mode13h.pal as
// the classic editor. 0 when it ran; 1 when it could not start (the reason printed).
// With fresh, font_name is a new font of that size (new_font_document in documents.h), written at
// its first save.
struct new_font_size {
  int width, height;
  long count;
};
// "WxH" or "WxHxN" (N 256 when left out), W 1-16, H 1-32, N 1-512; false for anything else.
bool read_new_font_size(const char* text, new_font_size& size);
// Takes --size N out of the arguments after --extended, wherever it stands among them (the last
// one given counts), and leaves the others in their order; false, with the one line, for a --size
// without a number 1-255 after it or with --new, which makes a font rather than reading one.
bool take_size_option(std::vector<const char*>& arguments, std::optional<long>& size, std::string& message);
// With pixel_size, font_name is read at that size (open_font_document in documents.h).
int extended_main(const char* font_name = nullptr, const char* palette_name = nullptr,
                  const new_font_size* fresh = nullptr, std::optional<long> pixel_size = std::nullopt);
