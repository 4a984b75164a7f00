// SPDX-License-Identifier: MIT
// glyph13-convert's readers on every input a fuzz target found a problem with and on their seed
// corpus, through the very checks the fuzz targets make (fuzz/convert_checks.h).
#include "../../fuzz/convert_checks.h"
#include "../../fuzz/regression_inputs.h"
#include "convert_support.h"

namespace {

class convert_fuzz_regressions : public convert_test::in_folder {};

TEST_F(convert_fuzz_regressions, every_reader_family_takes_its_inputs) {
  for (const convert_checks::family& f : convert_checks::families) {
    const std::string target = convert_checks::target_of(f.name);
    const std::vector<std::filesystem::path> files = regression_inputs::inputs_of(target);
    EXPECT_FALSE(files.empty()) << "no inputs for " << target;
    for (const std::filesystem::path& file : files) {
      const convert_test::bytes input = convert_test::file_bytes(file);
      EXPECT_EQ(f.check(input.data(), input.size()), "") << file;
    }
  }
}

}  // namespace
