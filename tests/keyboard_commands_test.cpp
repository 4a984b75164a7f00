// SPDX-License-Identifier: MIT
// Every keyboard command, run through the whole editor with a list of keys.
#include <sys/stat.h>

#include "test_support.h"

using test::editor_snapshot;
using test::file_bytes;
using test::numbered_font;
using test::run_editor;
using test::write_file;

namespace {

// The second codes of the arrow keys; in a key list each follows a 0, so one arrow press takes two
// entries.
constexpr int16_t up = 72, down = 80, left = 75, right = 77;

// Each test hands run_editor a list of key codes, then checks the returned snapshot, the editor's
// variables or the files. Tests that need known glyphs write fnt8x8.fnt first, since the editor
// loads it at its start.
class keyboard_commands : public test::fresh_machine {
 protected:
  // Glyph k of the font in memory at the snapshot.
  static std::vector<uint8_t> glyph(const editor_snapshot& s, int k) {
    // A glyph is 8 bytes, one per row, so glyph k begins at byte 8k.
    return {s.glyphs.begin() + 8 * k, s.glyphs.begin() + 8 * k + 8};
  }
};

TEST_F(keyboard_commands, colour_and_character_steps_wrap_modulo_256) {
  struct step_case {
    std::vector<int16_t> keys;
    int color, character;
  };
  // Every run starts at colour 7 and character 0. Eight times minus gives 7 - 8 = -1, which wraps
  // to 255, and one plus then gives 0.
  const std::vector<step_case> cases = {
      {{'+'}, 8, 0},  {{'='}, 8, 0},  {{'-'}, 6, 0},  {{','}, 7, 255}, {{'<'}, 7, 255},
      {{'.'}, 7, 1},  {{'>'}, 7, 1},  {{'-', '-', '-', '-', '-', '-', '-', '-'}, 255, 0},
      {{'-', '-', '-', '-', '-', '-', '-', '-', '+'}, 0, 0}, {{',', '.'}, 7, 0}};
  for (const step_case& c : cases) {
    run_editor(c.keys);
    EXPECT_EQ(current_color, c.color) << c.keys.size() << " keys";
    EXPECT_EQ(current_font, c.character) << c.keys.size() << " keys";
  }
}

TEST_F(keyboard_commands, arrows_move_the_cursor_and_wrap_around_the_grid) {
  struct move_case {
    std::vector<int16_t> keys;
    int x, y;
  };
  // The grid is 8 by 8: up from row 0 lands on row 7, and eight steps to the right come back to
  // column 0.
  const std::vector<move_case> cases = {
      {{0, up}, 0, 7},   {{0, down}, 0, 1},  {{0, left}, 7, 0},   {{0, right}, 1, 0},
      {{0, right, 0, right, 0, right, 0, right, 0, right, 0, right, 0, right, 0, right}, 0, 0},
      {{0, up, 0, down}, 0, 0}};
  for (const move_case& c : cases) {
    run_editor(c.keys);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST_F(keyboard_commands, space_toggles_the_pixel_under_the_cursor_and_back) {
  write_file("fnt8x8.fnt", std::vector<uint8_t>(2048, 0));
  editor_snapshot once = run_editor({0, right, 0, right, 0, right, 0, down, 0, down, 0, down, 0, down, 0, down, ' '});
  // Bit 0 is the leftmost column, so column 3 is 1 << 3 = 8.
  EXPECT_EQ(glyph(once, 0), (std::vector<uint8_t>{0, 0, 0, 0, 0, 8, 0, 0}));  // column 3, row 5
  EXPECT_TRUE(std::all_of(once.glyphs.begin() + 8, once.glyphs.end(), [](uint8_t b) { return b == 0; }));
  // The grid shows it in colour 7 at the loop's redraw.
  EXPECT_EQ(test::snapshot_pixel(once, 16 * 3 + 7, 16 * 5 + 7), 7);
  // The first run saved nothing, so this one starts from the empty font again; the second space
  // clears what the first one set.
  editor_snapshot twice = run_editor({' ', ' '});
  EXPECT_EQ(glyph(twice, 0), std::vector<uint8_t>(8, 0));
}

TEST_F(keyboard_commands, upper_case_and_unknown_codes_only_redraw) {
  write_file("fnt8x8.fnt", numbered_font());
  // The picture of a run without keys is the reference: a code that does nothing must end in
  // exactly the same one.
  const editor_snapshot untouched = run_editor({});
  for (int16_t code : std::vector<int16_t>{'S', 'L', 'D', 'I', 'G', 'P', '_', 1, 13, 200, 255}) {
    write_file("fnt8x8.fnt", numbered_font());
    const editor_snapshot after = run_editor({code});
    EXPECT_TRUE(after.picture == untouched.picture) << "code " << code;
    EXPECT_TRUE(after.glyphs == numbered_font()) << "code " << code;
    EXPECT_EQ(current_color, 7);
    EXPECT_EQ(x, 0);
  }
}

TEST_F(keyboard_commands, upper_case_s_and_p_write_no_file) {
  // The inode numbers are compared because the contents would not tell: saving an unchanged font
  // or palette could write the same bytes again.
  struct stat before_font, before_palette, after_font, after_palette;
  stat("fnt8x8.fnt", &before_font);
  stat("mode13h.pal", &before_palette);
  run_editor({'S', 'P'});
  stat("fnt8x8.fnt", &after_font);
  stat("mode13h.pal", &after_palette);
  EXPECT_EQ(after_font.st_ino, before_font.st_ino);  // a save would have put a new file in place
  EXPECT_EQ(after_palette.st_ino, before_palette.st_ino);
}

TEST_F(keyboard_commands, an_extended_key_runs_no_plain_command_and_second_code_27_ends_the_editor) {
  write_file("fnt8x8.fnt", std::vector<uint8_t>(2048, 0));
  // After a 0 the next code belongs to an extended key, so the space must not toggle a pixel here.
  editor_snapshot s = run_editor({0, ' ', 0, 's'});
  EXPECT_EQ(glyph(s, 0), std::vector<uint8_t>(8, 0));
  run_editor({0, 27, ' ', 's'});  // ends at the second key: nothing after it runs
  // next_key counts the list entries taken: the 0 and the 27, with the space and the s left over.
  EXPECT_EQ(test::detail::next_key, 2u);
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), std::vector<uint8_t>(2048, 0));
}

TEST_F(keyboard_commands, s_saves_and_l_loads_the_whole_font) {
  write_file("fnt8x8.fnt", numbered_font());
  run_editor({' ', 's'});
  std::vector<uint8_t> expected = numbered_font();
  // The cursor starts at column 0, row 0 of glyph 0, so the space flips bit 0 of the font's first
  // byte.
  expected[0] ^= 1;
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), expected);
  // The save above changed the file, so it is written anew; l must then undo both the toggled
  // pixel and the delete.
  write_file("fnt8x8.fnt", numbered_font());
  editor_snapshot loaded = run_editor({' ', 'd', 'l'});
  EXPECT_EQ(loaded.glyphs, numbered_font());
}

TEST_F(keyboard_commands, p_puts_and_g_gets_the_palette_and_a_failed_get_still_uploads) {
  std::vector<uint8_t> colors(768);
  // Falls from 63 to 0 and starts again every 64 bytes, staying within the 6 bits of a VGA colour
  // component.
  for (int i = 0; i < 768; ++i) colors[i] = static_cast<uint8_t>(63 - i % 64);
  write_file("mode13h.pal", colors);
  run_editor({'p'});
  EXPECT_EQ(file_bytes("mode13h.pal"), colors);
  EXPECT_EQ(headless_dac_uploads(), 1);  // the start-up upload
  std::filesystem::remove("mode13h.pal");
  write_file("mode13h.pal", colors);
  headless_reset();
  run_editor({'g'});
  // One upload at start-up and one by g; headless_reset has cleared the count of the run before.
  EXPECT_EQ(headless_dac_uploads(), 2);
  std::filesystem::remove("mode13h.pal");
  headless_reset();
  run_editor({'g'});  // the start-up wait takes the 'g'
  // Without the palette file the start-up uploads nothing and waits for a key, so g never acts as
  // a command.
  EXPECT_EQ(headless_dac_uploads(), 0);
  headless_reset();
  // Here x ends the wait and g runs as a command: its read fails, but it still uploads once. The
  // two messages below are from the start-up and from g.
  run_editor({'x', 'g'});
  EXPECT_EQ(headless_dac_uploads(), 1);
  EXPECT_EQ(headless_printed(), "Unable to open mode13h.pal for read.\nUnable to open mode13h.pal for read.\n");
}

// Starts each test from a font whose glyph k is eight bytes of value k, so a glyph's contents tell
// which slot it came from.
class glyph_shifts : public keyboard_commands {
 protected:
  void SetUp() override {
    keyboard_commands::SetUp();
    write_file("fnt8x8.fnt", numbered_font());
  }
  // Glyph k holds old glyph source_of(k); -1 means empty.
  template <typename Source>
  void expect_glyphs(const editor_snapshot& s, Source source_of) {
    for (int k = 0; k < 256; ++k) {
      const int from = source_of(k);
      // Old glyph 0 is itself all zeros, so it looks the same as an empty one. A failed ASSERT
      // leaves only this helper, not the test that called it.
      ASSERT_EQ(glyph(s, k), std::vector<uint8_t>(8, from < 0 ? 0 : from)) << "glyph " << k;
    }
  }
};

TEST_F(glyph_shifts, delete_and_insert_at_character_255_only_clear_it) {
  // The comma steps from character 0 back to 255. No glyph follows it, so there is nothing to move
  // in and the slot is emptied.
  expect_glyphs(run_editor({',', 'd'}), [](int k) { return k == 255 ? -1 : k; });
  expect_glyphs(run_editor({',', 'i'}), [](int k) { return k == 255 ? -1 : k; });
  EXPECT_EQ(current_font, 255);
}

TEST_F(glyph_shifts, delete_at_character_0_moves_all_down_and_empties_255) {
  // Glyph 0 takes old glyph 1 and so on up to 254, which takes 255; the last slot has no
  // successor.
  expect_glyphs(run_editor({'d'}), [](int k) { return k == 255 ? -1 : k + 1; });
  EXPECT_EQ(current_font, 0);
}

TEST_F(glyph_shifts, insert_at_character_0_moves_all_up_and_loses_the_old_255) {
  expect_glyphs(run_editor({'i'}), [](int k) { return k == 0 ? -1 : k - 1; });
}

TEST_F(glyph_shifts, insert_then_delete_gives_back_the_glyphs_from_the_current_one) {
  // A hundred steps forward make 100 the current character, so glyphs 0 to 99 must stay out of
  // both shifts.
  std::vector<int16_t> keys(100, '.');
  keys.push_back('i');
  keys.push_back('d');
  // The insert pushes old glyph 255 out of the table, so the delete brings back 100 to 254 but
  // leaves 255 empty.
  expect_glyphs(run_editor(keys), [](int k) { return k == 255 ? -1 : k; });
  EXPECT_EQ(current_font, 100);
}

TEST_F(glyph_shifts, deleting_256_times_at_character_0_empties_the_font) {
  // Each delete lets one empty glyph in at the end. After 255 of them glyph 0 still holds old
  // glyph 255, so the last one is needed.
  expect_glyphs(run_editor(std::vector<int16_t>(256, 'd')), [](int) { return -1; });
}

TEST_F(glyph_shifts, commands_keep_every_glyph_block_in_its_slot_and_allocate_nothing) {
  const editor_snapshot s = run_editor({'d', 'i', '.', 'i', 'd', 'l', 's', 'p', 'g', ' ', '+', 0, down});
  // The start-up makes 259 allocations, and the twelve commands must add none.
  EXPECT_EQ(s.start_allocations, 1 + 256 + 2);
  EXPECT_EQ(s.allocations, s.start_allocations);
  // Equal pointers mean that delete and insert move the bytes between the glyph blocks and never
  // swap the blocks themselves.
  EXPECT_EQ(s.glyph_pointers, s.start_glyph_pointers);
}

}  // namespace
