// The whole loop through the front end, as the executable plays it headless: start-up, menu, gun
// page, mission page, loading screen, mission, result page, back to the menu; six missions twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "AppProcess.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the executable twice as a child process with one seed and compares the two JSON reports as
// raw text, so a single differing byte fails the test. The first report is then parsed and checked
// in detail, which is enough because the second has to equal it. Each run gets its own directory
// for profile and report, and the report is read into memory before that directory is deleted.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<json> eventsOf(const json& report, const std::string& type) {
  std::vector<json> out;
  for (const json& e : report["events"])
    if (e["event"] == type) out.push_back(e);
  return out;
}

TEST(FrontEndAutoplay, SixMissionsThroughTheMenuBuyAGunAndRepeatByteForByte) {
  std::string reports[2];
  for (int run = 0; run < 2; ++run) {
    const fs::path dir = nstest::tempPath("frontend-autoplay-" + std::to_string(run));
    // An earlier run's profile could already hold unlocked levels or bought guns, which would
    // change which levels are played.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path report = dir / "r.json";
    const auto result =
        nstest::runCommand(nstest::appExe() + " --headless --autoplay --missions 6 --seed 1" + " --profile-dir " +
                           (dir / "profile").string() + " --report " + report.string() + " --log-level warn");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    reports[run] = readFile(report);
    fs::remove_all(dir);
  }
  // readFile gives an empty string for a file it cannot open, so two missing reports would compare
  // as equal without this check.
  ASSERT_FALSE(reports[0].empty());
  EXPECT_EQ(reports[0], reports[1]) << "the same seed gives the same report";

  const json r = json::parse(reports[0]);
  EXPECT_EQ(r["scene"], "MenuScene") << "back on the menu after the last result page";
  ASSERT_EQ(r["missions"].size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const json& m = r["missions"][i];
    EXPECT_EQ(m["outcome"], "won");
    EXPECT_EQ(m["level"], static_cast<int>(i) + 1) << "the highest open level each time";
    // Winning level n opens level n + 1: the entry at i = 0 plays level 1 and leaves 2, the one at
    // i = 5 plays level 6 and leaves 7.
    EXPECT_EQ(m["profileAfter"]["isLevelUnlocked"], static_cast<int>(i) + 2);
  }
  const auto bought = eventsOf(r, "gun_bought");
  ASSERT_FALSE(bought.empty());
  EXPECT_EQ(r["missions"].back()["gun"], bought.back()["gun"]) << "the last gun bought is the one played";
  EXPECT_EQ(eventsOf(r, "level_selected").size(), 6u);
  EXPECT_EQ(eventsOf(r, "gun_selected").size(), 6u);
  // Three pages times six missions gives 18; further page openings are allowed.
  EXPECT_GE(eventsOf(r, "page_opened").size(), 18u) << "menu, gun page and mission page for each mission";
  std::vector<std::string> scenes;
  for (const json& e : eventsOf(r, "scene_loaded")) scenes.push_back(e["scene"]);
  // The comparison below copies the first five entries, so a shorter list has to stop the test
  // here.
  ASSERT_GE(scenes.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(scenes.begin(), scenes.begin() + 5),
            (std::vector<std::string>{"StartScene", "MenuScene", "InGame", "GameScene", "MenuScene"}));
}

}  // namespace
