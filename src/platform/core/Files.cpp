/*
 * Reads whole files under a size limit and replaces files by way of a temporary one. Both paths
 * keep descriptors in Fd, so an early return closes them, and report failure through `error` with
 * a phrase that follows the file's name. Reading checks the opened file's kind and size before
 * taking bytes. Writing runs in a fixed order: write, sync, close, rename, then sync the folder.
 */
#include "platform/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace ns {

namespace {

// Closes a descriptor on scope exit.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  // Gives the descriptor up so the destructor does not close it again; by then the number could
  // belong to another open file.
  int release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// Reads errno, so call it before anything else can change it.
std::string systemError() { return std::strerror(errno); }

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symlink";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// 1048576 gives "1 MiB", while 1500000 gives "1500000 bytes".
std::string sizeText(std::size_t bytes) {
  if (bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// write may take fewer bytes than asked, so the rest is offered again; a signal's interruption is
// retried. A result of 0 counts as failure, which keeps the loop from spinning.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::size_t maxBytes,
                                           std::string& error) {
  // Non-blocking, so a pipe in the file's place is refused below instead of waiting for a writer.
  Fd in{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (in.fd < 0) {
    error = "cannot be read: " + systemError();
    return std::nullopt;
  }
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file checked is the file read.
  if (::fstat(in.fd, &st) != 0) {
    error = "cannot be read: " + systemError();
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    error = std::string("is ") + kindOf(st.st_mode) + ", not a file";
    return std::nullopt;
  }
  if (static_cast<std::size_t>(st.st_size) > maxBytes) {
    error = "is larger than " + sizeText(maxBytes);
    return std::nullopt;
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot be read: " + systemError();
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    // A file of exactly maxBytes passes.
    if (bytes.size() > maxBytes) {  // grew while being read
      error = "is larger than " + sizeText(maxBytes);
      return std::nullopt;
    }
  }
  return bytes;
}

bool writeFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string& error) {
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  struct stat st {};
  // lstat looks at a symlink itself instead of its target. A missing file makes it fail, and
  // writing goes on.
  if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = std::string("is ") + kindOf(st.st_mode) + ", which is never written through or replaced";
    return false;
  }
  // Kept in the same folder because rename cannot cross file systems. For save.json and process 42
  // the name is ".save.json.tmp-42".
  const std::filesystem::path temp = dir / ("." + file.filename().string() + ".tmp-" + std::to_string(::getpid()));
  ::unlink(temp.c_str());  // a leftover of a killed run of this process id
  Fd out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
  if (out.fd < 0) {
    error = "cannot be written: " + systemError();
    return false;
  }
  const bool written = writeAll(out.fd, bytes) && ::fsync(out.fd) == 0;
  // Taken before close, which could replace the errno of a failed write or sync.
  const std::string why = systemError();
  const bool closed = ::close(out.release()) == 0;
  // The conditions short-circuit, so the rename runs after the new content is synced and closed,
  // and the old file stays until then.
  if (!written || !closed || ::rename(temp.c_str(), file.c_str()) != 0) {
    error = "cannot be written: " + (written && closed ? systemError() : why);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself is made durable by syncing the folder.
  Fd folder{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (folder.fd >= 0) ::fsync(folder.fd);
  return true;
}

}  // namespace ns
