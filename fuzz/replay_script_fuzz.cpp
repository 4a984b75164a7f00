// Fuzz target: any text as a replay script. It is read; a short one is run through the whole editor
// with the soak's checks on the run (see reader_checks.h).
#include "fuzz_support.h"
#include "reader_checks.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_support::enter_scratch_folder(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::require_no_problem(reader_checks::check_replay_script(data, size, "dumps"));
  return 0;
}
