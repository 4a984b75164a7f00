// SPDX-License-Identifier: MIT
// A libFuzzer target: every input goes to one check, GLYPH13_FUZZ_CHECK from the header
// GLYPH13_FUZZ_CHECKS, in a scratch folder of the target's own; a problem it finds is a finding.
// The build makes one program of this file for each reader family (see CMakeLists.txt here).
#include "fuzz_support.h"
#include GLYPH13_FUZZ_CHECKS

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::enter_scratch_folder(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::require_no_problem(GLYPH13_FUZZ_CHECK(data, size));
  return 0;
}
