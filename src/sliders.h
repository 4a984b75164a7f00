// SPDX-License-Identifier: MIT
// The extended mode's sliders: each bar named R, G or B above it with its value, 0-63, under the
// name; a press on a bar (any of its columns, its top row 63) sets the value of the pointer's
// row, and the drag that follows goes on setting it, 63 above the bar and 0 below it.
#pragma once

#include <cstdint>

int slider_under(uint16_t mx, uint16_t my);  // the bar under the pointer, 0 red, 1 green, 2 blue; -1 none
void slide_to(int k, uint16_t my);            // slider k of the current colour to the value of row my, uploaded
void put_slider_labels();                     // the names and the current colour's values
