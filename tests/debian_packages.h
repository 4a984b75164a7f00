// SPDX-License-Identifier: MIT
// The Debian packages whose fonts and programs the tests compare with, told installed or not, so
// that a test without them skips and says which: shared by the editor's and the converter's tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace test_packages {

// A Debian package whose fonts or programs some tests compare with (a Build-Depends <!nocheck> of
// the package build), told installed by a file of its own or a program of its own on the PATH.
struct test_package {
  const char* name;
  const char* file_or_program;
};
inline constexpr test_package console_setup_linux{"console-setup-linux", "/usr/share/consolefonts/Lat15-VGA8.psf.gz"};
inline constexpr test_package console_data{"console-data", "/usr/share/consolefonts/koi8r-8x8.psf.gz"};
inline constexpr test_package bdf2psf_tool{"bdf2psf", "bdf2psf"};
inline constexpr test_package otf2bdf_tool{"otf2bdf", "otf2bdf"};
inline constexpr test_package pcf2bdf_tool{"pcf2bdf", "pcf2bdf"};
inline constexpr test_package xfonts_utils{"xfonts-utils", "bdftopcf"};
inline constexpr test_package fonts_dejavu_core{"fonts-dejavu-core", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};
inline constexpr test_package fonts_terminus{"fonts-terminus", "/usr/share/fonts/truetype/terminus/TerminusTTF-4.46.0.ttf"};
inline constexpr test_package xfonts_base{"xfonts-base", "/usr/share/fonts/X11/misc/6x13.pcf.gz"};
inline constexpr test_package xfonts_kapl{"xfonts-kapl", "/usr/share/fonts/truetype/xfonts-kapl/KAPL.TTF"};
inline constexpr test_package terminus_otb{"fonts-terminus-otb", "/usr/share/fonts/opentype/terminus/terminus-normal.otb"};
// (Its program convert, as the tests call it; the PATH may hold other programs of that name.)
inline constexpr test_package imagemagick{"imagemagick", "/usr/bin/convert"};

// Whether the package's file is a readable file, or its program a program on the PATH.
inline bool installed(const test_package& package) {
  const std::string what = package.file_or_program;
  const bool program = what.find('/') == std::string::npos;
  std::vector<std::string> candidates = {what};
  if (program) {
    candidates.clear();
    std::istringstream path(getenv("PATH") != nullptr ? getenv("PATH") : "");
    for (std::string folder; std::getline(path, folder, ':');) candidates.push_back(folder + "/" + what);
  }
  for (const std::string& candidate : candidates) {
    struct stat info;
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), program ? X_OK : R_OK) == 0)
      return true;
  }
  return false;
}

// "needs the Debian packages A, B, which are not installed", or "" when all of them are installed.
inline std::string missing(std::initializer_list<test_package> packages) {
  std::string names;
  for (const test_package& package : packages) {
    if (!installed(package)) names += std::string(names.empty() ? "" : ", ") + package.name;
  }
  return names.empty() ? "" : "needs the Debian packages " + names + ", which are not installed";
}

}  // namespace test_packages

// Skips the test with a message when a package it compares with is not installed.
#define SKIP_UNLESS_INSTALLED(...)                                                                         \
  if (const std::string missing_packages = test_packages::missing({__VA_ARGS__}); !missing_packages.empty()) \
  GTEST_SKIP() << missing_packages
