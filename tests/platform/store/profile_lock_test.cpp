// One game at a time per profile folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/store/ProfileLock.h"
#include "support/TempPath.h"

namespace {

// Checks that a profile folder has one holder at a time. Each test builds locks on a folder
// cleared beforehand and reads the state the constructor arrived at. A lock lasts as long as its
// object or its process, so a scope's end or a killed child is what releases it.
TEST(ProfileLock, ASecondHolderIsToldTheFolderIsInUseUntilTheFirstLetsGo) {
  const auto dir = nstest::tempPath("lock");
  std::filesystem::remove_all(dir);
  {
    ns::ProfileLock first(dir);
    ASSERT_EQ(first.state(), ns::ProfileLock::State::Held) << first.problem();
    ns::ProfileLock second(dir);
    EXPECT_EQ(second.state(), ns::ProfileLock::State::InUse);
    EXPECT_NE(second.problem().find(dir.string()), std::string::npos) << "the message names the folder";
  }
  ns::ProfileLock again(dir);
  EXPECT_EQ(again.state(), ns::ProfileLock::State::Held);
  std::filesystem::remove_all(dir);
}

TEST(ProfileLock, AKilledGameLeavesTheFolderFree) {
  const auto dir = nstest::tempPath("lock-kill");
  std::filesystem::remove_all(dir);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ns::ProfileLock held(dir);
    const char ok = held.state() == ns::ProfileLock::State::Held ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  // Blocks until the child has tried for the lock, so the child is first. Without this wait the
  // parent's own attempt could win.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_EQ(ns::ProfileLock(dir).state(), ns::ProfileLock::State::InUse);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Comes after the wait for the child, because the kernel may still be tearing the process down
  // when kill returns.
  EXPECT_EQ(ns::ProfileLock(dir).state(), ns::ProfileLock::State::Held);
  ::close(ready[0]);
  ::close(ready[1]);
  std::filesystem::remove_all(dir);
}

TEST(ProfileLock, ASymlinkInPlaceOfTheLockFileIsNotFollowed) {
  const auto dir = nstest::tempPath("lock-link");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The link dangles, so opening it with create would make the target appear, which the exists
  // check detects.
  std::filesystem::create_symlink(dir / "target", dir / "nightscope.lock");
  ns::ProfileLock lock(dir);
  EXPECT_EQ(lock.state(), ns::ProfileLock::State::Unlockable);
  EXPECT_FALSE(std::filesystem::exists(dir / "target")) << "nothing was created through the link";
  std::filesystem::remove_all(dir);
}

}  // namespace
