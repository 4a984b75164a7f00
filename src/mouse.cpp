#include "mouse.h"

uint8_t* mouse_cursor = nullptr;
uint8_t* mouse_background = nullptr;
