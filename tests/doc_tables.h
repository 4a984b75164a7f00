// SPDX-License-Identifier: MIT
// The tables of the README, the man pages and the web page as rows of plain words, so that the
// tests can hold them to each other and to the programs' own tables. Each reader takes the lines
// of one part of a file (section_lines) and gives each row as "FIRST COLUMN | SECOND COLUMN".
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace doc_tables {

using table_rows = std::vector<std::string>;

// The lines of a file of the source tree, by its path there.
inline std::vector<std::string> source_lines(const std::string& name) {
  std::ifstream in(std::string(GLYPH13_SOURCE_DIR) + "/" + name);
  EXPECT_TRUE(in) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::string collapse_spaces(const std::string& text) {
  std::istringstream words(text);
  std::string word, out;
  while (words >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The lines of a file after the line that is (spaces round it aside) first, up to the next line
// that starts with end (spaces before it aside); none when no line is first.
inline std::vector<std::string> section_lines(const std::string& name, const std::string& first,
                                              const std::string& end) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : source_lines(name)) {
    const std::string trimmed = collapse_spaces(line);
    if (inside && trimmed.rfind(end, 0) == 0) break;
    if (inside) section.push_back(line);
    inside = inside || trimmed == first;
  }
  return section;
}

// Markdown's code and bold marks say nothing about the words.
inline std::string readme_text(const std::string& cell) {
  return collapse_spaces(std::regex_replace(cell, std::regex("`|\\*\\*"), ""));
}

// Font changes and spacing escapes go; the special characters become what they draw.
inline std::string man_text(const std::string& cell) {
  static const std::pair<const char*, const char*> escapes[] = {
      {"\\\\f[BIRP]", ""}, {"\\\\&", ""},  {"\\\\\\|", ""}, {"\\\\-", "-"}, {"\\\\\\(mu", "×"}, {"\\\\\\(en", "–"},
      {"\\\\\\(md", "·"},  {"\\\\\\(aq", "'"}, {"\\\\\\(lq", "\""}, {"\\\\\\(rq", "\""}};
  std::string text = cell;
  for (const auto& [escape, drawn] : escapes) text = std::regex_replace(text, std::regex(escape), drawn);
  return collapse_spaces(text);
}

// Tags go; the entities become what they stand for.
inline std::string html_text(const std::string& cell) {
  static const std::pair<const char*, const char*> entities[] = {
      {"<[^>]*>", ""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
  std::string text = cell;
  for (const auto& [entity, drawn] : entities) text = std::regex_replace(text, std::regex(entity), drawn);
  return collapse_spaces(text);
}

// The rows of the Markdown tables among lines; each table's header row and separator row are
// left out.
inline table_rows markdown_rows(const std::vector<std::string>& lines) {
  table_rows rows;
  bool header_seen = false;
  for (const std::string& line : lines) {
    if (line.rfind("|", 0) != 0) {
      header_seen = false;
      continue;
    }
    if (!header_seen || line.find("---") != std::string::npos) {
      header_seen = true;
      continue;
    }
    const size_t split = line.find(" | ");
    rows.push_back(readme_text(line.substr(1, split - 1)) + " | " +
                   readme_text(line.substr(split + 3, line.size() - split - 4)));
  }
  return rows;
}

// The rows of the man page's tagged lists among lines. A row is ".TP" (with or without an
// indent), the tag line, and the text lines up to the next request.
inline table_rows man_rows(const std::vector<std::string>& lines) {
  table_rows rows;
  bool tag_next = false;
  std::string tag, text;
  const auto end_row = [&] {
    if (!tag.empty()) rows.push_back(man_text(tag) + " | " + man_text(text));
    tag.clear(), text.clear();
  };
  for (const std::string& line : lines) {
    if (line.rfind(".", 0) == 0) {
      end_row();
      tag_next = line == ".TP" || line.rfind(".TP ", 0) == 0;
    } else if (tag_next) {
      tag = line, tag_next = false;
    } else if (!tag.empty()) {
      text += " " + line;
    }
  }
  end_row();
  return rows;
}

// The rows of the HTML tables among lines, one "<tr><td>…</td><td>…</td></tr>" a line; header
// rows (of <th>) are left out.
inline table_rows html_rows(const std::vector<std::string>& lines) {
  table_rows rows;
  const std::regex row("<tr><td>(.*)</td><td>(.*)</td></tr>");
  for (const std::string& line : lines) {
    std::smatch cells;
    if (std::regex_search(line, cells, row)) rows.push_back(html_text(cells[1]) + " | " + html_text(cells[2]));
  }
  return rows;
}

}  // namespace doc_tables
