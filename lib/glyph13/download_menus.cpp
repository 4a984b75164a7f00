// SPDX-License-Identifier: MIT
// The web page's Download menus from the format rows (download_menus.h).
#include "download_menus.h"

#include <vector>

#include "convert.h"

namespace glyph13 {

namespace {

// --bit-order is left to --layout, which gives the bit order too.
constexpr download_control controls[] = {
    {"--layout", "layout", control_kind::choice},       {"--name", "name", control_kind::text},
    {"--first", "first code", control_kind::number},    {"--count", "glyphs", control_kind::number},
    {"--machine", "machine", control_kind::choice},     {"--load-address", "load address", control_kind::text},
    {"--codepage", "code page", control_kind::choice},  {"--psf2", "PSF2", control_kind::toggle},
    {"--proportional", "proportional", control_kind::toggle}, {"--baseline", "baseline row", control_kind::number},
    {"--scale", "scale", control_kind::number},         {"--grid", "grid", control_kind::toggle},
    {"--ink", "ink", control_kind::choice},
};

// An empty ending means the value leaves the row's own ending alone, and control_json then omits
// the key.
struct choice_value {
  std::string value, label, ending;  // ending: the file ending the value gives the download, when it changes it
};

// Escapes only the quote and the backslash, so a"b becomes "a\"b". Other characters are copied as
// they are, so the text must hold no control characters, which JSON forbids inside a string.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The values of a choice: the first the converter's default.
std::vector<choice_value> values_of(std::string_view option, std::span<const std::string> codepages) {
  std::vector<choice_value> values;
  // An option without a branch here gets an empty list, which suits numbers, texts and toggles; a
  // new choice control needs its own branch.
  if (option == "--layout") {
    values = {{"", "default (row-lsb)", ""}, {"row-msb", "row-msb", ""}, {"column-lsb", "column-lsb", ""}, {"column-msb", "column-msb", ""}};
  } else if (option == "--machine") {
    // The order is kept, so the default comes first only if machine_choices() puts it there.
    for (const machine_choice& m : machine_choices()) values.push_back({m.name, m.meaning, m.ending});
  } else if (option == "--codepage") {
    values = {{"", "default", ""}, {"437", "437", ""}, {"none", "none (the codes)", ""}};
    // Names are added without a check for duplicates, so codepages should not repeat 437 or none.
    for (const std::string& name : codepages) values.push_back({name, name, ""});
  } else if (option == "--ink") {
    values = {{"", "light", ""}, {"dark", "dark", ""}};
  }
  return values;
}

const char* kind_name(control_kind k) {
  switch (k) {
    case control_kind::choice: return "choice";
    case control_kind::number: return "number";
    case control_kind::text: return "text";
    case control_kind::toggle: return "toggle";
  }
  return "";
}

std::string control_json(const download_control& c, std::span<const std::string> codepages) {
  std::string values;
  for (const choice_value& v : values_of(c.option, codepages)) {
    // The comma goes before each value but the first, told by values still being empty.
    values += std::string(values.empty() ? "" : ",") + "{\"value\":" + quoted(v.value) + ",\"label\":" + quoted(v.label) +
              (v.ending.empty() ? "" : ",\"ending\":" + quoted(v.ending)) + "}";
  }
  return "{\"option\":" + quoted(c.option) + ",\"label\":" + quoted(c.label) + ",\"kind\":" + quoted(kind_name(c.kind)) +
         ",\"values\":[" + values + "]}";
}

// A row: its label, its ending, the options it always passes, and its controls in its row's order.
std::string row_json(const format_entry& e, std::span<const std::string> codepages) {
  std::string options, chosen;
  // The condition only skips an empty string; otherwise the loop ends at the break. With "--a
  // --b", end is 3 and gives "--a", then at is 4, find reaches no space, end becomes 7 and "--b"
  // is last. Options must be parted by single spaces with none trailing, or an empty option is
  // listed.
  for (size_t at = 0; *e.download_options != '\0';) {
    const std::string_view all = e.download_options;
    const size_t end = std::min(all.find(' ', at), all.size());
    options += std::string(options.empty() ? "" : ",") + quoted(all.substr(at, end - at));
    if (end == all.size()) break;
    at = end + 1;
  }
  // The outer loop runs over the row's options to keep their order; one with no entry in controls
  // matches nothing and is dropped.
  for (std::string_view option : e.option_names) {
    for (const download_control& c : controls) {
      if (c.option == option) chosen += std::string(chosen.empty() ? "" : ",") + control_json(c, codepages);
    }
  }
  // Needs a non-null e.download, which download_menus_json checks before the call.
  return "{\"label\":" + quoted(e.download_label != nullptr ? e.download_label : e.download) + ",\"ending\":" +
         quoted(e.download) + ",\"options\":[" + options + "],\"controls\":[" + chosen + "]}";
}

}  // namespace

// The span views a constant array of static storage, so it stays valid for the whole program.
std::span<const download_control> download_controls() { return controls; }

std::string download_menus_json(std::span<const std::string> codepages) {
  std::string font, palette;
  for (const format_entry& e : format_table) {
    if (e.download == nullptr) continue;
    // Any kind other than font lands in the palette menu, so a new kind with a download needs a
    // case here.
    std::string& menu = e.k == kind::font ? font : palette;
    menu += std::string(menu.empty() ? "" : ",") + row_json(e, codepages);
  }
  return "{\"font\":[" + font + "],\"palette\":[" + palette + "]}";
}

}  // namespace glyph13
