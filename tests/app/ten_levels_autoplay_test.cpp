// The executable's bot over all ten levels, as the command runs it: every level won, the
// mission with the automatic rifle on the level built for it, kill cams on the others, and the same
// report twice; and a run started with the automatic rifle (--gun 5).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "AppProcess.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

/// Runs the bot headless with `flags`; the report's text ("" when the run failed).
std::string autoplayReport(const std::string& name, const std::string& flags) {
  const fs::path dir = nstest::tempPath(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path report = dir / "r.json";
  const auto result =
      nstest::runCommand(nstest::appExe() + " --headless --autoplay --seed 1 " + flags + " --profile-dir " +
                         (dir / "profile").string() + " --report " + report.string() + " --log-level warn");
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::ifstream in(report, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  fs::remove_all(dir);
  return text.str();
}

TEST(TenLevelsAutoplay, WinsEveryLevelWithKillCamsAndTheAutomaticRifleOnceAndRepeats) {
  const std::string first = autoplayReport("ten-levels-0", "--missions 10");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, autoplayReport("ten-levels-1", "--missions 10")) << "the same seed gives the same report";
  const json r = json::parse(first);
  ASSERT_EQ(r["missions"].size(), 10u);
  std::set<int> killcams;
  int payments = 0;
  for (const json& e : r["events"]) {
    if (e["event"] == "killcam_started") killcams.insert(e["level"].get<int>());
    payments += e["event"] == "coins_added";
  }
  // The kill cam's result page is the mission's only one: one reward per mission.
  EXPECT_EQ(payments, 10);
  int automatic = 0;
  for (std::size_t i = 0; i < 10; ++i) {
    const json& m = r["missions"][i];
    SCOPED_TRACE("level " + std::to_string(i + 1));
    EXPECT_EQ(m["level"], static_cast<int>(i) + 1);
    EXPECT_EQ(m["outcome"], "won");
    EXPECT_EQ(m["kills"], m["targets"]);
    const bool sniper = m["gun"] != 5;
    automatic += !sniper;
    // Every level won with a sniper rifle ends on the kill cam; the automatic rifle ends as before.
    EXPECT_EQ(killcams.count(static_cast<int>(i) + 1), sniper ? 1u : 0u);
  }
  EXPECT_EQ(automatic, 1) << "the automatic rifle on the level built for it";
  EXPECT_EQ(r["missions"][8]["gun"], 5);
}

TEST(TenLevelsAutoplay, ARunStartedWithTheAutomaticRifleKeepsItAndWins) {
  const json r = json::parse(autoplayReport("automatic-rifle", "--missions 2 --gun 5"));
  ASSERT_EQ(r["missions"].size(), 2u);
  for (const json& m : r["missions"]) {
    EXPECT_EQ(m["gun"], 5);
    EXPECT_EQ(m["outcome"], "won");
  }
  for (const json& e : r["events"]) EXPECT_NE(e["event"], "killcam_started");
}

}  // namespace
