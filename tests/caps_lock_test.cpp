// SPDX-License-Identifier: MIT
// Caps Lock never changes a command of the extended mode: a command comes from the key and Shift,
// not from the case of the letter typed. With the lock on (the replay's `shift 64`) the s key,
// which then types S, still saves, and the i key inserts where its I would invert; Shift+I, which
// types i under the lock, inverts. Only the lookup of commands undoes the lock: the keyboard still
// gives the letters as typed, for text typed in the mode.
#include "extended.h"
#include "platform/keyboard.h"
#include "replay_script.h"
#include "test_support.h"

using test::file_bytes;
namespace fs = std::filesystem;

namespace {

using bytes = std::vector<uint8_t>;

class caps_lock : public test::fresh_machine {
 protected:
  // The script on the classic files, or on a new font of size_text in new.psf.
  static int run(const std::string& script, const char* size_text = nullptr) {
    std::string error;
    EXPECT_TRUE(read_replay_script(script, error)) << error;
    fs::create_directory("out");
    new_font_size size{};
    if (size_text == nullptr) return run_replay_script("out", nullptr, replay_extended);
    EXPECT_TRUE(read_new_font_size(size_text, size)) << size_text;
    return run_replay_script("out", nullptr, replay_extended, "new.psf", nullptr, &size);
  }
};

// What a script does to glyph 0 and 1 of the default font: each as 8 bytes.
struct classic_case {
  const char* what;
  const char* script;
  void (*change)(bytes& font);  // what the saved file holds against the default font
};

void flip_first_pixel(bytes& font) { font[0] ^= 1; }
void insert_at_0(bytes& font) {
  font.insert(font.begin(), glyph_rows, 0);
  font.resize(font_file_size);
}
void invert_glyph_0(bytes& font) {
  for (int r = 0; r < glyph_rows; ++r) font[static_cast<size_t>(r)] ^= 0xFF;
}

const classic_case classic_cases[] = {
    {"the s key under Caps Lock (S) saves", "key 32\nshift 64\nkey 83\n", flip_first_pixel},
    {"the i key under Caps Lock (I) inserts", "shift 64\nkey 73\nkey 83\n", insert_at_0},
    {"Shift+I under Caps Lock (i) inverts", "shift 66\nkey 105\nshift 64\nkey 83\n", invert_glyph_0},
    {"Shift+I without the lock (I) inverts", "shift 2\nkey 73\nshift 0\nkey 115\n", invert_glyph_0},
};

TEST_F(caps_lock, takes_the_command_from_the_key_and_shift_not_the_letters_case) {
  const bytes original = file_bytes(fs::path(GLYPH13_DEFAULTS) / "fnt8x8.fnt");
  for (const classic_case& c : classic_cases) {
    SCOPED_TRACE(c.what);
    test::write_file("fnt8x8.fnt", original);
    ASSERT_EQ(run(c.script), 0);
    bytes expected = original;
    c.change(expected);
    EXPECT_EQ(file_bytes("fnt8x8.fnt"), expected);
  }
}

// The same in a font of its own size: a new 16x32 font of 512 glyphs, saved by the s key under
// the lock; I under the lock inserted a blank glyph before the flipped one.
TEST_F(caps_lock, leaves_s_saving_and_i_inserting_in_a_16x32_font) {
  for (const bool insert : {false, true}) {
    SCOPED_TRACE(insert ? "with I" : "without I");
    fs::remove("new.psf");
    ASSERT_EQ(run(std::string("key 32\nshift 64\n") + (insert ? "key 73\n" : "") + "key 83\n", "16x32x512"), 0);
    const bytes saved = file_bytes("new.psf");
    ASSERT_FALSE(saved.empty()) << "S under Caps Lock did not save";
    const size_t header = saved[0] | saved[1] << 8 | saved[2] << 16 | static_cast<size_t>(saved[3]) << 24;
    const size_t header_size = saved[8] | saved[9] << 8, glyph_bytes = 2 * 32;
    ASSERT_EQ(header, 0x864ab572u);
    EXPECT_EQ(saved.at(header_size), insert ? 0 : 0x80) << "glyph 0, row 0";
    EXPECT_EQ(saved.at(header_size + glyph_bytes), insert ? 0x80 : 0) << "glyph 1, row 0";
  }
}

TEST_F(caps_lock, leaves_the_letters_as_typed_for_text_and_the_page_keeps_the_keys_it_runs) {
  keyboard_attach();
  keyboard_set_shift_state(caps_lock_on);
  ASSERT_TRUE(keyboard_type("S"));
  EXPECT_EQ(next_key_code(), 'S') << "the keyboard gives the letter as typed";
  EXPECT_TRUE(extended_mode_has_command(keystroke{'S'})) << "S under the lock is the s key: save";
  keyboard_set_shift_state(0);
  EXPECT_FALSE(extended_mode_has_command(keystroke{'S'}));
  EXPECT_TRUE(extended_mode_has_command(keystroke{'I'}));
}

}  // namespace
