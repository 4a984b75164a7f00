// SPDX-License-Identifier: MIT
// The extended mode end to end: strokes of the mouse, undo and redo, the unsaved marks and the
// question before leaving, the glyph transforms and the help page, run through glyph13-replay
// --extended (or the same runner in this process, to count blocks and file operations) and
// checked on dumps and files.
#include <array>

#include "extended.h"
#include "history.h"
#include "replay_script.h"
#include "test_support.h"

using test::file_bytes;
using test::write_file;
namespace fs = std::filesystem;

namespace {

using glyph_picture = std::array<const char*, 8>;  // rows top first, '#' a set pixel

// Packs a picture into the font's row bytes with column c in bit c, so the lowest bit is the
// leftmost pixel: "#.#..#.." gives 1 + 4 + 32 = 37. Any character but '#' counts as a clear pixel.
std::array<uint8_t, 8> glyph_of(const glyph_picture& picture) {
  std::array<uint8_t, 8> rows{};
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      if (picture[r][c] == '#') rows[r] |= static_cast<uint8_t>(1 << c);
    }
  }
  return rows;
}

// The reverse of glyph_of, made as text so that a failed comparison prints the glyph row by row.
// The pointer must have 8 readable bytes behind it.
std::string picture_of(const uint8_t* rows) {
  std::string text;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) text += (rows[r] >> c & 1) ? '#' : '.';
    text += '\n';
  }
  return text;
}

// The helpers work on names relative to the current directory: the font and palette are read and
// written there, and dumps are looked for under out/. A test therefore sets up its files before it
// runs a script and reads them after.
class extended_mode : public test::fresh_machine {
 protected:
  // Runs the script through the replay program, so only its status, files and dumps can be
  // checked; tests that need the machine's counters or an observer use run_here.
  static test::replay_result run(const std::string& script) { return test::run_replay(script, "", "--extended"); }

  // The same runner in this process: the machine's counts stay readable afterwards.
  static int run_here(const std::string& script, replay_observer watch = nullptr) {
    // A script that can't be read is reported with the reader's own message. EXPECT does not stop
    // the function, so the run below still happens, but the test has already failed.
    std::string error;
    EXPECT_TRUE(read_replay_script(script, error)) << error;
    // Does nothing when the directory is already there, so one test can call this several times.
    fs::create_directory("out");
    return run_replay_script("out", watch, replay_extended);
  }

  // Read from the defaults directory and not from the working copy, so a save made by a script
  // never changes what the tests compare with.
  static std::vector<uint8_t> default_font() { return file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt"); }

  // The font file with glyph code's rows replaced.
  static void put_glyph(int code, const std::array<uint8_t, 8>& rows) {
    // Reads the whole working file and writes it back with 8 bytes changed, so earlier put_glyph
    // calls stay in force. Glyph 2, for example, takes bytes 16 to 23; the code must lie within
    // the file, as the copy has no check.
    std::vector<uint8_t> bytes = file_bytes("fnt8x8.fnt");
    std::copy(rows.begin(), rows.end(), bytes.begin() + 8 * code);
    write_file("fnt8x8.fnt", bytes);
  }
  // The vector is a temporary that lives until the end of this statement, long enough for
  // picture_of to build its own string from the pointer.
  static std::string saved_glyph(int code) { return picture_of(file_bytes("fnt8x8.fnt").data() + 8 * code); }

  // Row py starts at byte 320 * py. The checked access throws on a dump that is too short, which
  // fails the test instead of reading past the end.
  static uint8_t at(const std::vector<uint8_t>& raw, int px, int py) { return raw.at(320 * py + px); }
  // A grid cell is 16 pixels wide and high, and one pixel near its middle stands for the whole
  // cell: cell (2, 1) is read at (39, 23). Colour 7 there means set.
  static bool cell_set(const std::vector<uint8_t>& raw, int a, int b) { return at(raw, 16 * a + 7, 16 * b + 7) == 7; }
  static std::string grid_row(const std::vector<uint8_t>& raw, int b) {
    std::string row;
    for (int a = 0; a < 8; ++a) row += cell_set(raw, a, b) ? '#' : '.';
    return row;
  }
  // One script line that places the pointer and sets the buttons, 1 for pressed and 0 for
  // released. The state holds until the next such line, so "passes 10" after a press is a held
  // button.
  static std::string mouse(int px, int py, int buttons) {
    return "mouse " + std::to_string(px) + " " + std::to_string(py) + " " + std::to_string(buttons) + "\n";
  }
};

// ---- The mouse ----

TEST_F(extended_mode, a_press_held_for_10_passes_flips_the_cell_once) {
  // Pixel (20, 20) lies in column 20 / 16 = 1 and row 1. The 10 passes are an even number on
  // purpose: a flip on each pass would end where it began and show up as an unchanged file. Key
  // 115 is s, which saves the font.
  ASSERT_EQ(run(mouse(20, 20, 1) + "passes 10\n" + mouse(20, 20, 0) + "passes 1\nkey 115\n").status, 0);
  std::vector<uint8_t> expected = default_font();
  expected[1] ^= 2;  // glyph 0, row 1, column 1
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), expected);
}

// Each case edits row 2 of glyph 0 (pixel row 40, 40 / 16 = 2) and then takes the whole stroke
// back and forth once with undo and redo, so a stroke that filled several history steps would fail
// on the second dump.
TEST_F(extended_mode, a_stroke_paints_every_cell_it_enters_with_the_first_cells_new_value) {
  struct stroke {
    const char* row_before;
    // Columns 8 and above are outside the grid: 8 gives pixel 136, while the grid ends at 127. In
    // {0, 7} the pointer jumps from pixel 8 to 120 between two passes, and the six cells between
    // must be filled in.
    std::vector<int> columns;  // the cells the pointer is on, one pass each
    const char* row_after;
  };
  const stroke strokes[] = {
      {"#.#..#..", {0, 1, 2, 3, 4, 5, 6, 7}, "........"},  // the first cell was set: the stroke clears
      {"#.#..#..", {1, 2, 3, 4, 5, 6, 7}, "########"},     // the first cell was clear: it sets
      {"#.#.....", {1, 2, 3, 2, 1, 3}, "####...."},        // back and forth never flips back
      {"........", {0, 7}, "########"},                     // a quick drag leaves no gaps
      {"........", {1, 8}, ".#######"},                     // one that leaves the grid paints to its edge
      {"........", {0, 12, 8}, "########"},                 // and stays there while it is outside
  };
  for (const stroke& s : strokes) {
    put_glyph(0, glyph_of({"........", "........", s.row_before, "........", "........", "........", "........",
                           "........"}));
    std::string script;
    for (int column : s.columns) script += mouse(16 * column + 8, 40, 1) + "passes 1\n";
    // The release comes first because it ends the stroke. Then 26 and 25 are Ctrl+Z and Ctrl+Y,
    // with a dump after each; nothing is saved, so the three states are read from the pictures
    // alone.
    script += mouse(300, 190, 0) + "passes 1\nkey 0 77\ndump painted\nkey 26\ndump undone\nkey 25\ndump redone\n";
    ASSERT_EQ(run(script).status, 0);
    EXPECT_EQ(grid_row(file_bytes("out/painted.raw"), 2), s.row_after) << s.row_before;
    EXPECT_EQ(grid_row(file_bytes("out/undone.raw"), 2), s.row_before) << "one Ctrl+Z undoes the stroke";
    EXPECT_EQ(grid_row(file_bytes("out/redone.raw"), 2), s.row_after) << "one Ctrl+Y redoes it";
    write_file("fnt8x8.fnt", default_font());
  }
}

// Counts file operations instead of looking at the font, because saving the same font twice leaves
// the same bytes. The run without a press gives the operations that happen anyway, and the others
// are measured against it.
TEST_F(extended_mode, a_press_on_a_button_acts_once_however_long_it_is_held) {
  const std::string save_button = mouse(150, 66, 1);
  run_here(mouse(300, 190, 0) + "passes 2\n");
  const long no_press = headless_file_operations();
  // Reset before each further run, so that a count belongs to one run and can be compared with the
  // others.
  headless_reset();
  run_here(save_button + "passes 1\n" + mouse(300, 190, 0) + "passes 1\n");
  const long one_pass = headless_file_operations();
  EXPECT_GT(one_pass, no_press) << "a press of one pass saves";
  headless_reset();
  // Ten passes with the button down must cost exactly as many operations as one pass; only a
  // release and a new press, as in the last run, may add more.
  run_here(save_button + "passes 10\n" + mouse(300, 190, 0) + "passes 1\n");
  EXPECT_EQ(headless_file_operations(), one_pass);
  headless_reset();
  run_here(save_button + "passes 1\n" + mouse(300, 190, 0) + "passes 1\n" + save_button + "passes 1\n");
  EXPECT_GT(headless_file_operations(), one_pass) << "a second press saves again";
}

// The same script runs in both modes. The classic dump must be read before the second run, which
// writes its own out/end.raw over it.
TEST_F(extended_mode, picks_in_the_maps_and_a_slider_drag_act_as_in_the_classic_mode) {
  const std::string script = mouse(259, 99, 1) + "passes 1\n" + mouse(60, 140, 1) + "passes 1\n" + mouse(141, 190, 1) +
                             "passes 1\n" + mouse(141, 150, 1) + "passes 1\n" + mouse(300, 190, 0) +
                             "passes 1\nkey 0 77\ndump end\n";
  // The pictures agree but for the extended mode's names and values of the sliders above them, and
  // the place under the character map, where the extended mode has its preview line and status
  // line in place of the classic file texts.
  auto without_marks = [](std::vector<uint8_t> raw) {
    // Blanks columns 128 to 191 of rows 112 to 127; the next loop blanks columns 192 to 319 of
    // rows 128 to 199. The dump is passed by value, so both modes get the same treatment on a
    // copy, and everything outside these two rectangles must match.
    for (int py = 112; py < 128; ++py) std::fill_n(raw.begin() + 320 * py + 128, 64, 0);
    for (int py = 128; py < 200; ++py) std::fill_n(raw.begin() + 320 * py + 192, 128, 0);
    return raw;
  };
  ASSERT_EQ(test::run_replay(script).status, 0);
  const std::vector<uint8_t> classic = without_marks(file_bytes("out/end.raw"));
  ASSERT_EQ(run(script).status, 0);
  EXPECT_EQ(without_marks(file_bytes("out/end.raw")), classic);
}

// ---- Undo and redo ----

TEST_F(extended_mode, a_thousand_changes_then_a_thousand_undos_give_the_start_font_back) {
  // Key 32 flips the cell under the cursor and the arrows, 77 right and 80 down, move it. Every
  // ninth change steps down before its flip, so the changes spread over several rows. Taking all
  // of them back needs a history of at least 1000 steps.
  std::string script;
  for (int i = 0; i < 1000; ++i) script += i % 9 == 8 ? "key 0 80\nkey 32\n" : "key 32\nkey 0 77\n";
  std::string undos;
  for (int i = 0; i < 1000; ++i) undos += "key 26\n";
  // The run without undos shows that the changes do alter the saved font; without it, a script
  // that changed nothing would pass the comparison at the end. It saves, so the default font is
  // put back before the second run.
  ASSERT_EQ(run(script + "key 115\n").status, 0);
  ASSERT_NE(file_bytes("fnt8x8.fnt"), default_font());
  write_file("fnt8x8.fnt", default_font());
  ASSERT_EQ(run(script + undos + "key 115\n").status, 0);
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), default_font());
}

TEST_F(extended_mode, the_history_keeps_its_limit_of_steps_and_forgets_the_oldest) {
  std::string script;
  // The loop runs history_steps + 1 times, one change more than fits. Moving the cursor takes no
  // history step, or more than the first change would be lost.
  for (int i = 0; i <= history_steps; ++i) script += "key 32\nkey 0 77\n";  // along row 0, round and round
  for (int i = 0; i <= history_steps; ++i) script += "key 26\n";            // one undo more than is kept
  ASSERT_EQ(run(script + "key 115\n").status, 0);
  std::vector<uint8_t> expected = default_font();
  // The first flip was at row 0, column 0, which is bit 0 of byte 0. The last undo finds nothing
  // left and must leave that flip in place.
  expected[0] ^= 1;  // the first change is the one step forgotten
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), expected);
}

TEST_F(extended_mode, undo_and_redo_of_the_palette_and_a_slider_drag_as_one_step) {
  // The slider is moved over three passes within one press. A single Ctrl+Z must bring back the
  // whole default palette, not just the position of the pass before.
  const std::string drag = mouse(141, 190, 1) + "passes 1\n" + mouse(141, 170, 1) + "passes 1\n" +
                           mouse(141, 150, 1) + "passes 1\n" + mouse(300, 190, 0) + "passes 1\n";
  ASSERT_EQ(run(drag + "key 112\n").status, 0);
  // Entry 7 takes three bytes from 3 * 7 = 21 on, and the drag changes the first of them. Key 112
  // is p, which saves the palette.
  EXPECT_EQ(file_bytes("mode13h.pal").at(3 * 7), 45);
  fs::copy_file(fs::path(GLYPH13_DEFAULTS) / "mode13h.pal", "mode13h.pal", fs::copy_options::overwrite_existing);
  ASSERT_EQ(run(drag + "key 26\nkey 112\n").status, 0);
  EXPECT_EQ(file_bytes("mode13h.pal"), file_bytes(fs::path(GLYPH13_DEFAULTS) / "mode13h.pal"));
  ASSERT_EQ(run(drag + "key 26\nkey 25\nkey 112\n").status, 0);
  EXPECT_EQ(file_bytes("mode13h.pal").at(3 * 7), 45);
}

TEST_F(extended_mode, undo_and_redo_at_the_ends_of_the_history_do_nothing) {
  // Step by step: undo and redo find nothing, space flips, redo finds nothing, undo takes the flip
  // back, a second undo finds nothing, redo sets it again, a second redo finds nothing. One flip
  // is left for the save.
  ASSERT_EQ(run("key 26\nkey 25\nkey 32\nkey 25\nkey 26\nkey 26\nkey 25\nkey 25\nkey 115\n").status, 0);
  std::vector<uint8_t> expected = default_font();
  expected[0] ^= 1;
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), expected);
}

TEST_F(extended_mode, a_save_is_not_undone_and_a_change_after_undos_forgets_the_redo) {
  ASSERT_EQ(run("key 32\nkey 115\nkey 26\n").status, 0);  // the used-up script answers n
  std::vector<uint8_t> expected = default_font();
  expected[0] ^= 1;
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), expected) << "the saved file keeps the change that was undone in memory";
  write_file("fnt8x8.fnt", default_font());
  ASSERT_EQ(run("key 32\nkey 26\nkey 0 77\nkey 32\nkey 25\nkey 115\n").status, 0);
  // expected still holds the flip of bit 0 from the first half, so 1 | 2 takes that back and flips
  // bit 1 instead. Had the old redo survived, key 25 would have brought bit 0 back too.
  expected[0] ^= 1 | 2;  // only the pixel of the second change
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), expected);
}

// ---- Unsaved work ----

TEST_F(extended_mode, the_file_names_carry_a_mark_while_memory_differs_from_the_file) {
  ASSERT_EQ(run("dump start\nkey 32\ndump changed\nkey 115\nkey 0 77\ndump saved\nkey 43\nkey 0 77\n" +
                mouse(141, 150, 1) + "passes 1\n" + mouse(300, 190, 0) + "passes 1\nkey 0 77\ndump palette\nkey 26\n"
                "dump undone\n")
                .status,
            0);
  // The marks stand after "fnt8x8.fnt" and "mode13h.pal" in the status line, whose rows start at
  // (192, 176): at (272, 176) and (280, 184). (After the save "Saved fnt8x8.fnt" stands there
  // until the next key.)
  auto marked = [](const std::string& dump, int px, int py) {
    const std::vector<uint8_t> raw = file_bytes("out/" + dump + ".raw");
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        if (at(raw, px + c, py + r) != 0) return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(marked("start", 272, 176));
  EXPECT_FALSE(marked("start", 280, 184));
  EXPECT_TRUE(marked("changed", 272, 176));
  EXPECT_FALSE(marked("saved", 272, 176));
  EXPECT_TRUE(marked("palette", 280, 184));
  // The font was saved before the slider moved, so only the palette's mark may show: each file has
  // its own.
  EXPECT_FALSE(marked("palette", 272, 176));
  EXPECT_FALSE(marked("undone", 280, 184)) << "undone back to what the file holds";
}

TEST_F(extended_mode, escape_with_a_change_asks_and_y_saves) {
  // Key 27 is ESC and 121 is y. The last dump can be written only if the editor is still running
  // after the answer, so its absence shows that y left.
  const test::replay_result r = run("key 32\nkey 27\ndump question\nkey 121\ndump never\n");
  ASSERT_EQ(r.status, 0);
  std::vector<uint8_t> expected = default_font();
  expected[0] ^= 1;
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), expected);
  EXPECT_FALSE(fs::exists("out/never.raw")) << "y leaves";
  const std::vector<uint8_t> question = file_bytes("out/question.raw");
  EXPECT_EQ(at(question, 76, 84), 7);  // the question's frame
  EXPECT_EQ(at(question, 80, 100), 0);
}

TEST_F(extended_mode, escape_with_a_change_then_n_leaves_without_saving) {
  ASSERT_EQ(run("key 32\nkey 27\nkey 110\ndump never\n").status, 0);
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), default_font());
  EXPECT_FALSE(fs::exists("out/never.raw"));
}

TEST_F(extended_mode, escape_at_the_question_goes_back_to_editing_with_the_picture_as_it_was) {
  // At the question, 65 is ignored and ESC returns to the editor. The second space flips the next
  // cell, and the final 89, a capital Y, is accepted like the small one.
  ASSERT_EQ(run("key 32\nkey 0 77\ndump before\nkey 27\nkey 65\nkey 27\ndump back\nkey 32\nkey 27\nkey 89\n").status, 0);
  EXPECT_EQ(file_bytes("out/back.raw"), file_bytes("out/before.raw")) << "other keys are no answer";
  std::vector<uint8_t> expected = default_font();
  expected[0] ^= 3;  // both pixels
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), expected);
}

TEST_F(extended_mode, escape_without_unsaved_work_leaves_at_once) {
  // Three ways to have nothing unsaved: no change at all, a change undone, and a change saved. If
  // the question came up, ESC would not leave at once.
  for (const char* script : {"key 27\ndump never\n", "key 32\nkey 26\nkey 27\ndump never\n",
                             "key 32\nkey 115\nkey 27\ndump never\n"}) {
    ASSERT_EQ(run(script).status, 0);
    EXPECT_FALSE(fs::exists("out/never.raw")) << script;
  }
}

// Kept outside the observer so that it acts on its first call only; a second arming would make a
// later file operation fail too. The test sets it back before its run.
bool save_made_to_fail = false;
void fail_the_first_save(const replay_answer&) {
  if (save_made_to_fail) return;
  headless_fail_file_operation(0);  // the next file operation: the first of the save
  save_made_to_fail = true;
}

// The y answer must not leave when the save fails, as the change would be lost. The dump after it
// proves that the editor went on reading keys.
TEST_F(extended_mode, a_failed_save_at_the_question_keeps_the_editor_running) {
  save_made_to_fail = false;
  EXPECT_EQ(run_here("key 32\nkey 27\nkey 121\ndump still_editing\n", fail_the_first_save), 0);
  EXPECT_NE(headless_printed().find("Unable to open fnt8x8.fnt for write."), std::string::npos);
  EXPECT_TRUE(fs::exists("out/still_editing.raw"));
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), default_font()) << "the used-up script answered n";
}

// ---- Glyph transforms ----

TEST_F(extended_mode, each_transform_gives_the_expected_glyph_and_is_one_undo_step) {
  // The letter has no symmetry, so a flip or turn in the wrong direction gives a different glyph.
  // The corner has a single pixel that is easy to follow: a clockwise turn moves (row, column) to
  // (column, 7 - row), so (0, 1) lands on (1, 7).
  const glyph_picture letter = {"######..", "#.......", "####....", "#.......", "#......#", "#.......", "........", "#......."};
  const glyph_picture corner = {".#......", "........", "........", "........", "........", "........", "........", "........"};
  struct transform {
    const char* name;
    const char* keys;
    glyph_picture before, after;
  };
  const transform transforms[] = {
      {"flip left to right", "key 72\n", letter,
       {"..######", ".......#", "....####", ".......#", "#......#", ".......#", "........", ".......#"}},
      {"flip top to bottom", "key 86\n", letter,
       {"#.......", "........", "#.......", "#......#", "#.......", "####....", "#.......", "######.."}},
      {"turn a quarter clockwise", "key 82\n", letter,
       {"#.######", ".....#.#", ".....#.#", ".....#.#", ".......#", ".......#", "........", "...#...."}},
      {"turn the corner clockwise", "key 82\n", corner,
       {"........", ".......#", "........", "........", "........", "........", "........", "........"}},
      {"invert", "key 73\n", corner,
       {"#.######", "########", "########", "########", "########", "########", "########", "########"}},
      {"clear", "key 67\n", letter,
       {"........", "........", "........", "........", "........", "........", "........", "........"}},
      {"shift up, the top row wrapping to the bottom", "key 0 141\n", letter,
       {"#.......", "####....", "#.......", "#......#", "#.......", "........", "#.......", "######.."}},
      {"shift down", "key 0 145\n", letter,
       {"#.......", "######..", "#.......", "####....", "#.......", "#......#", "#.......", "........"}},
      {"shift left, the left column wrapping to the right", "key 0 115\n", letter,
       {"#####..#", ".......#", "###....#", ".......#", "......##", ".......#", "........", ".......#"}},
      {"shift right", "key 0 116\n", letter,
       {".######.", ".#......", ".####...", ".#......", "##......", ".#......", "........", ".#......"}},
      {"copy, then paste over another glyph: the copied glyph stays", "key 3\nkey 46\nkey 22\nkey 44\n", corner, corner},
  };
  for (const transform& t : transforms) {
    write_file("fnt8x8.fnt", default_font());
    put_glyph(0, glyph_of(t.before));
    put_glyph(2, glyph_of(t.before));
    // Glyph 0 gets the transform; glyph 2 gets it and then one undo.
    ASSERT_EQ(run(std::string(t.keys) + "key 46\nkey 46\n" + t.keys + "key 26\nkey 115\n").status, 0);
    EXPECT_EQ(saved_glyph(0), picture_of(glyph_of(t.after).data())) << t.name;
    EXPECT_EQ(saved_glyph(2), picture_of(glyph_of(t.before).data())) << t.name << ", undone";
  }
  // The table's copy and paste case ends back on the copied glyph, so it can't show what arrived.
  // Here the paste into glyph 1 is checked itself, and then once more with an undo against the
  // whole file.
  write_file("fnt8x8.fnt", default_font());
  put_glyph(0, glyph_of(corner));
  ASSERT_EQ(run("key 3\nkey 46\nkey 22\nkey 115\n").status, 0);
  EXPECT_EQ(saved_glyph(1), picture_of(glyph_of(corner).data())) << "paste";
  write_file("fnt8x8.fnt", default_font());
  put_glyph(0, glyph_of(corner));
  const std::vector<uint8_t> before_paste = file_bytes("fnt8x8.fnt");
  ASSERT_EQ(run("key 3\nkey 46\nkey 22\nkey 26\nkey 115\n").status, 0);
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), before_paste) << "a paste is one undo step";
}

TEST_F(extended_mode, four_quarter_turns_two_flips_each_way_and_two_inverts_give_the_glyph_back) {
  ASSERT_EQ(run("key 46\nkey 46\nkey 46\nkey 65\nkey 82\nkey 82\nkey 82\nkey 82\nkey 72\nkey 72\nkey 86\nkey 86\nkey 73\n"
                "key 73\nkey 115\n")
                .status,
            0);
  // Each group of keys cancels itself out. Comparing the whole file also shows that no
  // neighbouring glyph was touched.
  EXPECT_EQ(file_bytes("fnt8x8.fnt"), default_font());
}

// ---- Help ----

TEST_F(extended_mode, f1_shows_the_keys_until_the_next_key_and_the_picture_comes_back_byte_for_byte) {
  // The stroke and the cursor move come first, so the picture to be restored is not just the one
  // at start-up. Help is then left once by a plain key and once by an extended one, and each must
  // be used up without flipping a cell or moving the cursor.
  ASSERT_EQ(run(mouse(20, 20, 1) + "passes 3\n" + mouse(300, 190, 0) +
                "passes 2\nkey 0 77\ndump before\nkey 0 59\ndump help\nkey 32\ndump after\nkey 0 59\nkey 0 72\n"
                "dump after_extended_key\n")
                .status,
            0);
  const std::vector<uint8_t> before = file_bytes("out/before.raw"), help = file_bytes("out/help.raw");
  EXPECT_EQ(file_bytes("out/after.raw"), before) << "the key that ends the help has no other command";
  EXPECT_EQ(file_bytes("out/after_extended_key.raw"), before);
  EXPECT_NE(help, before);
  // Only the first 320 * 200 = 64000 bytes of a dump are pixels, so the counts stop there.
  EXPECT_EQ(std::count(help.begin(), help.begin() + 64000, 4), 0) << "the page covers the whole picture";
  EXPECT_GT(std::count(help.begin(), help.begin() + 64000, 7), 1000) << "lines of text";
}

// Every glyph of this font is a full block, so each character of the help, spaces too, is one
// block of colour 7. (Where the font's glyph is blank the built-in font draws it: glyph_sizes_test.)
TEST_F(extended_mode, the_help_is_drawn_with_the_font_being_edited) {
  // With every byte 0xFF a character fills 8 * 8 = 64 pixels, so the pixel count equals 64 times
  // the characters of page 0 only if none is left out, clipped or drawn over another.
  write_file("fnt8x8.fnt", std::vector<uint8_t>(font_file_size, 0xFF));
  ASSERT_EQ(run("key 0 59\ndump help\nkey 32\n").status, 0);
  const std::vector<uint8_t> help = file_bytes("out/help.raw");
  long characters = 0;
  for (const std::string& line : help_page_lines(extended_command_rows(), 0)) characters += static_cast<long>(line.size());
  EXPECT_EQ(std::count(help.begin(), help.begin() + 64000, 7), 64 * characters);
}

// The picture of a help page: its lines in the default font from (4, 4), 8 pixels a line.
std::vector<uint8_t> help_picture(const std::vector<std::string>& lines) {
  const std::vector<uint8_t> glyphs = file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt");
  std::vector<uint8_t> picture(64000, 0);
  for (size_t l = 0; l < lines.size(); ++l) {
    for (size_t i = 0; i < lines[l].size(); ++i) {
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          // The top left pixel of the second line's first character is at 320 * (4 + 8) + 4 =
          // 3844. The cast keeps codes above 127 from becoming negative indexes. Lines must fit
          // the screen, at most 39 characters and 24 lines, because nothing here clips them.
          if (glyphs[8 * static_cast<uint8_t>(lines[l][i]) + r] >> c & 1) picture[320 * (4 + 8 * l + r) + 4 + 8 * i + c] = 7;
        }
      }
    }
  }
  return picture;
}

std::vector<uint8_t> dumped_picture(const std::string& name) {
  const std::vector<uint8_t> raw = file_bytes("out/" + name + ".raw");
  // Cuts off what follows the pixels, so the result can be compared with help_picture. A dump that
  // is too short gives a shorter vector, which compares unequal.
  return {raw.begin(), raw.begin() + std::min<size_t>(raw.size(), 64000)};
}

TEST_F(extended_mode, pgdn_and_pgup_turn_the_help_pages_as_far_as_there_are_and_any_other_key_goes_back) {
  const std::span<const command_row> rows = extended_command_rows();
  const int pages = help_page_count(rows);
  // With a single page the paging keys would have nothing to turn and the test would show nothing.
  ASSERT_GT(pages, 1);
  std::string script = "passes 2\nkey 0 77\ndump before\nkey 0 59\n";
  // Each page is dumped before PgDn, so the last PgDn is one too many and must stay on the last
  // page. With 2 pages: page0, PgDn, page1, PgDn, past_the_last. The PgUp loop also presses once
  // more than needed.
  for (int page = 0; page < pages; ++page) script += "dump page" + std::to_string(page) + "\nkey 0 81\n";
  script += "dump past_the_last\n";
  for (int page = 0; page < pages; ++page) script += "key 0 73\n";
  script += "dump before_the_first\nkey 32\ndump after\n";
  ASSERT_EQ(run(script).status, 0);
  for (int page = 0; page < pages; ++page) {
    EXPECT_EQ(dumped_picture("page" + std::to_string(page)), help_picture(help_page_lines(rows, page))) << page;
  }
  EXPECT_EQ(dumped_picture("past_the_last"), help_picture(help_page_lines(rows, pages - 1)));
  EXPECT_EQ(dumped_picture("before_the_first"), help_picture(help_page_lines(rows, 0)));
  EXPECT_EQ(file_bytes("out/after.raw"), file_bytes("out/before.raw")) << "space ended the help and flipped nothing";
}

// ---- Memory and the way in and out ----

long allocations_at_first_poll = -1;
// Called as the runner answers the program; only the first call stores the count, when start-up
// has finished. The value -1 means not yet noted, and the test restores it in case an earlier run
// left a number.
void note_allocations(const replay_answer&) {
  if (allocations_at_first_poll < 0) allocations_at_first_poll = headless_allocations();
}

TEST_F(extended_mode, takes_every_block_at_start_up_and_gives_every_one_back) {
  allocations_at_first_poll = -1;
  std::string script = "key 0 59\nkey 32\n";
  // Each round flips, mirrors, undoes, redoes and shifts, so the history and the glyph code are
  // used many times over.
  for (int i = 0; i < 50; ++i) script += "key 32\nkey 72\nkey 26\nkey 25\nkey 0 141\n";
  script += mouse(20, 20, 1) + "passes 3\n" + mouse(100, 20, 1) + "passes 3\n" + mouse(300, 190, 0) +
            "passes 1\nkey 27\nkey 27\n";
  EXPECT_EQ(run_here(script, note_allocations), 0);
  // An equal count at the end means that nothing was allocated while editing, not even for the
  // history, the help or a stroke. The next two checks show that each block was given back once
  // and no unknown one was released.
  EXPECT_EQ(headless_allocations(), allocations_at_first_poll);
  EXPECT_EQ(headless_releases(), headless_allocations());
  EXPECT_EQ(headless_unknown_releases(), 0);
}

TEST_F(extended_mode, a_failed_allocation_of_its_own_blocks_ends_before_the_graphics_mode_with_status_1) {
  struct failure {
    long allocation;  // 0 the table, 1-256 the glyphs, 257 and 258 the cursor buffers, then the mode's own
    int status;
    const char* message;
  };
  // Block 258 is included as the contrast: without a cursor buffer the mode still starts and ends
  // with status 0. Losing 259 or 260 must stop it before the graphics mode, print just its own
  // message and release the blocks already taken.
  for (failure f : {failure{258, 0, ""}, {259, 1, "error allocating the picture copy\n"},
                    {260, 1, "error allocating the undo history\n"}}) {
    headless_reset();
    headless_fail_allocation(f.allocation);
    EXPECT_EQ(extended_main(), f.status) << f.allocation;  // the empty key queue gives ESC
    EXPECT_EQ(headless_mode_entries(), f.status == 0 ? 1 : 0) << f.allocation;
    EXPECT_EQ(headless_printed(), f.message);
    EXPECT_EQ(headless_releases(), headless_allocations()) << f.allocation;
  }
}

TEST_F(extended_mode, the_replay_runner_takes_the_mode_before_the_script) {
  EXPECT_EQ(run("").status, 0);
  // Here --extended stands without a script argument, which must be refused with status 2. The
  // output goes to /dev/null to keep it out of the test log, and WEXITSTATUS takes the exit status
  // out of the value that std::system returns.
  const std::string command = std::string(GLYPH13_REPLAY) + " --extended > /dev/null 2>&1";
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2);
}

}  // namespace
