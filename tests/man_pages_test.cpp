// SPDX-License-Identifier: MIT
// The man pages carry the README's tables of keys and mouse regions and the replay runner's table of
// script lines as tagged lists, and explain each option of the programs; these tests hold
// them to those documents and to the programs' --help, so that none falls behind.
#include <regex>
#include <string>

#include "doc_tables.h"
#include "test_support.h"

namespace {

using namespace doc_tables;

// The documents whose tables the man pages repeat.
const char* const readme = "README.md";
const char* const replay_guide = "docs/replay.md";

struct shared_table {
  const char* document;
  const char* heading;
  const char* page;
  const char* section;
};

TEST(man_pages, repeat_the_docs_tables_of_keys_mouse_and_script_lines_row_for_row) {
  const shared_table tables[] = {
      {readme, "Keys", "glyph13.1.in", "KEYS"},
      {readme, "Mouse", "glyph13.1.in", "MOUSE"},
      {replay_guide, "The script", "glyph13-replay.1.in", "SCRIPT"},
  };
  for (const shared_table& t : tables) {
    SCOPED_TRACE(std::string(t.page) + " " + t.section);
    const table_rows documented = markdown_rows(section_lines(t.document, std::string("## ") + t.heading, "## "));
    EXPECT_GE(documented.size(), 6u);
    EXPECT_EQ(man_rows(section_lines("man/" + std::string(t.page), std::string(".SH ") + t.section, ".SH ")), documented);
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
