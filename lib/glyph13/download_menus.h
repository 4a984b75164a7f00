// SPDX-License-Identifier: MIT
// The web page's Download menus, made from the format rows: each row the page offers, with the
// options it always passes and one control for each option of its row that the page lets one
// choose (a layout, a name, a first code, a machine, a code page ...).
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace glyph13 {

enum class control_kind { choice, number, text, toggle };

// What the page shows for an option of glyph13-convert: its label, and the kind of control; the
// values of a choice come from the table the option names (the layouts, the machines, the code pages).
struct download_control {
  std::string_view option;  // "--layout"
  const char* label;        // "layout"
  control_kind kind;
};

// The options the page's controls choose; an option of a row missing here is not offered.
std::span<const download_control> download_controls();

// The menus as JSON, {"font": [row...], "palette": [row...]}, each row
// {"label", "ending", "options": [...], "controls": [{"option", "label", "kind", "values": [{"value",
// "label", "ending"?}]}]}; a choice's first value is the converter's default, "" passing nothing.
// codepages: the code pages beside 437 and none the page's converter knows.
std::string download_menus_json(std::span<const std::string> codepages);

}  // namespace glyph13
