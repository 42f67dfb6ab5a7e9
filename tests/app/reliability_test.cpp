// The executable with a profile or an output it cannot use the normal way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "AppProcess.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;

// Builds the shell command shared by these tests. The profile path goes in unquoted, so it must
// hold no spaces or shell characters.
std::string headless(const fs::path& profile) {
  return nstest::appExe() + " --headless --mute --profile-dir " + profile.string();
}

TEST(Reliability, ASecondGameOnTheSameProfileSaysSoAndExitsWithOne) {
  const auto profile = nstest::tempPath("two-games");
  fs::remove_all(profile);
  // The shell starts the game in the background and echoes its pid, so the pipe carries just that
  // number and pclose() returns while the game still runs. The long --seconds keeps it holding the
  // folder until the SIGKILL below.
  FILE* first = ::popen((headless(profile) + " --seconds 100000 >/dev/null 2>&1 & echo $!").c_str(), "r");
  ASSERT_NE(first, nullptr);
  long pid = 0;
  ASSERT_EQ(std::fscanf(first, "%ld", &pid), 1);
  ::pclose(first);
  // The first game writes its settings once it holds the folder (waited for up to 30 s: a loaded
  // machine can take seconds to start it). Polling with second starts instead would race: one
  // could take the folder before the first game does.
  for (int tries = 0; tries < 600 && !fs::exists(profile / "settings.json"); ++tries) ::usleep(50000);
  // One frame is enough: if the second game did start, it would end by itself and fail on its exit
  // code instead of hanging the test.
  const auto second = nstest::runCommand(headless(profile) + " --frames 1");
  ::kill(static_cast<pid_t>(pid), SIGKILL);
  EXPECT_EQ(second.exitCode, 1) << second.output;
  EXPECT_NE(second.output.find("another game is using the profile folder " + profile.string()), std::string::npos)
      << second.output;
  fs::remove_all(profile);
}

TEST(Reliability, AReportThatCannotBeWrittenExitsWithOneAndSaysWhy) {
  const auto profile = nstest::tempPath("report-full");
  fs::remove_all(profile);
  // Two ways to fail: /dev/full opens but refuses every write with "no space left", while a folder
  // cannot be opened as a file at all.
  for (const std::string& target : {std::string("/dev/full"), (profile / "folder").string()}) {
    fs::create_directories(profile / "folder");
    const auto r = nstest::runCommand(headless(profile) + " --frames 2 --report " + target);
    EXPECT_EQ(r.exitCode, 1) << target << "\n" << r.output;
    EXPECT_NE(r.output.find("nightscope: the report " + target), std::string::npos) << r.output;
  }
  // A report written to a temporary file and renamed over its target would leave a regular file
  // here.
  EXPECT_TRUE(fs::is_character_file("/dev/full")) << "the device itself is never replaced";
  fs::remove_all(profile);
}

TEST(Reliability, StoreRowsTheGameDidNotWriteAreLeftOutOfTheReport) {
  const auto profile = nstest::tempPath("foreign-rows");
  fs::remove_all(profile);
  fs::create_directories(profile);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((profile / "profile.db").c_str(), &db), SQLITE_OK);
  // The table has no key or NOT NULL constraint, so SQLite takes all four rows: a NULL key, a key
  // of the lone byte ff, a text whose c3 wants a continuation byte but gets 28, and a number of
  // 2^40.
  sqlite3_exec(db,
               "CREATE TABLE kv (key TEXT, is_int INTEGER, int_value INTEGER, text_value TEXT);"
               "INSERT INTO kv VALUES (NULL, 1, 5, NULL), (CAST(x'ff' AS TEXT), 0, NULL, 'x'),"
               " ('FB', 0, NULL, CAST(x'c328' AS TEXT)), ('totalCoins', 1, 1099511627776, NULL)",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const auto report = profile / "r.json";
  const auto r = nstest::runCommand(headless(profile) + " --frames 2 --report " + report.string());
  // Stops here on failure, since parsing a report that was never written would throw.
  ASSERT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(report);
  const auto j = nlohmann::json::parse(in);
  EXPECT_FALSE(j.at("profile").contains("FB")) << "its text is not UTF-8";
  EXPECT_EQ(j.at("profile").value("totalCoins", 0), 2147483647) << "2^40 reads as the largest 32-bit balance";
  EXPECT_NE(r.output.find("is skipped"), std::string::npos) << "each skipped row is logged";
  EXPECT_NE(r.output.find("outside 32 bits"), std::string::npos);
  fs::remove_all(profile);
}

}  // namespace
