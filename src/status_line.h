// SPDX-License-Identifier: MIT
// The extended screen's status line: the last three text rows at the bottom right, under the
// preview line, 16 characters each. A message (what the files, the converter and the commands
// say, "Saved NAME" after a save) stands there from when it is said until the next action; without
// one the rows show the font's and the palette's file names, each with a "*" while memory differs
// from its file. Console text (console_printf) goes there too while the status line is started,
// as well as to standard output, rather than onto the picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int16_t status_line_top = 176;  // its first row; the preview line ends above it
inline constexpr int status_rows = 3;
inline constexpr int status_columns = 16;

struct status_names {  // what the status line shows without a message
  std::string font, palette;  // the files' names, their folders left out
  bool font_unsaved = false, palette_unsaved = false;
};

void start_status_line();  // no message; console text is a message from now on
void stop_status_line();   // console text goes onto the picture again
// A message on standard output and in the status line (nothing for an empty one): what the files,
// the converter and the commands of the extended mode say.
void say(const std::string& message);
// text is said: a line of the message after what was said since the last action (not printed).
void show_status(const std::string& text);
void end_status_message();  // the next action begins: the message goes
// The rows as the status line draws them: the message wrapped at spaces (a message too long for
// the rows ends in "~"), or the names with their marks.
std::vector<std::string> status_line_rows(const status_names& names);
void put_status_line(const status_names& names);  // draws the rows that changed since the last put
void status_line_drawn_over();  // the screen was drawn anew: the next put draws every row
