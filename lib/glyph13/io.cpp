// SPDX-License-Identifier: MIT
// Reading the input whole (a file or standard input, unpacked when it is gzip data) and writing the
// output through the platform layer's safe replace, so that nothing is written unless the whole
// conversion succeeded.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "convert.h"
#include "files.h"

namespace glyph13 {

namespace {

// The shift drops any fraction: a limit of 1,572,864 bytes reads as "1 MiB", while 1,048,575 is
// still given in bytes.
std::string size_limit_text(size_t largest) {
  return largest >= (1u << 20) ? std::to_string(largest >> 20) + " MiB" : std::to_string(largest) + " bytes";
}

bool too_large(const std::string& name, size_t largest, report& r) {
  return fail(r, name + ": more than " + size_limit_text(largest) + "; no font or palette file comes near that");
}

// Standard input, up to one byte past largest (which tells that it is too large).
bool read_stream(std::FILE* file, std::vector<uint8_t>& bytes, size_t largest) {
  uint8_t chunk[65536];
  size_t got;
  // The limit is tested between chunks, before the next read, so bytes can end up to 65536 past
  // largest. The callers rely on that excess to tell an oversized input from one that exactly
  // fits.
  while (bytes.size() <= largest && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  // fread gives 0 both at the end and on an error, so the error flag decides which it was.
  return !std::ferror(file);
}

// Appends to bytes, so the caller must pass it empty or the size checks below count old content
// too.
bool read_file(const std::string& name, std::vector<uint8_t>& bytes, size_t largest, report& r) {
  struct stat info;
  if (stat(name.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return fail(r, name + ": no such file");
    if (errno == EACCES) return fail(r, name + ": permission denied (a folder on its path cannot be searched)");
    return fail(r, name + ": cannot be read (" + std::strerror(errno) + ")");
  }
  // Tested before opening, since opening a FIFO could block, and st_size tells the length only for
  // a regular file.
  if (!S_ISREG(info.st_mode)) return fail(r, name + ": not a regular file");
  if (static_cast<unsigned long long>(info.st_size) > largest) return too_large(name, largest, r);
  file_stream* file = file_open_read(name.c_str());
  if (file == nullptr) return fail(r, name + ": cannot be opened for reading");
  uint8_t chunk[65536];
  size_t got;
  while (bytes.size() <= largest && (got = file_read(chunk, 1, sizeof chunk, file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);  // a file that grows while it is read stops past largest
  }
  file_close(file);
  // This comes before the comparison with st_size, so a file that grew past the limit is reported
  // as too large rather than as not read whole.
  if (bytes.size() > largest) return too_large(name, largest, r);
  // A short read and a file that changed length since stat both show up as a mismatch here.
  if (bytes.size() != static_cast<size_t>(info.st_size)) return fail(r, name + ": could not be read whole");
  return true;
}

bool is_gzip(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

// Unpacks one or more gzip members that follow each other.
bool gunzip(input& in, size_t largest, report& r) {
  z_stream z{};
  // 15 is the largest window (32 KiB), and adding 16 makes zlib expect a gzip header and trailer
  // instead of its own format.
  if (inflateInit2(&z, 15 + 16) != Z_OK) return fail(r, where(in) + ": cannot start unpacking");
  std::vector<uint8_t> out;
  z.next_in = in.bytes.data();
  z.avail_in = static_cast<uInt>(in.bytes.size());
  int status = Z_OK;
  while (true) {
    uint8_t chunk[65536];
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    // The output is kept before status is looked at, because the call that returns Z_STREAM_END
    // can also deliver the last bytes.
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    // Checked after each chunk, so a small input that expands enormously is stopped at most 65536
    // bytes past the limit.
    if (out.size() > largest) break;
    // inflate stops at the end of a member. If another signature follows, inflateReset readies the
    // stream for it and leaves next_in and avail_in where they are, so output goes on being
    // appended to out.
    if (status == Z_STREAM_END && z.avail_in >= 2 && z.next_in[0] == 0x1F && z.next_in[1] == 0x8B) {
      inflateReset(&z);
      continue;
    }
    if (status != Z_OK) break;
    // A full chunk may mean zlib still holds output, so the loop calls again even with no input
    // left. Room left over means nothing is pending; status is then still Z_OK, which is reported
    // below as data that ends early.
    if (z.avail_in == 0 && z.avail_out != 0) break;
  }
  const size_t consumed = in.bytes.size() - z.avail_in;
  const std::string message = z.msg != nullptr ? std::string(": ") + z.msg : "";
  inflateEnd(&z);
  if (out.size() > largest) return fail(r, where(in) + ": unpacks to more than " + size_limit_text(largest));
  if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_MEM_ERROR) {
    return fail(r, in.name + ": offset " + std::to_string(consumed) + ": damaged gzip data" + message);
  }
  if (status != Z_STREAM_END) {
    return fail(r, in.name + ": offset " + std::to_string(consumed) + ": the gzip data ends early");
  }
  // Reached when the last member is complete but what follows is not a signature, for example zero
  // padding or a single stray byte.
  if (z.avail_in != 0) {
    return fail(r, in.name + ": offset " + std::to_string(consumed) + ": bytes after the gzip data");
  }
  // Replaced only after every check, so a failed unpacking leaves the packed bytes in place. The
  // stream's next_in pointed into the old buffer, which is why it is ended first.
  in.bytes = std::move(out);
  in.unpacked = true;
  return true;
}

// Why a replace of name could not start: what is in its place, its permissions, or its folder's.
// cause is the error of the failed replace.
std::string refusal_reason(const std::string& name, int cause) {
  // The error is passed in as cause because the calls here can set errno themselves.
  struct stat info;
  if (stat(name.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return "a folder has the name";
    if (!S_ISREG(info.st_mode)) return "not a regular file (a FIFO, a device or a socket has the name)";
    // AT_EACCESS tests the effective user and group, which are what opening a file goes by, not
    // the real ones.
    if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0) return "permission denied (the file is write-protected)";
  }
  const size_t slash = name.find_last_of('/');
  // "a/b/x.psf" gives "a/b" and "x.psf" gives "."; for "/x.psf" the slash is at 0, so one
  // character is kept and the folder is "/".
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + (slash == 0));
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "its folder does not exist";
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return "permission denied (no new file can be made in its folder)";
  }
  return std::string("no new file can be made beside it (") + std::strerror(cause) + ")";
}

}  // namespace

// Returns false so that a caller can report and leave in one statement. A later call replaces the
// earlier text, whereas notes accumulate.
bool fail(report& r, const std::string& text) {
  r.error = text;
  return false;
}

void note(report& r, const std::string& text) { r.notes.push_back(text); }

std::string error_line(const report& r) {
  switch (r.hint) {
    case fit_hint::rows: return r.error + ": pass --rows 8 to keep 8 of them (--cut N keeps rows N to N+7)";
    case fit_hint::psf2: return r.error + ": pass --psf2";
    case fit_hint::size: return r.error + ": pass --size N";
    case fit_hint::none: break;
  }
  return r.error;
}

bool number_option(const std::string& name, const std::string& value, long low, long high, std::optional<long>& out,
                   report& r) {
  // out is set only on success. With limits 1 and 255, "300" gives "expected a number 1-255";
  // equal limits name just the one value.
  const std::optional<long> v = parse_number(value, false);
  if (!v || *v < low || *v > high) {
    const std::string range = low == high ? std::to_string(low) : "a number " + std::to_string(low) + "-" + std::to_string(high);
    return fail(r, name + " " + value + ": expected " + range);
  }
  out = v;
  return true;
}

bool size_option(const std::string& value, std::optional<long>& size, report& r) {
  return number_option("--size", value, 1, 255, size, r);
}

std::string count_of(long n, const std::string& thing) { return std::to_string(n) + " " + thing + (n == 1 ? "" : "s"); }

const char* is_are(long n) { return n == 1 ? "is" : "are"; }

const char* has_have(long n) { return n == 1 ? "has" : "have"; }

std::string where(const input& in) { return in.name == "-" ? std::string("standard input") : in.name; }

std::string in_name(const options& opt) { return opt.input == "-" ? std::string("standard input") : opt.input; }

std::string out_name(const options& opt) { return opt.output == "-" ? std::string("standard output") : opt.output; }

std::string at_offset(const input& in, size_t offset) {
  return where(in) + ": offset " + std::to_string(offset) + (in.unpacked ? " of the unpacked data" : "");
}

std::string at_line(const input& in, size_t line) { return where(in) + ": line " + std::to_string(line); }

bool load_input(const std::string& name, input& in, report& r, size_t largest) {
  in.name = name;
  in.bytes.clear();
  if (name == "-") {
    if (!read_stream(stdin, in.bytes, largest)) return fail(r, "standard input: could not be read");
    if (in.bytes.size() > largest) return too_large("standard input", largest, r);
  } else if (!read_file(name, in.bytes, largest, r)) {
    return false;
  }
  // The limit applies to the packed and the unpacked size alike. Unpacking happens once, so gzip
  // data inside gzip data stays packed.
  return !is_gzip(in.bytes) || gunzip(in, largest, r);
}

bool gzip_pack(const std::string& bytes, std::string& packed) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  // deflateBound needs the initialised stream to know its settings. The buffer must hold the whole
  // result, because deflate is called just once and returns Z_STREAM_END only if everything
  // fitted.
  packed.assign(deflateBound(&z, bytes.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  const int status = deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  return status == Z_STREAM_END;
}

bool save_output(const std::string& name, const std::string& bytes, report& r) {
  if (name == "-") {
    // fwrite may only have filled the buffer, so the flush is needed to learn of a failure such as
    // a full disk.
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
    return ok || fail(r, "standard output: could not be written");
  }
  file_stream* file = file_open_replace(name.c_str());
  if (file == nullptr) {
    return fail(r, name + ": cannot be written: " + refusal_reason(name, errno));
  }
  file_write(bytes.data(), 1, bytes.size(), file);
  if (!file_commit(file)) return fail(r, name + ": could not be written; the file that was there is unchanged");
  return true;
}

// The comparison is case-sensitive, and a name that is only ".gz" does not count.
bool names_gzip(const std::string& name) { return name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0; }

std::string base_name(const std::string& name) {
  // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole name is kept.
  std::string base = name.substr(name.find_last_of('/') + 1);
  // Cuts at the first dot, not the last: "fonts/a.psf.gz" becomes "a", and a name starting with a
  // dot becomes empty.
  return base.substr(0, base.find('.'));
}

}  // namespace glyph13
