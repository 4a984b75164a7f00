// The extended mode: the classic editor's screen and keys, with the editing a font designer
// expects: a click flips a pixel once and a drag paints, undo and redo, a mark for unsaved work
// and a question before it is lost, glyph transforms, and a help page.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The extended mode's key codes beyond the classic ones.
inline constexpr int16_t key_copy = 3;     // Ctrl+C: the current character to the clipboard
inline constexpr int16_t key_paste = 22;   // Ctrl+V: the clipboard into the current character
inline constexpr int16_t key_redo = 25;    // Ctrl+Y
inline constexpr int16_t key_undo = 26;    // Ctrl+Z
inline constexpr int16_t key_mirror = 'H';  // flip left to right
inline constexpr int16_t key_flip = 'V';    // flip top to bottom
inline constexpr int16_t key_rotate = 'R';  // a quarter turn clockwise
inline constexpr int16_t key_invert = 'I';
inline constexpr int16_t key_clear = 'C';
// Extended keys (by their second code): F1 the help page; Ctrl with an arrow shifts the glyph one
// pixel that way, wrapping round (scan_f1, scan_ctrl_up and so on in platform.h).

// True when the extended mode has a command for the keystroke (a page keeps such keys from the
// browser: claim_keystrokes in platform.h).
bool extended_mode_has_command(keystroke stroke);

// The extended mode from start-up to its way out: on the font file font_name and the palette file
// palette_name in any format glyph13-convert reads, or (null) on fnt8x8.fnt and mode13h.pal as
// the classic editor. 0 when it ran; 1 when it could not start (the reason printed).
int extended_main(const char* font_name = nullptr, const char* palette_name = nullptr);
