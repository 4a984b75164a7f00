// SPDX-License-Identifier: MIT
// The page's Download menus come from the format rows: each row that names a download is offered
// with the options it always passes and a control for each option of its row (the bit order is
// the layout's), every value a choice offers is one glyph13-convert takes, and the page itself
// types no format or option of its own.
#include <regex>

#include "convert_support.h"
#include "glyph13/codepage_tables.h"
#include "glyph13/convert.h"
#include "glyph13/download_menus.h"

using namespace convert_test;

namespace {

std::vector<std::string> page_codepages() {
  std::vector<std::string> names;
  for (const glyph13::built_codepage& page : glyph13::built_codepages()) names.push_back(page.iconv_name);
  return names;
}

const std::string menus = glyph13::download_menus_json(page_codepages());

// The part of the menus of the row of kind k that downloads as ending: from its options to the next row's.
std::string row_part(glyph13::kind k, const std::string& ending) {
  const std::string mark = "\"ending\":\"" + ending + "\",\"options\":[";
  const size_t palettes = menus.find("],\"palette\":[");
  size_t start = menus.find(mark, k == glyph13::kind::font ? 0 : palettes);
  if (k == glyph13::kind::font && start > palettes) start = std::string::npos;
  EXPECT_NE(start, std::string::npos) << mark;
  if (start == std::string::npos) return "";
  return menus.substr(start, menus.find(",\"options\":[", start + mark.size()) - start);
}

bool has_control(std::string_view option) {
  for (const glyph13::download_control& c : glyph13::download_controls()) {
    if (c.option == option) return true;
  }
  return false;
}

// Every first group of pattern's matches in text.
std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) found.push_back((*it)[1]);
  return found;
}

TEST(download_menus, offer_each_row_that_names_a_download_with_its_options_and_a_control_for_each_of_its_row) {
  std::set<std::string> without_control, with_control;
  size_t rows = 0;
  for (const glyph13::format_entry& e : glyph13::format_table) {
    if (e.download == nullptr) continue;
    SCOPED_TRACE(e.name);
    ++rows;
    const std::string part = row_part(e.k, e.download);
    std::vector<std::string> expected_options = {"ending", e.download, "options"};
    for (const std::string& word : matches(e.download_options, "([^ ]+)")) expected_options.push_back(word);
    EXPECT_EQ(matches(part.substr(0, part.find(']')), "\"([^\"]+)\""), expected_options);
    std::vector<std::string> expected_controls;
    for (std::string_view option : e.option_names) {
      if (option.empty()) continue;
      (has_control(option) ? with_control : without_control).insert(std::string(option));
      if (has_control(option)) expected_controls.push_back(std::string(option));
    }
    EXPECT_EQ(matches(part, "\"option\":\"([^\"]+)\""), expected_controls);
  }
  EXPECT_EQ(matches(menus, ",\"options\":\\[").size(), rows);
  EXPECT_EQ(without_control, std::set<std::string>({"--bit-order"}));  // --layout gives the bit order
  for (const glyph13::download_control& c : glyph13::download_controls()) {
    EXPECT_TRUE(with_control.count(std::string(c.option))) << c.option << " is the option of no row the page offers";
  }
}

class download_menus_in_folder : public in_folder {};

TEST_F(download_menus_in_folder, every_value_of_every_choice_is_one_glyph13_convert_takes_for_its_row) {
  write_bytes("in.fnt", file_bytes(default_font()));
  size_t tried = 0;
  for (const glyph13::format_entry& e : glyph13::format_table) {
    if (e.download == nullptr || e.k != glyph13::kind::font || e.max_width < 8) continue;
    const std::string part = row_part(e.k, e.download);
    for (const std::string& control : matches(part, "(\\{\"option\":[^\\]]*\"kind\":\"choice\",\"values\":\\[[^\\]]*)")) {
      const std::string option = matches(control, "\"option\":\"([^\"]+)\"").at(0);
      for (const std::string& value : matches(control, "\"value\":\"([^\"]*)\"")) {
        if (value.empty()) continue;
        SCOPED_TRACE(std::string(e.name) + " " + option + " " + value);
        const run_result r = convert("in.fnt out." + std::string(e.download) + " " + e.download_options + " " + option + " " + value);
        EXPECT_EQ(r.status, 0) << r.err;
        ++tried;
      }
    }
  }
  EXPECT_GT(tried, page_codepages().size() * 3);  // the code pages of psf, bdf, yaff and the charsets
}

TEST(download_menus, the_page_types_no_format_or_option_of_its_own) {
  const std::string page = read_text(fs::path(GLYPH13_SOURCE_DIR) / "web" / "index.html");
  for (const char* kind : {"font", "palette"}) {
    const std::string menu = std::string("<select id=\"") + kind + "-format\" aria-label=\"";
    const size_t at = page.find(menu);
    ASSERT_NE(at, std::string::npos) << menu;
    EXPECT_EQ(page.substr(page.find('>', at) + 1, 9), "</select>") << kind;
  }
  EXPECT_EQ(page.find("data-options"), std::string::npos);
  EXPECT_EQ(page.find("--to "), std::string::npos);
}

}  // namespace
