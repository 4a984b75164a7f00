// SPDX-License-Identifier: MIT
// The extended mode's undo history of the classic table: its steps (step_ring.h), each what a
// change did to the 256 glyphs of 8x8 and the palette, in a ring taken at start-up with room for
// history_steps of the largest steps there can be. It keeps history_steps steps, the oldest going
// first; an undo or redo gives back the whole state the glyphs and the palette were in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "font.h"
#include "palette.h"
#include "step_ring.h"  // history_steps; changed_nothing, changed_glyphs, changed_palette

size_t history_ring_bytes();  // the bytes the ring takes
uint8_t allocate_history();   // the ring; 0 (after a one-line message) when its memory cannot be had
void free_history();          // gives the ring back; nothing when it was never had
size_t history_capacity();    // the bytes of the ring taken, 0 without one
size_t history_kept();        // the bytes its steps take now
void start_history();         // the glyphs and the palette in memory become the only state
void record_change();         // after a command: a new step when glyphs or palette differ from the current state

// Undo and redo put a state back into the glyph table and the palette; they return what changed.
int undo_change();  // back to the state before the current one; nothing at the oldest
int redo_change();  // on to the state after the current one; nothing at the newest

void copy_glyphs(uint8_t* bytes);         // the 256 glyphs into 2048 bytes, in code order
bool glyphs_match(const uint8_t* bytes);  // the 256 glyphs equal those 2048 bytes
void put_glyphs(const uint8_t* bytes);    // 2048 bytes in code order into the 256 glyphs
