// SPDX-License-Identifier: MIT
#include "status_line.h"

#include <array>

#include "font.h"
#include "glyph13/convert.h"
#include "platform/platform.h"

using gfxlib::_rectangle;
using gfxlib::_setcolor;
using gfxlib::fill_interior;

namespace {

constexpr uint8_t text_color = 7;
constexpr int16_t rows_left = 192;  // under the character map, to the screen's right edge

std::string message;  // said since the last action
std::array<std::string, status_rows> drawn;
bool drawn_valid = false;

// Console text, a part of the message (take_console_text).
void take_console_message(const char* text, size_t length) { message.append(text, length); }

// The file's name without its folder; a long one as its first and last 7 characters round a "~",
// so that the name and its mark fill a row.
std::string shortened(const std::string& file) {
  const size_t slash = file.rfind('/');
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  if (name.size() < status_columns) return name;
  return name.substr(0, 7) + "~" + name.substr(name.size() - 7);
}

// UTF-8 text as the built-in font draws it: code page 437, "?" for a character it does not hold;
// the line ends stay.
std::string in_cp437(const std::string& text) {
  std::string shown;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t at = 0; at < text.size();) {
    char32_t u = 0;
    if (!glyph13::take_utf8(bytes, text.size(), at, u)) {
      ++at;
      u = '?';
    }
    shown += u == '\n' ? '\n' : static_cast<char>(glyph13::cp437_code(u).value_or('?'));
  }
  return shown;
}

// A line cut into rows of status_columns at its last space before each row's end (a longer word
// is cut where the row ends); each row appended to rows.
void wrap_line(const std::string& line, std::vector<std::string>& rows) {
  size_t from = 0;
  do {
    size_t take = std::min<size_t>(status_columns, line.size() - from);
    if (from + take < line.size()) {
      const size_t space = line.rfind(' ', from + take);
      if (space != std::string::npos && space > from) take = space - from;
    }
    rows.push_back(line.substr(from, take));
    from += take;
    while (from < line.size() && line[from] == ' ') ++from;
  } while (from < line.size());
}

// The message's rows: its lines wrapped, the rows past the last one cut off with a "~".
std::vector<std::string> message_rows() {
  std::vector<std::string> rows;
  const std::string shown = in_cp437(message);
  for (size_t from = 0; from < shown.size();) {
    const size_t end = std::min(shown.find('\n', from), shown.size());
    wrap_line(shown.substr(from, end - from), rows);
    from = end + 1;
  }
  if (rows.size() > status_rows) {  // the last row as full as it goes, then the "~"
    std::string rest = rows[status_rows - 1];
    for (size_t r = status_rows; r < rows.size(); ++r) rest += " " + rows[r];
    rows.resize(status_rows);
    rows.back() = rest.substr(0, status_columns - 1) + "~";
  }
  return rows;
}

}  // namespace

void start_status_line() {
  message.clear();
  drawn_valid = false;
  take_console_text(take_console_message);
}

void stop_status_line() { take_console_text(nullptr); }

void say(const std::string& message) {
  if (!message.empty()) console_printf("%s\n", message.c_str());
}

void show_status(const std::string& text) {
  if (!message.empty() && message.back() != '\n') message += '\n';
  message += text + "\n";
}

void end_status_message() { message.clear(); }

std::vector<std::string> status_line_rows(const status_names& names) {
  std::vector<std::string> rows = message.empty()
                                      ? std::vector<std::string>{shortened(names.font) + (names.font_unsaved ? "*" : ""),
                                                                 shortened(names.palette) + (names.palette_unsaved ? "*" : "")}
                                      : message_rows();
  rows.resize(status_rows);
  return rows;
}

void put_status_line(const status_names& names) {
  const std::vector<std::string> rows = status_line_rows(names);
  for (int r = 0; r < status_rows; ++r) {
    if (drawn_valid && drawn[r] == rows[r]) continue;
    const auto row_y = static_cast<int16_t>(status_line_top + 8 * r);
    _setcolor(0);
    _rectangle(fill_interior, rows_left, row_y, screen_width - 1, static_cast<int16_t>(row_y + 7));
    put_string(rows_left, row_y, rows[r].c_str(), text_color, option_transparent);
    drawn[r] = rows[r];
  }
  drawn_valid = true;
}

void status_line_drawn_over() { drawn_valid = false; }
