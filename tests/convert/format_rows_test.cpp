// SPDX-License-Identifier: MIT
// The formats table has one row per format, and what else names the formats follows it: each row's
// name endings and first bytes tell it, each row is read by a fuzz family that has a fuzz target
// and a seed corpus, and the man page and the converter's documentation name every row (the
// page's Download menus are made from the rows: download_menus_test.cpp). A format added to the table and left out of any of
// them fails here; so does a format named there that the table lacks.
#include <regex>
#include <sstream>

#include "../../fuzz/convert_checks.h"
#include "convert_support.h"

using namespace convert_test;

namespace {

// The converter's documentation: the file, and the heading of its section on the converter.
constexpr char converter_doc[] = "docs/convert.md";
constexpr char converter_doc_heading[] = "## Formats and their bit order";

std::string source_text(const std::string& name) {
  const fs::path path = fs::path(GLYPH13_SOURCE_DIR) / name;
  EXPECT_TRUE(fs::exists(path)) << path;
  return read_text(path);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every first group of pattern's matches in text, in order.
std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

std::vector<std::string> words(const std::string& text) { return matches(text, "([^ ]+)"); }

// The names of the rows of kind k (of every kind when k is empty), in the table's order.
std::vector<std::string> row_names(std::optional<glyph13::kind> k = std::nullopt) {
  std::vector<std::string> names;
  for (const glyph13::format_entry& e : glyph13::format_table) {
    if (!k || e.k == *k) names.push_back(e.name);
  }
  return names;
}

std::set<std::string> as_set(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

TEST(format_rows, each_name_ending_and_each_magic_tells_its_own_row) {
  for (const glyph13::format_entry& e : glyph13::format_table) {
    SCOPED_TRACE(e.name);
    for (const glyph13::extension& x : e.extensions) {
      if (x.ext == nullptr) continue;
      for (const std::string& name : {std::string("dir.x/a.") + x.ext, std::string("A.") + x.ext + ".GZ"}) {
        const std::optional<glyph13::told_by_name> told = glyph13::name_format(name);
        ASSERT_TRUE(told) << name;
        EXPECT_EQ(told->f, e.f) << name;
      }
    }
    for (std::string_view magic : e.magic) {
      if (magic.empty()) continue;
      glyph13::options opt;
      opt.input = "-";
      glyph13::input in;
      in.bytes.assign(magic.begin(), magic.end());
      in.bytes.push_back(0);
      glyph13::format f;
      glyph13::report r;
      ASSERT_TRUE(glyph13::input_format(opt, in, f, r)) << r.error;
      EXPECT_EQ(f, e.f);
    }
  }
}

class format_rows_in_folder : public in_folder {};

TEST_F(format_rows_in_folder, hold_exactly_the_options_of_the_help_but_from_and_to) {
  const std::string help = convert("--help").out;
  std::set<std::string> of_rows;
  for (const glyph13::format_entry& e : glyph13::format_table) {
    for (std::string_view o : e.option_names) of_rows.insert(std::string(o));
    for (std::string_view o : e.reading_options) of_rows.insert(std::string(o));
  }
  of_rows.erase("");
  std::set<std::string> listed = as_set(matches(help, "\n  (--[a-z0-9-]+)"));
  listed.erase("--from");
  listed.erase("--to");
  EXPECT_EQ(of_rows, listed);
}

TEST(format_rows, every_row_is_read_by_a_fuzz_family_with_a_target_and_a_seed_corpus) {
  std::vector<std::string> families;
  for (const convert_checks::family& f : convert_checks::families) families.push_back(f.name);
  // The families fuzz/CMakeLists.txt makes a target of: the loop over glyph13-convert's checks.
  const std::vector<std::string> built =
      matches(source_text("fuzz/CMakeLists.txt"), "foreach\\(family ([a-z ]+)\\)\\s*glyph13_fuzz_target\\(convert_");
  ASSERT_EQ(built.size(), 1u);
  EXPECT_EQ(words(built[0]), families);
  for (const std::string& family : families) {
    const fs::path corpus = fs::path(GLYPH13_SOURCE_DIR) / "fuzz" / "corpus" / convert_checks::target_of(family.c_str());
    EXPECT_TRUE(fs::is_directory(corpus) && !fs::is_empty(corpus)) << corpus;
  }
  for (const glyph13::format_entry& e : glyph13::format_table) {
    const bool reads = e.read_font != nullptr || e.read_palette != nullptr;
    if (!reads) {  // written only: nothing to fuzz
      EXPECT_EQ(e.fuzz_family, nullptr) << e.name;
      continue;
    }
    ASSERT_NE(e.fuzz_family, nullptr) << e.name;
    EXPECT_TRUE(std::find(families.begin(), families.end(), e.fuzz_family) != families.end())
        << e.name << ": no fuzz family " << e.fuzz_family;
  }
}

// The format names in bold in the tag of each item of the man page's FORMATS list.
std::vector<std::string> man_format_names(const std::vector<std::string>& page) {
  std::string tags;
  bool inside = false, tag_next = false;
  for (const std::string& line : page) {
    if (line.rfind(".SH ", 0) == 0) inside = line == ".SH FORMATS";
    if (inside && tag_next) tags += line + "\n";
    tag_next = line == ".TP" || line.rfind(".TP ", 0) == 0;
  }
  return matches(tags, "\\\\fB([a-z0-9]+)\\\\fR");
}

// The formats of the man page's --from item: the .BR lines of fonts, then of palettes.
std::vector<std::vector<std::string>> man_from_lists(const std::vector<std::string>& page) {
  std::vector<std::vector<std::string>> lists;
  bool inside = false;
  for (const std::string& line : page) {
    if (line == ".TP") inside = false;
    if (line.rfind(".BI \\-\\-from ", 0) == 0) inside = true;
    if (inside && line.rfind(".BR ", 0) == 0) lists.push_back(words(std::regex_replace(line.substr(4), std::regex("\", \""), "")));
  }
  return lists;
}

TEST(format_rows, the_man_page_names_every_row_in_its_format_table_and_for_from_and_to) {
  const std::vector<std::string> page = lines_of(source_text("man/glyph13-convert.1.in"));
  EXPECT_EQ(man_format_names(page), row_names());
  const std::vector<std::vector<std::string>> from = {row_names(glyph13::kind::font), row_names(glyph13::kind::palette)};
  EXPECT_EQ(man_from_lists(page), from);
}

TEST(format_rows, the_converters_documentation_names_every_row) {
  std::string section;
  bool inside = false;
  const std::string level = std::string(converter_doc_heading).substr(0, std::string(converter_doc_heading).find(' ') + 1);
  for (const std::string& line : lines_of(source_text(converter_doc))) {
    if (line.rfind(level, 0) == 0) inside = line == converter_doc_heading;
    if (inside) section += line + "\n";
  }
  ASSERT_FALSE(section.empty()) << converter_doc << ": no " << converter_doc_heading;
  const std::set<std::string> named = as_set(matches(section, "`([a-z0-9]+)`"));
  for (const std::string& name : row_names()) EXPECT_TRUE(named.count(name)) << converter_doc << " does not name `" << name << "`";
}

}  // namespace
