// Fuzz target: glyph13-convert's text grid and yaff readers under several options, with round trips
// (see convert_checks.h).
#include "convert_checks.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::enter_scratch_folder(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::require_no_problem(convert_checks::check_text_grids(data, size));
  return 0;
}
