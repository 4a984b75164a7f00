// SPDX-License-Identifier: MIT
// A whole file as bytes: the one reader the tests, the converter's tests and the fuzz checks share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace test_files {

// The file's bytes; none when it cannot be read.
inline std::vector<uint8_t> file_bytes(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test_files
