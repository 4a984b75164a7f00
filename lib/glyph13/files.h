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

// A replace that goes ahead only while its target is as it was seen (another program's write is not
// overwritten unasked): the target is checked again just before the rename, and the target as the
// save left it is noted from the save's own file, so that a write just after the rename is never
// taken for the save's own. A watch is taken by the next file_open_replace and filled by its commit.
struct replace_watch {
  file_fingerprint seen;     // the target as the user last agreed to replace it
  bool changed = false;      // the target differed from seen just before the rename: nothing replaced
  bool in_place = false;     // the new file took the target's place
  file_fingerprint written;  // when in place: the new file, from its own descriptor
};
void watch_next_replace(replace_watch* watch);  // null: the next replace is not watched

bool file_name_taken(const char* name);  // something of the name is there: a file, a folder, a link

// Removes the temporary files beside name that no live save holds: those a killed save left.
void remove_stale_temporaries_beside(const char* name);

void set_unnamed_temporaries(bool allowed);  // false: always a named temporary file, as where O_TMPFILE is refused

using file_fault_check = bool (*)();  // asked before every file operation: true makes it fail
void set_file_fault_check(file_fault_check check);  // null (the default): no operation fails
// The steps of a commit where another program may act: tests put its writes there through the hook.
enum class replace_step { before_rename, after_rename };
using replace_step_hook = void (*)(replace_step step, const char* target);
void set_replace_step_hook(replace_step_hook hook);  // null (the default): nothing happens at the steps

}  // namespace glyph13
