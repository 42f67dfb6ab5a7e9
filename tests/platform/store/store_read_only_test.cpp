// The profile store in a folder, or on a file, that can only be read: the game plays on from the
// values it finds, the file is left exactly as it was, and saving resumes once it can be written.
//
// Root ignores permission bits, so when the suite runs as root each check runs in a forked child
// that first becomes the unprivileged user "nobody".
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/store/KeyValueStore.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCannotDrop = 77;   // the child could not become unprivileged
constexpr int kNotEnforced = 78;  // the file system let a blocked folder be written all the same

int failedParts() {
  const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int n = 0;
  for (int i = 0; i < result->total_part_count(); ++i) n += result->GetTestPartResult(i).failed();
  return n;
}

// Runs `check` (false when permission bits turned out not to hold) where they are in force: here,
// or as uid/gid 65534 in a forked child when we are root. 0 when it ran (its failures are recorded
// here, or make the child's status 1), else kCannotDrop or kNotEnforced.
int runUnprivileged(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check() ? 0 : kNotEnforced;
  std::fflush(nullptr);  // so buffered output is not written twice
  const pid_t child = ::fork();
  if (child < 0) return kCannotDrop;
  if (child == 0) {
    const gid_t nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0 || ::geteuid() == 0) {
      std::fflush(nullptr);
      ::_exit(kCannotDrop);
    }
    // The child starts with the failures the test already had; only new ones are its own.
    const int before = failedParts();
    const bool ran = check();
    std::fflush(nullptr);
    ::_exit(!ran ? kNotEnforced : failedParts() > before ? 1 : 0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return kCannotDrop;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool canCreateIn(const fs::path& dir) {
  const auto probe = dir / "probe";
  const bool made = static_cast<bool>(std::ofstream(probe));
  fs::remove(probe);
  return made;
}

struct ReadOnlyCase {
  const char* name;
  bool profileExists;
  fs::perms folder;  // the folder's permissions while blocked
  fs::perms store;   // the store file's permissions while blocked
};

constexpr auto kRx = fs::perms::owner_read | fs::perms::owner_exec;
constexpr auto kRwx = fs::perms::owner_all;
constexpr auto kR = fs::perms::owner_read;
constexpr auto kRw = fs::perms::owner_read | fs::perms::owner_write;

constexpr ReadOnlyCase kCases[] = {
    {"the profile folder can only be read", true, kRx, kRw},
    {"the store file can only be read", true, kRwx, kR},
    {"a first run in a profile folder that can only be read", false, kRx, kRw},
};

bool checkReadOnly(const ReadOnlyCase& c) {
  const auto dir = nstest::tempPath("store-read-only-" + std::to_string(::getuid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const auto file = dir / "profile.db";
  if (c.profileExists) {
    ns::KeyValueStore s(file);
    s.setInt("totalCoins", 1500);
    s.setString("vehicleBought", "11000");
  }
  const std::string before = c.profileExists ? bytesOf(file) : "";
  if (c.profileExists) fs::permissions(file, c.store);
  fs::permissions(dir, c.folder);
  const bool premiseHolds = c.folder == kRwx || !canCreateIn(dir);
  if (premiseHolds) {
    {
      ns::KeyValueStore s(file);
      EXPECT_FALSE(s.canSave());
      EXPECT_FALSE(s.saveProblem().empty());
      EXPECT_FALSE(s.quarantined().has_value());
      EXPECT_EQ(s.getInt("totalCoins"), c.profileExists ? 1500 : 0) << "the game plays on from the file's values";
      EXPECT_EQ(s.getString("vehicleBought"), c.profileExists ? "11000" : "");
      EXPECT_FALSE(s.setInt("totalCoins", 1600)) << "the write says it was not saved";
      EXPECT_EQ(s.getInt("totalCoins"), 1600) << "and is visible to the next read";
      EXPECT_FALSE(s.canSave());
      if (c.profileExists) {
        EXPECT_EQ(bytesOf(file), before) << "the file is left exactly as it was";
      } else {
        EXPECT_FALSE(fs::exists(file));
      }
      for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << "no copy is moved aside";

      fs::permissions(dir, kRwx);
      if (c.profileExists) fs::permissions(file, kRw);
      EXPECT_TRUE(s.setString("FB", "true")) << "the first write once the file can be written reaches it";
      EXPECT_TRUE(s.canSave());
    }
    ns::KeyValueStore again(file);
    EXPECT_EQ(again.getInt("totalCoins"), 1600) << "the value kept in memory was carried over";
    EXPECT_EQ(again.getString("FB"), "true");
    EXPECT_EQ(again.getString("vehicleBought"), c.profileExists ? "11000" : "");
  }
  fs::permissions(dir, kRwx);
  fs::remove_all(dir);
  return premiseHolds;
}

TEST(StoreReadOnly, PlaysOnFromTheFileAndLeavesItAsItWas) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const int status = runUnprivileged([&] { return checkReadOnly(c); });
    if (status == kCannotDrop) GTEST_SKIP() << "running as root, and a child cannot become uid/gid 65534";
    if (status == kNotEnforced) GTEST_SKIP() << "this file system lets a folder be written despite its permission bits";
    EXPECT_EQ(status, 0) << "the check failed in the unprivileged child (its messages are above)";
  }
}

}  // namespace
