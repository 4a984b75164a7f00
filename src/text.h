// SPDX-License-Identifier: MIT
// Text at a text position of the console, through the graphics library and standard output.
#pragma once

#include <cstdint>

void print(const char* string, uint16_t x, uint16_t y);  // string at text column x, text row y
