// Fuzz target: any bytes as the font file, read with read_font and load, then saved and loaded back
// (see reader_checks.h).
#include "fuzz_support.h"
#include "reader_checks.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::enter_scratch_folder(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::require_no_problem(reader_checks::check_font_file(data, size));
  return 0;
}
