// The man pages carry the README's tables of keys, mouse regions and replay-script lines as
// tagged lists, and explain each option of the programs; these tests hold them to the README
// and to the programs' --help, so that none falls behind.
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

// Markdown's code and bold marks say nothing about the words.
std::string readme_text(const std::string& cell) {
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

// The rows of the tables under the README heading "## HEADING", up to the next heading of that
// level; each table's header row and separator row are left out.
table_rows readme_table(const std::string& heading) {
  table_rows rows;
  bool inside = false, header_seen = false;
  for (const std::string& line : source_lines("README.md")) {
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
    rows.push_back(readme_text(line.substr(1, split - 1)) + " | " +
                   readme_text(line.substr(split + 3, line.size() - split - 4)));
  }
  return rows;
}

// The rows of the tagged lists under ".SH SECTION" of a man page, up to the next section. A row is
// ".TP" (with or without an indent), the tag line, and the text lines up to the next request.
table_rows man_table(const std::string& page, const std::string& section) {
  table_rows rows;
  bool inside = false, tag_next = false;
  std::string tag, text;
  const auto end_row = [&] {
    if (!tag.empty()) rows.push_back(man_text(tag) + " | " + man_text(text));
    tag.clear(), text.clear();
  };
  for (const std::string& line : source_lines("man/" + page)) {
    if (line.rfind(".SH ", 0) == 0) inside = line == ".SH " + section;
    if (!inside) continue;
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

struct shared_table {
  const char* readme_heading;
  const char* page;
  const char* section;
};

TEST(man_pages, repeat_the_readme_tables_of_keys_mouse_and_script_lines_row_for_row) {
  const shared_table tables[] = {
      {"Keys", "glyph13.1.in", "KEYS"},
      {"Mouse", "glyph13.1.in", "MOUSE"},
      {"The replay runner", "glyph13-replay.1.in", "SCRIPT"},
  };
  for (const shared_table& t : tables) {
    SCOPED_TRACE(std::string(t.page) + " " + t.section);
    const table_rows readme = readme_table(t.readme_heading);
    EXPECT_GE(readme.size(), 6u);
    EXPECT_EQ(man_table(t.page, t.section), readme);
  }
}

TEST(man_pages, explain_every_option_that_the_programs_help_names) {
  const std::pair<const char*, const char*> programs[] = {{GLYPH13_EDITOR, "glyph13.1.in"},
                                                          {GLYPH13_CONVERT, "glyph13-convert.1.in"},
                                                          {GLYPH13_REPLAY, "glyph13-replay.1.in"}};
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
