// The store under SIGKILL: a child process adds coins in a loop and is killed at random moments;
// after every kill the file passes its integrity check and holds every value the child saw committed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "support/TempPath.h"

namespace {

constexpr int kKills = 50;

// The child: opens the store and keeps adding one coin, telling the parent each committed value.
[[noreturn]] void addCoinsForever(const std::filesystem::path& file, int reportFd) {
  ns::initLogging("off");
  ns::KeyValueStore store(file);
  for (;;) {
    const int next = store.getInt("totalCoins") + 1;
    if (store.setInt("totalCoins", next) && store.canSave()) {
      (void)!::write(reportFd, &next, sizeof next);
    }
  }
}

std::string integrity(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    if (s && sqlite3_step(s) == SQLITE_ROW) result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return result;
}

TEST(StoreCrash, FiftyKillsLoseNoCommittedCoin) {
  const auto dir = nstest::tempPath("crash");
  std::filesystem::remove_all(dir);
  const auto file = dir / "profile.db";
  std::mt19937 random(7);
  int committed = 0;  // the highest value any child reported as committed
  int lost = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFd[0]);
      addCoinsForever(file, pipeFd[1]);
    }
    ::close(pipeFd[1]);
    // Wait for the first commit, then let it run a random while before the kill.
    int value = 0;
    ASSERT_EQ(::read(pipeFd[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    committed = std::max(committed, value);
    while (::read(pipeFd[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value))
      committed = std::max(committed, value);
    ::close(pipeFd[0]);

    ASSERT_EQ(integrity(file), "ok") << "after kill " << kill + 1;
    ns::KeyValueStore store(file);
    ASSERT_TRUE(store.canSave());
    ASSERT_FALSE(store.quarantined().has_value());
    const int stored = store.getInt("totalCoins");
    // The child may have committed one more value than it could report before the kill.
    if (stored < committed) lost += committed - stored;
    EXPECT_LE(stored, committed + 1);
    committed = std::max(committed, stored);
  }
  EXPECT_EQ(lost, 0) << "committed coins lost over " << kKills << " kills";
  EXPECT_GT(committed, kKills) << "the children got real work done";
  std::filesystem::remove_all(dir);
}

}  // namespace
