// SPDX-License-Identifier: MIT
// The inputs the regression tests give a fuzz target's check: every file that once made the
// target fail (tests/regressions/TARGET/) and its seed corpus (fuzz/corpus/TARGET/).
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace regression_inputs {

namespace fs = std::filesystem;

// The source tree, as the build names it (the header's own __FILE__ may be made relative by a
// packager's -ffile-prefix-map).
inline const fs::path source_folder = GLYPH13_SOURCE_DIR;

inline std::vector<fs::path> inputs_of(const std::string& target) {
  std::vector<fs::path> files;
  for (const fs::path& folder : {source_folder / "tests" / "regressions" / target, source_folder / "fuzz" / "corpus" / target}) {
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace regression_inputs
