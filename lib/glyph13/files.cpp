// SPDX-License-Identifier: MIT
// File streams over the C library and POSIX. Replacing a file writes a temporary file beside the
// target and renames it into place only when every byte is on disk, so a failed save never
// destroys the file that was there. Where the file system allows it the temporary file has no
// name until it is complete (O_TMPFILE), so a save cut short, even by SIGKILL, leaves nothing
// behind; elsewhere it is a hidden .glyph13-XXXXXX file, removed when SIGINT, SIGTERM or SIGHUP
// end the program during the save. Each temporary file is locked while its save lives, so that a
// later save can tell a stale one (its program died) and remove it. Every operation up to the
// rename first asks the fault check whether it is to fail, so that tests can make each one fail
// in turn and see the old file stay.
#include <dirent.h>
#include <fcntl.h>
#include <libgen.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "files.h"

namespace glyph13 {

namespace {

constexpr uint64_t fnv_start = 1469598103934665603ull;  // FNV-1a, the checksum of a fingerprint

uint64_t add_to_checksum(uint64_t sum, const unsigned char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) sum = (sum ^ bytes[i]) * 1099511628211ull;
  return sum;
}

}  // namespace

struct file_stream {
  FILE* file = nullptr;
  bool failed = false;       // a read or a write failed
  int lock = -1;             // replacing: a second descriptor of the temporary file, locked until the end
  bool unnamed = false;      // replacing: the temporary file has no name until it is complete
  std::string temporary;     // replacing a file, named: the file being written
  std::string target;        // replacing: the file it will become
  replace_watch* watch = nullptr;       // replacing: the check before the rename, and what was written
  long long written_size = 0;           // replacing: the bytes written so far, and their checksum
  uint64_t written_checksum = fnv_start;
};

namespace {

constexpr char temporary_prefix[] = ".glyph13-";
constexpr size_t temporary_name_length = sizeof temporary_prefix - 1 + 6;  // the prefix and six characters

bool unnamed_allowed = true;

std::string folder_of(const std::string& name) {
  std::string copy = name;
  return dirname(copy.data());
}

// Follows symlinks so that a save replaces the file a link points to, not the link itself.
std::string resolve_links(std::string name) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(name.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return name;
    char link[PATH_MAX];
    const ssize_t length = readlink(name.c_str(), link, sizeof link - 1);
    if (length < 0) return name;
    link[length] = '\0';
    name = link[0] == '/' ? std::string(link) : folder_of(name) + "/" + link;
  }
  return name;
}

// ---- Signals during a save ----
// While a named temporary file exists, SIGINT, SIGTERM and SIGHUP that would end the program
// remove it first. A signal the program handles itself (the window turns SIGINT into a request to
// quit) goes to its handler, and the save goes on to its end.

constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction earlier_actions[3];
int replaces_open = 0;
char named_temporary[PATH_MAX];
volatile sig_atomic_t temporary_named = 0;

void on_ending_signal(int signal_number, siginfo_t* info, void* context) {
  for (size_t i = 0; i < 3; ++i) {
    const struct sigaction& earlier = earlier_actions[i];
    if (ending_signals[i] != signal_number || earlier.sa_handler == SIG_IGN) continue;
    if (earlier.sa_handler == SIG_DFL) {
      if (temporary_named) unlink(named_temporary);
      sigaction(signal_number, &earlier, nullptr);
      raise(signal_number);  // delivered as the program would have had it, once this handler returns
    } else if (earlier.sa_flags & SA_SIGINFO) {
      earlier.sa_sigaction(signal_number, info, context);
    } else {
      earlier.sa_handler(signal_number);
    }
  }
}

void guard_against_signals() {
  if (replaces_open++ > 0) return;
  struct sigaction action = {};
  action.sa_sigaction = on_ending_signal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < 3; ++i) sigaction(ending_signals[i], &action, &earlier_actions[i]);
}

void stop_guarding() {
  if (--replaces_open > 0) return;
  for (size_t i = 0; i < 3; ++i) sigaction(ending_signals[i], &earlier_actions[i], nullptr);
}

// The named temporary file the signal handler removes; empty: none.
void name_temporary(const std::string& name) {
  temporary_named = 0;
  if (name.empty() || name.size() >= sizeof named_temporary) return;
  std::memcpy(named_temporary, name.c_str(), name.size() + 1);
  temporary_named = 1;
}

// ---- Temporary files ----

bool is_temporary_name(const char* name) {
  return std::strncmp(name, temporary_prefix, sizeof temporary_prefix - 1) == 0 &&
         std::strlen(name) == temporary_name_length;
}

// Removes a temporary file of this user that no save holds: one left by a program that died
// (a crash, a power cut, a SIGKILL). Its room on the disk then serves the new save.
void remove_if_stale(const std::string& name) {
  struct stat seen;
  if (lstat(name.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_uid != geteuid()) return;
  const int descriptor = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat opened;
  if (flock(descriptor, LOCK_EX | LOCK_NB) == 0 && fstat(descriptor, &opened) == 0 && opened.st_ino == seen.st_ino &&
      opened.st_dev == seen.st_dev) {
    unlink(name.c_str());
  }
  close(descriptor);
}

void remove_stale_temporaries(const std::string& folder) {
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    if (is_temporary_name(entry->d_name)) remove_if_stale(folder + "/" + entry->d_name);
  }
  closedir(listing);
}

// A temporary file's name that no file in the folder has yet, likely: six characters from the
// process, the clock and a count.
std::string fresh_temporary_name(const std::string& folder) {
  static unsigned long count = 0;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long mix = (static_cast<unsigned long long>(getpid()) << 40) ^ (now.tv_nsec * 2654435761ull) ^
                           (now.tv_sec << 20) ^ (++count * 0x9E3779B97F4A7C15ull);
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = folder + "/" + temporary_prefix;
  for (int i = 0; i < 6; ++i, mix /= 62) name += letters[mix % 62];
  return name;
}

// An unnamed file in the folder, where the file system and /proc allow one to be linked later.
int open_unnamed(const std::string& folder) {
  if (!unnamed_allowed || access("/proc/self/fd", X_OK) != 0) return -1;
  return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// The owner, group and permissions of the file that is replaced, or for a new file this user's
// and 0666 less the umask. The owner stays where the system allows it (as root, or a group of
// this user's), and is set first, as a change of owner clears the set-id bits.
void take_over_owner_and_mode(int descriptor, const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0) {
    if (fchown(descriptor, info.st_uid, info.st_gid) != 0) {
      [[maybe_unused]] const int ignored = fchown(descriptor, static_cast<uid_t>(-1), info.st_gid);
    }
    fchmod(descriptor, info.st_mode & 07777);
    return;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
}

// Opens the temporary file of a replace, unnamed or named, locked, owned and permitted like the target.
bool open_temporary(file_stream& stream) {
  const std::string folder = folder_of(stream.target);
  remove_stale_temporaries(folder);
  int descriptor = open_unnamed(folder);
  stream.unnamed = descriptor >= 0;
  if (!stream.unnamed) {
    std::string pattern = folder + "/" + temporary_prefix + "XXXXXX";
    descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) return false;
    stream.temporary = pattern;
    name_temporary(pattern);
  }
  stream.lock = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  stream.file = stream.lock >= 0 ? fdopen(descriptor, "wb") : nullptr;
  if (stream.file == nullptr) {
    close(descriptor);
    return false;
  }
  flock(stream.lock, LOCK_EX);
  take_over_owner_and_mode(descriptor, stream.target);
  return true;
}

// Gives the complete unnamed file a temporary name; a name already taken (a stale file from
// another system, say) is passed over.
bool link_unnamed(file_stream& file) {
  char descriptor_path[64];
  std::snprintf(descriptor_path, sizeof descriptor_path, "/proc/self/fd/%d", file.lock);
  for (int tries = 0; tries < 100; ++tries) {
    const std::string name = fresh_temporary_name(folder_of(file.target));
    name_temporary(name);
    if (linkat(AT_FDCWD, descriptor_path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      file.temporary = name;
      return true;
    }
    name_temporary("");
    if (errno != EEXIST) return false;
  }
  return false;
}

// The complete temporary file takes the target's place.
bool put_in_place(file_stream& file) {
  if (file.unnamed && !link_unnamed(file)) return false;
  return std::rename(file.temporary.c_str(), file.target.c_str()) == 0;
}

// Makes the rename itself durable by syncing the folder that holds the name. A folder that
// cannot be opened, or whose file system has no such sync, leaves that to the system; a sync that
// fails means the rename may not be stored, and in the browser's storage it is not: the storage
// keeps the old file then, so the save has failed.
bool sync_folder(const std::string& name) {
  const int folder = open(folder_of(name).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder < 0) return true;
  const bool synced = fsync(folder) == 0 || errno == EINVAL || errno == ENOTSUP;
  close(folder);
  return synced;
}

file_fault_check fault_check = nullptr;
replace_step_hook step_hook = nullptr;
replace_watch* next_watch = nullptr;

void at_step(replace_step step, const file_stream& file) {
  if (step_hook != nullptr) step_hook(step, file.target.c_str());
}

// Whether a watched replace may rename over its target: the target is still as the user saw it.
bool target_as_seen(file_stream& file) {
  if (file.watch == nullptr) return true;
  file.watch->changed = !(file_fingerprint_of(file.target.c_str()) == file.watch->seen);
  return !file.watch->changed;
}

// The new file as it now stands at the target, when the target's name holds this very file: also
// after a rename that reported a failure but was made (as the page's storage can). Its size and
// checksum are those of the bytes the save wrote; the name's time is taken only while the name
// holds exactly those bytes, so another program's write after the rename never passes for ours.
void note_written(file_stream& file) {
  struct stat own, named;
  if (file.watch == nullptr || fstat(file.lock, &own) != 0 || stat(file.target.c_str(), &named) != 0) return;
  if (named.st_ino != own.st_ino || named.st_dev != own.st_dev) return;
  const file_fingerprint ours = {true, file.written_size, own.st_mtim.tv_sec * 1000000000ll + own.st_mtim.tv_nsec,
                                 file.written_checksum};
  const file_fingerprint now = file_fingerprint_of(file.target.c_str());
  file.watch->in_place = true;
  file.watch->written = now.size == ours.size && now.checksum == ours.checksum ? now : ours;
}

// Whether this operation is to fail, as a disk or a full folder would; only tests ever say yes.
bool fails() { return fault_check != nullptr && fault_check(); }

// Whether an existing target is one this user may not replace: a folder, a device or a FIFO, or a
// file this user cannot open for writing (write-protected, or unreadable and unwritable), which a
// save refuses as writing it in place would. Root may write any file, as before.
bool refused_target(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) != 0) return false;  // a new file
  return !S_ISREG(info.st_mode) || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0;
}

// Ends a replace: the temporary file, named or not, is gone unless it took the target's place.
void end_replace(file_stream* file, bool in_place) {
  if (!in_place && !file->temporary.empty()) unlink(file->temporary.c_str());
  name_temporary("");
  if (file->lock >= 0) close(file->lock);
  stop_guarding();
  delete file;
}

}  // namespace

void set_file_fault_check(file_fault_check check) { fault_check = check; }

void set_replace_step_hook(replace_step_hook hook) { step_hook = hook; }

void watch_next_replace(replace_watch* watch) { next_watch = watch; }

bool file_name_taken(const char* name) {
  struct stat info;
  return lstat(name, &info) == 0;
}

void remove_stale_temporaries_beside(const char* name) { remove_stale_temporaries(folder_of(resolve_links(name))); }

void set_unnamed_temporaries(bool allowed) { unnamed_allowed = allowed; }

file_fingerprint file_fingerprint_of(const char* name) {
  file_fingerprint print;
  struct stat info;
  if (stat(name, &info) != 0 || !S_ISREG(info.st_mode)) return print;
  const int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return print;
  print.exists = true;
  print.size = info.st_size;
  print.changed_ns = info.st_mtim.tv_sec * 1000000000ll + info.st_mtim.tv_nsec;
  print.checksum = fnv_start;
  unsigned char block[4096];
  for (ssize_t n; (n = read(descriptor, block, sizeof block)) > 0;) {
    print.checksum = add_to_checksum(print.checksum, block, static_cast<size_t>(n));
  }
  close(descriptor);
  return print;
}

// Opened without waiting, so that a FIFO or a device of the name is refused at once, like a folder.
file_stream* file_open_read(const char* name) {
  if (fails()) return nullptr;
  const int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info;
  FILE* file = fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(descriptor, "rb") : nullptr;
  file_stream* stream = file != nullptr ? new (std::nothrow) file_stream : nullptr;
  if (stream == nullptr) {
    if (file != nullptr) std::fclose(file);
    else close(descriptor);
    return nullptr;
  }
  stream->file = file;
  return stream;
}

// After a failed read the file ends there: later reads get nothing, as from a short file.
size_t file_read(void* data, size_t size, size_t count, file_stream* file) {
  if (size == 0 || file->failed) return 0;
  if (fails() || std::ferror(file->file)) {
    file->failed = true;
    return 0;
  }
  return std::fread(data, 1, size * count, file->file) / size;
}

void file_close(file_stream* file) {
  fails();  // a failed close of a file that was only read loses nothing
  std::fclose(file->file);
  delete file;
}

file_stream* file_open_replace(const char* name) {
  file_stream* stream = new (std::nothrow) file_stream;
  if (stream == nullptr) return nullptr;
  stream->target = resolve_links(name);
  stream->watch = next_watch;
  next_watch = nullptr;
  if (stream->watch != nullptr) stream->watch->changed = stream->watch->in_place = false;
  if (refused_target(stream->target) || fails()) {
    delete stream;
    return nullptr;
  }
  guard_against_signals();
  if (!open_temporary(*stream)) {
    end_replace(stream, false);
    return nullptr;
  }
  return stream;
}

size_t file_write(const void* data, size_t size, size_t count, file_stream* file) {
  const size_t written = fails() ? 0 : std::fwrite(data, size, count, file->file);
  if (written != count) file->failed = true;
  file->written_size += static_cast<long long>(written * size);
  file->written_checksum = add_to_checksum(file->written_checksum, static_cast<const unsigned char*>(data), written * size);
  return written;
}

bool file_commit(file_stream* file) {
  bool ok = !file->failed;
  ok = !fails() && std::fflush(file->file) == 0 && ok;
  ok = ok && !fails() && fsync(fileno(file->file)) == 0;
  const bool close_fails = fails();
  ok = std::fclose(file->file) == 0 && !close_fails && ok;  // closed in any case
  const bool may_rename = ok && !fails();
  if (may_rename) at_step(replace_step::before_rename, *file);
  const bool renaming = may_rename && target_as_seen(*file);
  const bool in_place = renaming && put_in_place(*file);
  if (in_place) at_step(replace_step::after_rename, *file);
  ok = in_place && sync_folder(file->target);
  if (renaming) note_written(*file);
  end_replace(file, in_place);
  return ok;
}

}  // namespace glyph13
