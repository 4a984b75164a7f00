// SPDX-License-Identifier: MIT
// The colours every VGA loads into its colour registers when the 256-colour mode is entered.
#pragma once

#include <cstdint>

// Fills rgb with the 256 default red, green, blue triples, each 0-63.
void make_vga_default_palette(uint8_t rgb[768]);
