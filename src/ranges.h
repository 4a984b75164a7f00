// SPDX-License-Identifier: MIT
// A range of glyphs, chosen in the character map, that the extended mode's glyph commands act on
// as a whole: from its start (the anchor) to its end, both included, in either order. While it is
// being marked by key its end is the current glyph, wherever that goes.
#pragma once

bool range_chosen();                       // a range is chosen
bool range_being_marked();                 // its end follows the current glyph: the mark key's second press is to come
int range_first(int current);              // its lowest code; current: the glyph being edited
int range_last(int current);               // its highest code
void mark_range(int current);              // the mark key: the start, then the end, then no range
void extend_range(int start, int code);    // a Shift+click: from the range's start (or start) to code
void drop_range();                         // no range
