// Fuzz target: glyph13-convert's BDF reader under several options, and a BDF round trip (see
// convert_checks.h).
#include "convert_checks.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::enter_scratch_folder(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::require_no_problem(convert_checks::check_bdf(data, size));
  return 0;
}
