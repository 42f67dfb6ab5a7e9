#pragma once
// One game at a time per profile folder: an advisory lock on a file in the folder, held for the
// lock object's lifetime and released by the system when the process ends, however it ends.
#include <filesystem>
#include <string>

namespace ns {

class ProfileLock {
 public:
  enum class State {
    Held,       ///< this process holds the folder
    InUse,      ///< another process holds it
    Unlockable  ///< no lock file can be made (a read-only folder): nothing to guard, the store says so itself
  };
  /// Takes DIR/nightscope.lock without waiting (the folder is created when missing).
  explicit ProfileLock(const std::filesystem::path& dir);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  State state() const { return state_; }
  const std::filesystem::path& file() const { return file_; }
  /// Why the lock is not held; empty when it is.
  const std::string& problem() const { return problem_; }

 private:
  std::filesystem::path file_;
  int fd_ = -1;
  State state_ = State::Unlockable;
  std::string problem_;
};

}  // namespace ns
