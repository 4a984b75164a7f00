// SPDX-License-Identifier: MIT
// Start-up and the way out: failures before the graphics mode, the missing palette's wait, the
// first redraw, and ESC.
#include "platform/vga_palette.h"
#include "test_support.h"

using test::area_is;
using test::run_editor;
using test::snapshot_pixel;

namespace {

class startup : public test::fresh_machine {};

TEST_F(startup, a_missing_font_prints_its_message_on_the_text_screen_and_ends) {
  std::filesystem::remove("fnt8x8.fnt");
  run_editor({});
  EXPECT_EQ(headless_printed(), "Unable to open fnt8x8.fnt for read.\n");
  EXPECT_EQ(headless_mode_entries(), 0);
  EXPECT_EQ(headless_releases(), headless_allocations());
  EXPECT_EQ(headless_unknown_releases(), 0);
}

// The editor started as a program on the headless machine (glyph13 built on that backend), with
// nothing set up before it: what it prints goes to the process's standard output.
TEST(startup_of_a_fresh_program, a_missing_font_is_said_on_standard_output_and_the_status_is_1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the test program run again from its start
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);  // what the program says is read from standard error
        std::filesystem::current_path(GLYPH13_SOURCE_DIR "/tests");  // a folder without fnt8x8.fnt
        std::exit(editor_main());
      },
      ::testing::ExitedWithCode(1), "^Unable to open fnt8x8\\.fnt for read\\.\n$");
}

TEST_F(startup, a_failed_allocation_ends_before_the_graphics_mode_and_frees_what_was_allocated) {
  struct failure_case {
    long allocation;
    const char* message;
  };
  for (failure_case f : {failure_case{0, "error allocating font pointers\n"}, {1, ""}, {200, ""}, {256, ""}}) {
    headless_reset();
    font = nullptr;
    headless_fail_allocation(f.allocation);
    run_editor({});
    EXPECT_EQ(headless_printed(), f.message) << f.allocation;
    EXPECT_EQ(headless_mode_entries(), 0) << f.allocation;
    EXPECT_EQ(headless_releases(), f.allocation) << f.allocation;
    EXPECT_EQ(headless_unknown_releases(), 0);
  }
}

std::vector<uint8_t> picture_at_wait;
int16_t record_picture_then_escape() {
  if (picture_at_wait.empty()) picture_at_wait.assign(screen, screen + screen_size);
  return 27;
}
int16_t report_key() { return 1; }

TEST_F(startup, a_missing_palette_shows_its_message_on_the_picture_and_waits_for_a_key) {
  std::filesystem::remove("mode13h.pal");
  picture_at_wait.clear();
  headless_set_key_source(report_key, record_picture_then_escape);
  editor_main();
  EXPECT_EQ(headless_printed(), "Unable to open mode13h.pal for read.\n");
  ASSERT_FALSE(picture_at_wait.empty());
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      ASSERT_EQ(picture_at_wait[320 * r + c], (console_font[static_cast<uint8_t>('U')][r] >> c & 1) ? 15 : 0);  // "Unable..." at the top left
    }
  }
}

TEST_F(startup, after_the_wait_the_default_colours_stay_and_every_slider_shows_0) {
  std::filesystem::remove("mode13h.pal");
  const test::editor_snapshot s = run_editor({'+', '+'});  // the wait takes the first '+'
  EXPECT_EQ(current_color, 8);
  EXPECT_EQ(headless_dac_uploads(), 0);
  uint8_t defaults[768];
  make_vga_default_palette(defaults);
  EXPECT_TRUE(std::equal(defaults, defaults + 768, headless_dac()));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(snapshot_pixel(s, 138 + 16 * k, 195), 15 + 8 * k);
    EXPECT_EQ(snapshot_pixel(s, 138 + 16 * k, 194), 0);
  }
}

TEST_F(startup, the_first_redraw_shows_the_state_and_the_palette_is_uploaded) {
  const test::editor_snapshot s = run_editor({});
  EXPECT_EQ(headless_dac_uploads(), 1);
  EXPECT_EQ(headless_printed(), "");
  // Colour 7 of the default palette is 42, 42, 42: each bar reaches row 195 - 42.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(snapshot_pixel(s, 140 + 16 * k, 195 - 42), 15 + 8 * k);
    EXPECT_EQ(snapshot_pixel(s, 140 + 16 * k, 195 - 43), 0);
  }
  EXPECT_EQ(snapshot_pixel(s, 1, 1), 7);   // the cursor box at (0, 0)
  EXPECT_EQ(snapshot_pixel(s, 2, 2), 0);
  EXPECT_EQ(snapshot_pixel(s, 28, 128), 7);  // the colour marker around swatch 7
  EXPECT_EQ(snapshot_pixel(s, 29, 129), 7);  // whose inside is colour 7 too
}

TEST_F(startup, escape_leaves_the_graphics_mode_and_releases_every_block) {
  run_editor({'.', '+', 0, 77});
  EXPECT_FALSE(headless_graphics_mode());
  EXPECT_EQ(headless_mode_entries(), 1);
  EXPECT_EQ(headless_allocations(), 1 + 256 + 2);
  EXPECT_EQ(headless_releases(), headless_allocations());
  EXPECT_EQ(headless_unknown_releases(), 0);
}

}  // namespace
