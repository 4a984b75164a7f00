// File streams over the C library and POSIX. Replacing a file writes a temporary file beside the
// target and renames it into place only when every byte is on disk, so a failed save never
// destroys the file that was there. Every operation first asks the fault check whether it is to
// fail, so that tests can make each one fail in turn.
#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <string>

#include "files.h"

struct file_stream {
  FILE* file = nullptr;
  bool failed = false;       // a read or a write failed
  std::string temporary;     // replacing: the file being written
  std::string target;        // replacing: the file it will become
};

namespace {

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

// The permissions a new file gets: those of the file it replaces, or 0666 less the umask.
mode_t permissions_for(const std::string& target) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void sync_folder(const std::string& name) {
  const int folder = open(folder_of(name).c_str(), O_RDONLY | O_DIRECTORY);
  if (folder < 0) return;
  fsync(folder);  // makes the rename itself durable; a failure here leaves a complete file either way
  close(folder);
}

file_fault_check fault_check = nullptr;

// Whether this operation is to fail, as a disk or a full folder would; only tests ever say yes.
bool fails() { return fault_check != nullptr && fault_check(); }

}  // namespace

void set_file_fault_check(file_fault_check check) { fault_check = check; }

file_stream* file_open_read(const char* name) {
  if (fails()) return nullptr;
  FILE* file = std::fopen(name, "rb");
  if (file == nullptr) return nullptr;
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  file_stream* stream = new (std::nothrow) file_stream;
  if (stream == nullptr) {
    std::fclose(file);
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
  struct stat info;
  if (stat(stream->target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    delete stream;  // a folder or device of that name is never replaced
    return nullptr;
  }
  std::string pattern = folder_of(stream->target) + "/.glyph13-XXXXXX";
  const int descriptor = fails() ? -1 : mkstemp(pattern.data());
  if (descriptor < 0) {
    delete stream;
    return nullptr;
  }
  stream->temporary = pattern;
  fchmod(descriptor, permissions_for(stream->target));
  stream->file = fdopen(descriptor, "wb");
  if (stream->file == nullptr) {
    close(descriptor);
    unlink(pattern.c_str());
    delete stream;
    return nullptr;
  }
  return stream;
}

size_t file_write(const void* data, size_t size, size_t count, file_stream* file) {
  const size_t written = fails() ? 0 : std::fwrite(data, size, count, file->file);
  if (written != count) file->failed = true;
  return written;
}

bool file_commit(file_stream* file) {
  bool ok = !file->failed;
  ok = !fails() && std::fflush(file->file) == 0 && ok;
  ok = ok && !fails() && fsync(fileno(file->file)) == 0;
  const bool close_fails = fails();
  ok = std::fclose(file->file) == 0 && !close_fails && ok;  // closed in any case
  ok = ok && !fails() && std::rename(file->temporary.c_str(), file->target.c_str()) == 0;
  if (ok) {
    sync_folder(file->target);
  } else {
    unlink(file->temporary.c_str());
  }
  delete file;
  return ok;
}
