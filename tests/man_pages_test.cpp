// The man pages carry the README's tables of keys and mouse regions and the replay runner's table of
// script lines in man's own table format, and explain each option of the programs; these tests hold
// them to those documents and to the programs' --help, so that none falls behind.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using table_rows = std::vector<std::string>;  // each row as "FIRST COLUMN | SECOND COLUMN"

std::vector<std::string> source_lines(const std::string& name) {
  std::ifstream in(std::string(GLYPH13_SOURCE_DIR) + "/" + name);
  EXPECT_TRUE(in) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string collapse_spaces(const std::string& text) {
  std::istringstream words(text);
  std::string word, out;
  while (words >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The documents whose tables the man pages repeat.
const char* const readme = "README.md";
const char* const replay_guide = "docs/replay.md";

// Markdown's code and bold marks say nothing about the words.
std::string markdown_text(const std::string& cell) {
  return collapse_spaces(std::regex_replace(cell, std::regex("`|\\*\\*"), ""));
}

// Font changes and spacing escapes go; the special characters become what they draw.
std::string man_text(const std::string& cell) {
  static const std::pair<const char*, const char*> escapes[] = {
      {"\\\\f[BIRP]", ""}, {"\\\\&", ""},  {"\\\\\\|", ""}, {"\\\\-", "-"}, {"\\\\\\(mu", "×"}, {"\\\\\\(en", "–"},
      {"\\\\\\(md", "·"},  {"\\\\\\(aq", "'"}, {"\\\\\\(lq", "\""}, {"\\\\\\(rq", "\""}};
  std::string text = cell;
  for (const auto& [escape, drawn] : escapes) text = std::regex_replace(text, std::regex(escape), drawn);
  return collapse_spaces(text);
}

// The rows of the tables under the heading "## HEADING" of a Markdown document, up to the next
// heading of that level; each table's header row and separator row are left out.
table_rows markdown_table(const std::string& document, const std::string& heading) {
  table_rows rows;
  bool inside = false, header_seen = false;
  for (const std::string& line : source_lines(document)) {
    if (line.rfind("## ", 0) == 0) inside = line == "## " + heading;
    if (!inside) continue;
    if (line.rfind("|", 0) != 0) {
      header_seen = false;
      continue;
    }
    if (!header_seen || line.find("---") != std::string::npos) {
      header_seen = true;
      continue;
    }
    const size_t split = line.find(" | ");
    rows.push_back(markdown_text(line.substr(1, split - 1)) + " | " +
                   markdown_text(line.substr(split + 3, line.size() - split - 4)));
  }
  return rows;
}

// The rows of the tables under ".SH SECTION" of a man page, up to the next section. A row is a
// "FIRST<TAB>T{" line, the text, and "T}"; a table's header is a plain row and is left out.
table_rows man_table(const std::string& page, const std::string& section) {
  table_rows rows;
  bool inside = false;
  std::string first, text;
  for (const std::string& line : source_lines("man/" + page)) {
    if (line.rfind(".SH ", 0) == 0) inside = line == ".SH " + section;
    if (!inside) continue;
    if (line.size() > 3 && line.compare(line.size() - 3, 3, "\tT{") == 0) {
      first = line.substr(0, line.size() - 3), text.clear();
    } else if (line == "T}") {
      rows.push_back(man_text(first) + " | " + man_text(text));
      first.clear();
    } else if (!first.empty()) {
      text += " " + line;
    }
  }
  return rows;
}

struct shared_table {
  const char* document;
  const char* heading;
  const char* page;
  const char* section;
};

TEST(man_pages, repeat_the_docs_tables_of_keys_mouse_and_script_lines_row_for_row) {
  const shared_table tables[] = {
      {readme, "Keys", "glyph13.6.in", "KEYS"},
      {readme, "Mouse", "glyph13.6.in", "MOUSE"},
      {replay_guide, "The script", "glyph13-replay.1.in", "SCRIPT"},
  };
  for (const shared_table& t : tables) {
    SCOPED_TRACE(std::string(t.page) + " " + t.section);
    const table_rows documented = markdown_table(t.document, t.heading);
    EXPECT_GE(documented.size(), 6u);
    EXPECT_EQ(man_table(t.page, t.section), documented);
  }
}

TEST(man_pages, explain_every_option_that_the_programs_help_names) {
  const std::pair<const char*, const char*> programs[] = {{GLYPH13_EDITOR, "glyph13.6.in"},
                                                          {GLYPH13_CONVERT, "glyph13-convert.1.in"}};
  for (const auto& [program, page] : programs) {
    SCOPED_TRACE(page);
    const std::string help = test::run_command(std::string(program) + " --help").output;
    std::string text;
    for (const std::string& line : source_lines("man/" + std::string(page))) text += man_text(line) + "\n";
    const std::regex option("--[a-z0-9][a-z0-9-]*");
    int options = 0;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
      EXPECT_NE(text.find(it->str()), std::string::npos) << it->str();
      ++options;
    }
    EXPECT_GE(options, 3) << help;
  }
}

}  // namespace
