// SPDX-License-Identifier: MIT
// The extended screen's bottom right: the preview line shows its text in the edited font at once
// after every change, F2 edits the text, which is kept between runs, and the status line shows
// what was said until the next action. Run through glyph13-replay --extended and checked on dumps.
#include <array>

#include "glyph13/console_font.h"
#include "extended.h"
#include "preview.h"
#include "status_line.h"
#include "test_support.h"

using test::file_bytes;
using test::write_file;
namespace fs = std::filesystem;

namespace {

using bytes = std::vector<uint8_t>;

constexpr int preview_left = 192;
constexpr uint8_t shown_color = 7;  // the current colour at the start

class preview_line : public test::fresh_machine {
 protected:
  // The script through glyph13-replay --extended, on the default files or on the font named.
  static test::replay_result run(const std::string& script, const std::string& font = "") {
    std::ofstream("script.txt") << script;
    return test::run_command("exec " + std::string(GLYPH13_REPLAY) + " --extended script.txt " + font + " --out out");
  }
  static bytes dump(const std::string& name) { return file_bytes("out/" + name + ".raw"); }
  static uint8_t at(const bytes& raw, int px, int py) { return raw.at(320 * py + px); }

  // True when the glyph stands at (left, top), each pixel a square of scale: set pixels in the
  // shown colour, clear ones black.
  static bool glyph_at(const bytes& raw, int left, int top, const glyph13::glyph& g, int width, int height, int scale) {
    for (int py = 0; py < height * scale; ++py) {
      for (int px = 0; px < width * scale; ++px) {
        const bool set = (g[py / scale] >> (px / scale) & 1) != 0;
        if (at(raw, left + px, top + py) != (set ? shown_color : 0)) return false;
      }
    }
    return true;
  }

  // The places of a preview line from (left, top) that show g.
  static std::vector<int> places_of(const bytes& raw, int top, const glyph13::glyph& g, int width, int height, int scale,
                                    int places) {
    std::vector<int> found;
    for (int i = 0; i < places; ++i) {
      if (glyph_at(raw, preview_left + scale * width * i, top, g, width, height, scale)) found.push_back(i);
    }
    return found;
  }

  // The script's keys for F2, the text typed (ASCII) and Enter.
  static std::string typed(const std::string& text, const char* end = "key 13\n") {
    std::string keys = "key 0 60\n";
    for (const char c : text) keys += "key " + std::to_string(static_cast<unsigned char>(c)) + "\n";
    return keys + end;
  }

  static glyph13::glyph default_glyph(int code) {
    const bytes font = file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt");
    glyph13::glyph g{};
    std::copy_n(font.begin() + 8 * code, 8, g.begin());
    return g;
  }

  static glyph13::glyph built_in_glyph(int code) {
    glyph13::glyph g{};
    std::copy_n(glyph13::console_font[code], 8, g.begin());
    return g;
  }

  // Text drawn from (left, top) in the default font (or the built-in one, which labels a font of
  // another size), set pixels in colour 7 and clear ones black.
  static bool text_at(const bytes& raw, int left, int top, const std::string& text, bool built_in = false) {
    for (size_t i = 0; i < text.size(); ++i) {
      const auto code = static_cast<uint8_t>(text[i]);
      if (!glyph_at(raw, left + 8 * static_cast<int>(i), top, built_in ? built_in_glyph(code) : default_glyph(code), 8, 8, 1)) {
        return false;
      }
    }
    return true;
  }

  // Every pixel of the rectangle (corners included) is black.
  static bool black(const bytes& raw, int x1, int y1, int x2, int y2) {
    for (int py = y1; py <= y2; ++py) {
      for (int px = x1; px <= x2; ++px) {
        if (at(raw, px, py) != 0) return false;
      }
    }
    return true;
  }

  static std::string kept_text() {
    const bytes kept = file_bytes("config/glyph13/preview.txt");
    return {kept.begin(), kept.end()};
  }
};

void put_u32(bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> 8 * k));
}

// A PSF2 of count glyphs of width x height, glyph k's rows each their own pattern; with a table,
// glyph k stands for the character U+0021 + k (so "A" is glyph 32).
bytes psf2_font(uint32_t width, uint32_t height, bool table, uint32_t count = 256) {
  bytes b = {0x72, 0xB5, 0x4A, 0x86};
  const uint32_t row = (width + 7) / 8;
  for (uint32_t field : {0u, 32u, table ? 1u : 0u, count, height * row, height, width}) put_u32(b, field);
  for (uint32_t k = 0; k < count; ++k) {
    for (uint32_t r = 0; r < height * row; ++r) b.push_back(static_cast<uint8_t>(k * 13 + r * 7 + 1));
  }
  for (uint32_t k = 0; table && k < 256; ++k) {
    const uint32_t u = 0x21 + k;
    if (u < 0x80) {
      b.push_back(static_cast<uint8_t>(u));
    } else {
      b.push_back(static_cast<uint8_t>(0xC0 | u >> 6));
      b.push_back(static_cast<uint8_t>(0x80 | (u & 0x3F)));
    }
    b.push_back(0xFF);
  }
  return b;
}

// ---- The preview line ----

// "A A A A" typed, then a pixel of A flipped: the changed A stands four times on the 1x line and
// four times on the 2x line under the four 1x lines, at once.
TEST_F(preview_line, a_pixel_flipped_in_a_shows_at_once_wherever_the_text_has_an_a) {
  ASSERT_EQ(run(typed("A A A A") + "mouse 203 35 1\npasses 1\nmouse 203 35 0\npasses 1\nkey 32\ndump flipped\n").status, 0);
  glyph13::glyph changed = default_glyph('A');
  changed[0] ^= 1;
  ASSERT_NE(changed, default_glyph('A'));
  const bytes raw = dump("flipped");
  EXPECT_EQ(places_of(raw, 128, changed, 8, 8, 1, 16), (std::vector<int>{0, 2, 4, 6}));
  EXPECT_EQ(places_of(raw, 128 + 4 * 8, changed, 8, 8, 2, 8), (std::vector<int>{0, 2, 4, 6}));
  EXPECT_TRUE(places_of(raw, 128, default_glyph('A'), 8, 8, 1, 16).empty()) << "no A as it was";
}

// The default text, a pangram with the digits and punctuation, over the four 1x lines from row 128.
TEST_F(preview_line, without_a_kept_text_the_preview_shows_the_default_one) {
  ASSERT_EQ(run("dump start\n").status, 0);
  const bytes raw = dump("start");
  const std::string text = default_preview_text;
  for (size_t i = 0; i < 64; ++i) {
    const int line = static_cast<int>(i / 16), place = static_cast<int>(i % 16);
    EXPECT_TRUE(glyph_at(raw, preview_left + 8 * place, 128 + 8 * line, default_glyph(static_cast<uint8_t>(text[i])), 8, 8, 1))
        << i;
  }
}

// Enter keeps the text for the next run, as UTF-8 (code page 437's 130 is U+00E9); ESC in F2
// leaves the text as it was, on the screen and in the file.
TEST_F(preview_line, the_text_is_kept_across_runs_and_escape_leaves_it_as_it_was) {
  ASSERT_EQ(run(typed("AB", "key 130\nkey 13\n")).status, 0);
  ASSERT_EQ(run("dump kept\n" + typed("CD", "dump typing\nkey 27\n") + "dump escaped\n").status, 0);
  EXPECT_EQ(kept_text(), "AB\xC3\xA9\n");
  for (const char* name : {"kept", "escaped"}) {
    const bytes raw = dump(name);
    EXPECT_TRUE(glyph_at(raw, preview_left, 128, default_glyph('A'), 8, 8, 1)) << name;
    EXPECT_TRUE(glyph_at(raw, preview_left + 8, 128, default_glyph('B'), 8, 8, 1)) << name;
    EXPECT_TRUE(glyph_at(raw, preview_left + 16, 128, default_glyph(130), 8, 8, 1)) << name;
  }
  EXPECT_TRUE(glyph_at(dump("typing"), preview_left, 128, default_glyph('C'), 8, 8, 1)) << "shown while typed";
  EXPECT_TRUE(text_at(dump("typing"), preview_left, 176, "CD_")) << "the status line shows the text's end";
}

// Backspace takes the last character away; a kept file that is not UTF-8 gives the default.
TEST_F(preview_line, backspace_edits_the_text_and_a_file_that_is_not_utf8_gives_the_default) {
  ASSERT_EQ(run(typed("XYZ", "key 8\nkey 13\n")).status, 0);
  EXPECT_EQ(kept_text(), "XY\n");
  write_file("config/glyph13/preview.txt", {'A', 0xFF, '\n'});
  ASSERT_EQ(run("dump start\n").status, 0);
  EXPECT_TRUE(glyph_at(dump("start"), preview_left, 128, default_glyph('T'), 8, 8, 1));
}

// A text that cannot be written (its folder is a file here) stays shown for this run, and the
// status line and standard output say it was not kept.
TEST_F(preview_line, a_text_that_cannot_be_kept_says_so_and_stays_for_this_run) {
  write_file("config", {});
  const test::replay_result r = run(typed("AB") + "dump refused\n");
  ASSERT_EQ(r.status, 0);
  const std::string message = (folder_ / "config/glyph13/preview.txt").string() + ": the preview text was not kept";
  EXPECT_EQ(r.output, message + "\n");
  const bytes raw = dump("refused");
  EXPECT_TRUE(glyph_at(raw, preview_left, 128, default_glyph('A'), 8, 8, 1));
  EXPECT_FALSE(black(raw, preview_left, 176, 319, 199)) << "the message";
  EXPECT_FALSE(text_at(raw, preview_left, 176, "fnt8x8.fnt"));
}

// A font with a Unicode table draws each character as the glyph the table gives it: here "A" is
// glyph 32. A 16x32 font shows one line of 8 glyphs at its own size under the size and page lines.
TEST_F(preview_line, a_tall_font_shows_at_its_size_and_through_its_unicode_table) {
  write_file("tall.psf", psf2_font(16, 32, true));
  ASSERT_EQ(run(typed("AB") + "dump tall\n", "tall.psf").status, 0);
  const glyph13::font_data f = test::font_of_file("tall.psf");
  const bytes raw = dump("tall");
  EXPECT_TRUE(glyph_at(raw, preview_left, 144, f.glyphs[32], 16, 32, 1));
  EXPECT_TRUE(glyph_at(raw, preview_left + 16, 144, f.glyphs[33], 16, 32, 1));
  EXPECT_TRUE(black(raw, preview_left + 32, 144, 319, 175)) << "nothing past the text";
}

// ---- The status line ----

// s says "Saved NAME" in the status line, not on standard output, until the next key; the file
// names come back then.
TEST_F(preview_line, a_save_says_so_in_the_status_line_until_the_next_key) {
  const test::replay_result r = run("key 32\nkey 115\ndump saved\nkey 0 77\ndump next\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "");
  EXPECT_TRUE(text_at(dump("saved"), preview_left, 176, "Saved fnt8x8.fnt"));
  EXPECT_TRUE(text_at(dump("next"), preview_left, 176, "fnt8x8.fnt"));
  EXPECT_TRUE(text_at(dump("next"), preview_left, 184, "mode13h.pal"));
}

// What the converter notes at the start stands in the status line, wrapped at spaces (cut with a
// "~" past its rows) until the next key, and standard output has it whole; a refusal (R on glyphs
// that are not square) likewise.
TEST_F(preview_line, the_converters_notes_and_refusals_stand_in_the_status_line) {
  write_file("wide.psf", psf2_font(16, 8, false, 600));
  const test::replay_result r = run("dump start\nkey 82\ndump refused\n", "wide.psf");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("wide.psf: 600 glyphs; glyphs 0-511 are edited, the others kept as they are\n"),
            std::string::npos) << r.output;
  EXPECT_NE(r.output.find("R turns square glyphs; these are 16x8\n"), std::string::npos) << r.output;
  struct rows_shown {
    const char* dump;
    std::array<const char*, status_rows> rows;
  };
  for (const rows_shown& shown : {rows_shown{"start", {"wide.psf: 600", "glyphs; glyphs", "0-511 are edite~"}},
                                  {"refused", {"R turns square", "glyphs; these", "are 16x8"}}}) {
    const bytes raw = dump(shown.dump);
    for (int row = 0; row < status_rows; ++row) {
      const std::string text = shown.rows[row];
      const int top = 176 + 8 * row;
      EXPECT_TRUE(text_at(raw, preview_left, top, text, true)) << shown.dump << ": " << text;
      EXPECT_TRUE(black(raw, preview_left + 8 * static_cast<int>(text.size()), top, 319, top + 7)) << shown.dump;
    }
  }
}

TEST_F(preview_line, a_message_longer_than_the_rows_ends_in_a_tilde) {
  start_status_line();
  show_status("many.psf: 600 glyphs; glyphs 0-511 are edited, the others kept as they are");
  stop_status_line();
  EXPECT_EQ(status_line_rows({}), (std::vector<std::string>{"many.psf: 600", "glyphs; glyphs", "0-511 are edite~"}));
  end_status_message();
  EXPECT_EQ(status_line_rows({"a-font-with-a-long-name.psf", "p.pal", true, false}),
            (std::vector<std::string>{"a-font-~ame.psf*", "p.pal", ""}));
}

}  // namespace
