// SPDX-License-Identifier: MIT
// The command line of glyph13: no arguments is the classic editor, --extended the extended mode;
// --help and --version print and succeed; anything else is a one-line error with status 2.
#include "test_support.h"

namespace {

using run_result = test::replay_result;

// Runs glyph13 with the arguments, with no display to open.
run_result run_editor_program(const std::string& arguments) {
  return test::run_command("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(GLYPH13_EDITOR) + " " + arguments);
}

TEST(command_line, help_names_both_modes_and_succeeds) {
  const run_result r = run_editor_program("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output.rfind("usage: glyph13 [--extended [FONT [PALETTE]]]\n", 0), 0u) << r.output;
  EXPECT_NE(r.output.find("--extended"), std::string::npos);
}

TEST(command_line, version_prints_the_version_of_the_build) {
  const run_result r = run_editor_program("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, "glyph13 " GLYPH13_VERSION "\n");
}

TEST(command_line, any_other_argument_is_one_line_on_standard_error_and_status_2) {
  for (const char* arguments : {"--bogus", "-x", "fnt8x8.fnt", "--help --version", "--version x", "--extended a b c",
                                "''"}) {
    const run_result r = run_editor_program(arguments);
    EXPECT_EQ(r.status, 2) << arguments;
    EXPECT_EQ(r.output.rfind("glyph13: ", 0), 0u) << arguments << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << arguments << ": " << r.output;
  }
}

}  // namespace
