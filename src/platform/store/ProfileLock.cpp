/*
 * Takes an exclusive flock on a file in the profile folder and keeps the descriptor open to hold
 * it; failure is left as a state and a reason.
 */
#include "platform/store/ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace ns {

ProfileLock::ProfileLock(const std::filesystem::path& dir) : file_(dir / "nightscope.lock") {
  std::error_code ec;
  // An error here is not checked, as the open below then fails and reports it.
  std::filesystem::create_directories(dir, ec);
  // Never through a symlink, and not inherited by programs the game starts.
  fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    problem_ = "cannot create " + file_.string() + ": " + std::strerror(errno);
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::Held;
    return;
  }
  // Saved first, because the calls below may change errno.
  const int err = errno;
  state_ = err == EWOULDBLOCK ? State::InUse : State::Unlockable;
  problem_ = err == EWOULDBLOCK ? "another game is using the profile folder " + dir.string()
                                : "cannot lock " + file_.string() + ": " + std::strerror(err);
  ::close(fd_);
  fd_ = -1;
}

ProfileLock::~ProfileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace ns
