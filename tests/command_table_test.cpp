// SPDX-License-Identifier: MIT
// The extended mode's table of commands: every row names its keys and says what they do, the help
// page holds every row at any count of rows, and the manuals' tables of the mode's keys (the
// README, the man page, the web page) say row for row what the table says.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "doc_tables.h"
#include "extended.h"
#include "platform/platform.h"

namespace {

using namespace doc_tables;

bool has_keys(command_kind kind) { return kind == command_kind::mode_key || kind == command_kind::classic_key; }

std::vector<key_binding> bindings_of(const command_row& row) {
  std::vector<key_binding> keys;
  for (const key_binding& binding : row.bindings) {
    if (binding.key != no_key) keys.push_back(binding);
  }
  return keys;
}

TEST(command_table, every_row_names_its_keys_and_says_in_one_help_line_what_they_do) {
  std::set<std::string> names;
  std::set<std::pair<int16_t, int16_t>> strokes;  // code, scan
  for (const command_row& row : extended_command_rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(names.insert(row.name).second) << "a second row of the name";
    EXPECT_GT(std::string(row.keys).size(), 0u);
    EXPECT_LE(std::string(row.keys).size(), 11u);
    EXPECT_GT(std::string(row.help).size(), 0u);
    EXPECT_LE(std::string(row.help).size(), 27u);
    const std::vector<key_binding> keys = bindings_of(row);
    EXPECT_EQ(keys.empty(), !has_keys(row.kind)) << "keys exactly in the rows of keys";
    for (const key_binding& binding : keys) {
      EXPECT_TRUE(strokes.insert({binding.key.code, binding.key.scan}).second)
          << "code " << binding.key.code << ", scan " << binding.key.scan << " bound twice";
      EXPECT_TRUE(row.kind != command_kind::mode_key || binding.run != nullptr) << "a key of the mode runs its own";
    }
    const bool in_manuals = row.kind == command_kind::mode_key;
    EXPECT_EQ(row.manual_keys != nullptr && row.manual != nullptr, in_manuals);
  }
  for (const keystroke stroke : {keystroke{key_undo}, keystroke{key_redo}, keystroke{key_copy}, keystroke{key_paste},
                                  keystroke{key_mirror}, keystroke{key_flip}, keystroke{key_rotate}, keystroke{key_invert},
                                  keystroke{key_clear}, keystroke{key_escape}, extended_key(scan_f1),
                                  extended_key(scan_page_up), extended_key(scan_page_down), extended_key(scan_home),
                                  extended_key(scan_end)}) {
    EXPECT_EQ(strokes.count({stroke.code, stroke.scan}), 1u) << "no row for code " << stroke.code << ", scan " << stroke.scan;
  }
}

// Where each manual keeps its table of the extended mode's keys: the file in the source tree,
// the line the table's part starts after, how the line after the part starts, and how its rows
// are written.
struct manual_key_table {
  const char* file;
  const char* first;
  const char* end;
  table_rows (*rows)(const std::vector<std::string>& lines);
};

const manual_key_table manual_key_tables[] = {
    {"README.md", "### Extended mode", "#", markdown_rows},
    {"man/glyph13.1.in", ".SS Extended mode", ".S", man_rows},
    {"web/index.html", "<h2>More keys in the extended mode</h2>", "</table>", html_rows},
};

TEST(command_table, each_manual_lists_the_keys_of_the_mode_row_for_row_in_the_tables_order_and_words) {
  table_rows expected;
  for (const command_row& row : extended_command_rows()) {
    if (row.kind == command_kind::mode_key) expected.push_back(std::string(row.manual_keys) + " | " + row.manual);
  }
  ASSERT_GE(expected.size(), 9u);
  for (const manual_key_table& manual : manual_key_tables) {
    SCOPED_TRACE(manual.file);
    EXPECT_EQ(manual.rows(section_lines(manual.file, manual.first, manual.end)), expected);
  }
}

// F1 lists, beside every key, what the mouse does, Alt+Enter and closing the window, and the
// answers to the questions (and to F2's text): a line for each on the help pages.
TEST(command_table, the_help_lists_the_mouse_the_window_and_the_questions_as_well_as_the_keys) {
  const std::span<const command_row> rows = extended_command_rows();
  std::vector<std::string> lines;
  for (int page = 0; page < help_page_count(rows); ++page) {
    const std::vector<std::string> shown = help_page_lines(rows, page);
    lines.insert(lines.end(), shown.begin(), shown.end());
  }
  auto listed = [&lines](const std::string& keys) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(keys + " "); });
  };
  for (const char* keys : {"click grid", "drag grid", "click map", "drag slider", "buttons", "Alt+Enter", "closing",
                           "y n ESC", "Enter ESC", "F1", "F2"}) {
    EXPECT_TRUE(listed(keys)) << keys;
  }
  for (const command_kind kind : {command_kind::mouse, command_kind::window, command_kind::question}) {
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [kind](const command_row& row) { return row.kind == kind; }));
  }
}

// ---- The help page ----

constexpr size_t help_lines_a_page = 24;  // of 8 pixels from y 4: the picture's 200 rows
constexpr size_t help_line_columns = 39;  // of 8 pixels from x 4: the picture's 320 columns

// n rows of keys "k0", "k1" ... with the help "row 0", "row 1" ...
struct made_table {
  std::vector<std::string> keys, help;
  std::vector<command_row> rows;
  explicit made_table(size_t n) {
    for (size_t i = 0; i < n; ++i) keys.push_back("k" + std::to_string(i)), help.push_back("row " + std::to_string(i));
    for (size_t i = 0; i < n; ++i) rows.push_back({command_kind::mouse, "", keys[i].c_str(), help[i].c_str(), nullptr, nullptr});
  }
};

std::string padded_help_line(const command_row& row) {
  std::string line = row.keys;
  line.resize(12, ' ');
  return line + row.help;
}

// Every page of rows: at most 24 lines of at most 39 characters, the title with the page's number
// when there are pages, the rows, and what the keys do; the pages hold every row once, in order.
void expect_pages_hold_every_row(std::span<const command_row> rows) {
  const int pages = help_page_count(rows);
  EXPECT_EQ(pages, std::max<int>(1, static_cast<int>((rows.size() + help_rows_a_page - 1) / help_rows_a_page)));
  std::vector<std::string> shown, expected;
  for (const command_row& row : rows) expected.push_back(padded_help_line(row));
  for (int page = 0; page < pages; ++page) {
    const std::vector<std::string> lines = help_page_lines(rows, page);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_LE(lines.size(), help_lines_a_page);
    for (const std::string& line : lines) EXPECT_LE(line.size(), help_line_columns) << line;
    EXPECT_EQ(lines[0].rfind("Keys of the extended mode", 0), 0u);
    const std::string number = "page " + std::to_string(page + 1) + "/" + std::to_string(pages);
    EXPECT_EQ(lines[0].size() >= number.size() && lines[0].ends_with(number), pages > 1) << lines[0];
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[lines.size() - 2], "");
    EXPECT_EQ(lines.back(), pages > 1 ? "PgUp, PgDn turn pages; other keys: back" : "Any key goes back to the picture.");
    EXPECT_TRUE(rows.empty() || lines.size() > 4) << "an empty page";
    shown.insert(shown.end(), lines.begin() + 2, lines.end() - 2);
  }
  EXPECT_EQ(shown, expected);
}

TEST(command_table, the_help_pages_hold_every_row_of_a_table_of_any_size_and_of_the_modes_own) {
  for (size_t n : {0, 1, 19, 20, 21, 23, 39, 40, 41, 99, 400, 401, 1000}) {
    SCOPED_TRACE(n);
    const made_table table(n);
    expect_pages_hold_every_row(table.rows);
  }
  expect_pages_hold_every_row(extended_command_rows());
  EXPECT_GT(help_page_count(extended_command_rows()), 1);
}

TEST(command_table, a_table_that_fits_one_page_is_shown_as_one_page_without_a_number) {
  const command_row rows[] = {{command_kind::classic_key, "cursor", "arrows", "move the cursor", nullptr, nullptr},
                              {command_kind::mode_key, "shift", "Ctrl+arrows", "shift one pixel, wrapping", "", ""}};
  const std::vector<std::string> page = {"Keys of the extended mode",
                                         "",
                                         "arrows      move the cursor",
                                         "Ctrl+arrows shift one pixel, wrapping",
                                         "",
                                         "Any key goes back to the picture."};
  EXPECT_EQ(help_page_lines(rows, 0), page);
}

}  // namespace
