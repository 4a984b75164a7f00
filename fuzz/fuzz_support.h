// SPDX-License-Identifier: MIT
// What every fuzz target does besides its check: work in a scratch folder of its own, and turn a
// problem its check found into a finding.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fuzz_support {

namespace fs = std::filesystem;

// A libFuzzer argument as it reads from another folder: inputs, corpus folders and the paths of
// -artifact_prefix, -exact_artifact_path and -dict made absolute.
inline std::string absolute_argument(const std::string& argument) {
  if (argument.empty()) return argument;
  if (argument[0] != '-') return fs::absolute(argument).string();
  for (const char* flag : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="}) {
    const std::string f = flag;
    if (argument.rfind(f, 0) == 0 && argument.size() > f.size()) return f + fs::absolute(argument.substr(f.size())).string();
  }
  return argument;
}

// Called from LLVMFuzzerInitialize, before libFuzzer reads its arguments: a fresh folder under
// the system's temporary folder becomes the current one, for the files the checks write, and goes at exit.
// The arguments are made absolute first, and findings go to the folder the fuzzer was started in
// unless -artifact_prefix says otherwise.
inline void enter_scratch_folder(int* argc, char*** argv) {
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  bool artifact_prefix = false;
  for (int i = 0; i < *argc; ++i) {
    arguments.push_back(i == 0 ? (*argv)[0] : absolute_argument((*argv)[i]));
    artifact_prefix = artifact_prefix || arguments.back().rfind("-artifact_prefix=", 0) == 0;
  }
  if (!artifact_prefix) arguments.push_back("-artifact_prefix=" + (fs::current_path() / "").string());
  for (std::string& a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();
  static fs::path folder;
  std::string name = (fs::temp_directory_path() / "glyph13-fuzz-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) std::abort();
  folder = name;
  fs::current_path(folder);
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  });
}

// A problem is a finding: libFuzzer saves the input when the process aborts.
inline void require_no_problem(const std::string& problem) {
  if (problem.empty()) return;
  std::fprintf(stderr, "finding: %s\n", problem.c_str());
  std::abort();
}

}  // namespace fuzz_support
