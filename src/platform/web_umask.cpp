// SPDX-License-Identifier: MIT
// Linked into every program of the web build. Emscripten's C library starts with a file creation
// mask that takes every permission away, so a new file (a saved font where there was none, the
// converter's output) would be created unreadable; the programs start with 022, as from a shell.
#include <sys/stat.h>

namespace {

[[maybe_unused]] const mode_t mask_at_start = umask(022);

}  // namespace
