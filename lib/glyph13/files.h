// SPDX-License-Identifier: MIT
// The file layer: file streams over the C library and POSIX, with the safe replace that never
// destroys the old file. It stands alone, without the emulated machine, so that tools link it by
// itself; tests can make its operations fail one by one through the fault check.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glyph13 {

struct file_stream;  // an open file, for reading or for replacing a file

file_stream* file_open_read(const char* name);  // null when it cannot be opened as a regular file
size_t file_read(void* data, size_t size, size_t count, file_stream* file);  // whole items read;
                                                 // the bytes of a last partial item are stored too
void file_close(file_stream* file);              // closes a file opened for reading

// Replacing a file never destroys the old one: the bytes go to a temporary file in the same folder,
// which file_commit flushes, syncs and renames over the target (through a symlink, to its target,
// keeping the target's owner, group and permissions). Until then, and after any failure, the old
// file stays as it was. No temporary file outlives its save: it has no name until it is complete
// where the file system allows that, and SIGINT, SIGTERM or SIGHUP remove a named one; a stale
// one that a dead program left is removed by the next save in its folder.
file_stream* file_open_replace(const char* name);  // null when the target is a folder, device or FIFO, this user
                                                   // may not write it, or the temporary file cannot be created
size_t file_write(const void* data, size_t size, size_t count, file_stream* file);  // whole items written
bool file_commit(file_stream* file);  // true when the new contents are in place; closes the stream

// A file as it is on disk, to tell whether another program changed it: its size, the time of its
// last change and a checksum of its contents. Reading it is no file operation of the fault check.
struct file_fingerprint {
  bool exists = false;  // a regular file of the name
  long long size = 0;
  long long changed_ns = 0;
  uint64_t checksum = 0;
  bool operator==(const file_fingerprint&) const = default;
};
file_fingerprint file_fingerprint_of(const char* name);  // the file now; through a symlink, its target

void set_unnamed_temporaries(bool allowed);  // false: always a named temporary file, as where O_TMPFILE is refused

using file_fault_check = bool (*)();  // asked before every file operation: true makes it fail
void set_file_fault_check(file_fault_check check);  // null (the default): no operation fails

}  // namespace glyph13
