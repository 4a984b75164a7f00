// SPDX-License-Identifier: MIT
// The editor's readers on every input a fuzz target found a problem with and on their seed
// corpus, through the very checks the fuzz targets make (fuzz/reader_checks.h).
#include "../fuzz/reader_checks.h"
#include "../fuzz/regression_inputs.h"
#include "../fuzz/save_checks.h"
#include "test_support.h"

namespace {

using reader_check = std::string (*)(const uint8_t* data, size_t size);

void check_every_input(const std::string& target, reader_check check) {
  const std::vector<std::filesystem::path> files = regression_inputs::inputs_of(target);
  ASSERT_FALSE(files.empty()) << "no inputs for " << target;
  for (const std::filesystem::path& file : files) {
    const std::vector<uint8_t> input = test::file_bytes(file);
    EXPECT_EQ(check(input.data(), input.size()), "") << file;
  }
}

class fuzz_regressions : public test::fresh_machine {};

TEST_F(fuzz_regressions, font_file_inputs) { check_every_input("font_file_fuzz", reader_checks::check_font_file); }

TEST_F(fuzz_regressions, palette_file_inputs) {
  check_every_input("palette_file_fuzz", reader_checks::check_palette_file);
}

TEST_F(fuzz_regressions, save_by_name_inputs) { check_every_input("save_by_name_fuzz", save_checks::check_save_by_name); }

TEST_F(fuzz_regressions, replay_script_inputs) {
  check_every_input("replay_script_fuzz", reader_checks::check_replay_script);
}

// A folder where the font file should be: the check cannot put the default font there, and the
// editor's start-up fails.
TEST_F(fuzz_regressions, the_replay_script_check_reports_an_editor_that_ended_with_a_failing_status) {
  std::filesystem::remove("fnt8x8.fnt");
  std::filesystem::create_directory("fnt8x8.fnt");
  const std::string script = "key 32\n";
  EXPECT_EQ(reader_checks::check_replay_script(reinterpret_cast<const uint8_t*>(script.data()), script.size()),
            "at keyboard poll 0: the editor ended with status 1");
}

}  // namespace
