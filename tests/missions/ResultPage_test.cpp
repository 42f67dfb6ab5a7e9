// The result page: what it shows and stores for won and lost missions, the perfect-shot line, the
// more-games icons, the unlock rule, and the flags it clears at its first start.
#include "MissionScene.h"
#include "platform/os/Desktop.h"
#include "platform/os/RecordingDesktop.h"

using missiontest::MissionScene;

namespace {
/// Sets the kill count and total of the running level, and the head-shot kills of shot resolution.
struct Outcome {
  int kills;
  int total;
  int headShots;
};

void finish(MissionScene& s, const Outcome& o, raycastfire& shots) {
  s.frames(1);
  s.level().zombiesKilledCount = o.kills;
  s.level().totalTargetWhenLevelStart = o.total;
  shots.headShotKills = o.headShots;
  raycastfire::_instance = &shots;
}

int activeIcons(MissionScene& s) {
  int n = 0;
  for (const auto& icon : s.page().moregamesIcons) n += icon->activeSelf();
  return n;
}
}  // namespace

// Level 2 played (stored index 1), reward 500 from the HUD's list, 1000 coins before.
TEST(ResultPage, AWonMissionPaysTheRewardOfTheLevelPlayedAndShowsTheTotal) {
  MissionScene s;
  raycastfire shots;
  s.store().setInt("currentlevel", 1);
  s.store().setInt("isLevelUnlocked", 2);
  s.store().setInt("totalCoins", 1000);
  s.player->myLevel = 3;  // the scene's number does not pick the reward
  finish(s, {12, 12, 2}, shots);
  GameController::isLevelComplete = true;
  s.hud().ShowResultPage();
  EXPECT_EQ(s.shown("HUD/ResultPage/Title"), "Mission Completed");
  EXPECT_EQ(s.shown("HUD/ResultPage/Reward"), "Level Rewards : 500");
  EXPECT_EQ(s.shown("HUD/ResultPage/Kills"), "number of targets killed : 12/12");
  EXPECT_EQ(s.shown("HUD/ResultPage/Perfect"), "Perfect Shots :2") << "the head-shot kills";
  EXPECT_EQ(s.shown("HUD/ResultPage/Cash"), "Total Cash : 1500");
  EXPECT_EQ(GameEnums::totalCoins(s.store()), 1500);
  EXPECT_EQ(s.store().getInt("isLevelUnlocked"), 3);
  EXPECT_EQ(s.store().getInt("currentlevel"), 2);
  EXPECT_EQ(activeIcons(s), 1);
}

// A balance a reward would carry past 32 bits is kept as it is (the store refuses the sum), not wrapped.
TEST(ResultPage, ARewardThatWouldOverflowTheBalanceLeavesItAsItWas) {
  MissionScene s;
  raycastfire shots;
  s.store().setInt("currentlevel", 1);
  s.store().setInt("isLevelUnlocked", 2);
  s.store().setInt("totalCoins", 2147483600);
  finish(s, {12, 12, 0}, shots);
  GameController::isLevelComplete = true;
  s.hud().ShowResultPage();
  EXPECT_EQ(GameEnums::totalCoins(s.store()), 2147483600);
  EXPECT_EQ(s.store().getInt("isLevelUnlocked"), 3) << "the rest of the win still counts";
}

TEST(ResultPage, ALostMissionPaysNothingAndUnlocksNothing) {
  MissionScene s;
  raycastfire shots;
  s.store().setInt("currentlevel", 0);
  s.store().setInt("isLevelUnlocked", 1);
  s.store().setInt("totalCoins", 700);
  finish(s, {5, 12, 1}, shots);
  GameController::isLevelFail = true;
  s.hud().ShowResultPage();
  EXPECT_EQ(s.shown("HUD/ResultPage/Title"), "Mission Failed");
  EXPECT_EQ(s.shown("HUD/ResultPage/Reward"), "Level Rewards : 0");
  EXPECT_EQ(s.shown("HUD/ResultPage/Kills"), "number of targets killed : 5/12");
  EXPECT_EQ(s.shown("HUD/ResultPage/Cash"), "Total Cash : 700");
  EXPECT_EQ(GameEnums::totalCoins(s.store()), 700);
  EXPECT_EQ(s.store().getInt("isLevelUnlocked"), 1);
  EXPECT_EQ(s.store().getInt("currentlevel"), 0);
}

// A complete flag left by an earlier visit is cleared when the controller is created, so a lost
// mission reads as lost.
TEST(ResultPage, AStaleCompleteFlagThenALostMissionShowsMissionFailed) {
  MissionScene s(false);
  GameController::isLevelComplete = true;
  s.loadScene();
  s.store().setInt("totalCoins", 10);
  s.frames(1);
  GameController::isLevelFail = true;
  s.hud().ShowResultPage();
  EXPECT_EQ(s.shown("HUD/ResultPage/Title"), "Mission Failed");
  EXPECT_EQ(GameEnums::totalCoins(s.store()), 10);
}

TEST(ResultPage, BothFlagsCountAsWonAndAreClearedAtTheFirstStart) {
  MissionScene s;
  raycastfire shots;
  s.store().setInt("currentlevel", 0);
  finish(s, {2, 4, 0}, shots);
  GameController::isLevelComplete = GameController::isLevelFail = true;
  s.hud().ShowResultPage();
  EXPECT_EQ(s.shown("HUD/ResultPage/Title"), "Mission Completed");
  EXPECT_EQ(GameEnums::totalCoins(s.store()), 100);
  EXPECT_TRUE(GameController::isLevelComplete) << "still set until the page starts";
  s.frames(1);
  EXPECT_FALSE(GameController::isLevelComplete);
  EXPECT_FALSE(GameController::isLevelFail);
}

TEST(ResultPage, ThePerfectShotLineShowsOnlyWithMoreThanThreeKills) {
  for (int kills : {3, 4}) {
    SCOPED_TRACE(kills);
    MissionScene s;
    raycastfire shots;
    finish(s, {kills, 6, 1}, shots);
    GameController::isLevelFail = true;
    s.hud().ShowResultPage();
    EXPECT_EQ(s.shown("HUD/ResultPage/Perfect"), kills > 3 ? "Perfect Shots :1" : "scene perfect");
  }
}

TEST(ResultPage, NeitherFlagKeepsTheSceneTitleAndReward) {
  MissionScene s;
  s.frames(1);
  s.hud().ShowResultPage();
  EXPECT_EQ(s.shown("HUD/ResultPage/Title"), "scene title");
  EXPECT_EQ(s.shown("HUD/ResultPage/Reward"), "scene reward");
  EXPECT_EQ(s.shown("HUD/ResultPage/Kills"), "number of targets killed : 0/4");
}

TEST(ResultPage, ALevelOutsideTheRewardListPaysZeroAndSaysSo) {
  MissionScene s;
  s.store().setInt("currentlevel", 7);
  s.store().setInt("totalCoins", 40);
  s.frames(1);
  GameController::isLevelComplete = true;
  s.hud().ShowResultPage();
  EXPECT_EQ(s.shown("HUD/ResultPage/Reward"), "Level Rewards : 0");
  EXPECT_EQ(GameEnums::totalCoins(s.store()), 40);
  EXPECT_EQ(s.log.count({"error", "LevelReward has no entry 7"}), 1) << s.log.text();
}

// Winning level c + 1 opens level c + 2 at most, bounded by the 3 levels of the container;
// replaying an earlier level opens nothing new.
TEST(ResultPage, UnlockingIsBoundedByTheLevelsAndNeverLowersProgress) {
  struct Case {
    int unlocked, current, wantUnlocked, wantCurrent;
  };
  const Case cases[] = {
      {1, 0, 2, 1},  // first win of a fresh profile
      {3, 0, 3, 1},  // replaying level 1 with 3 open
      {2, 1, 3, 2},  // level 2 opens level 3
      {3, 2, 3, 2},  // the last level stays the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "unlocked " << c.unlocked << ", current " << c.current);
    MissionScene s;
    s.store().setInt("isLevelUnlocked", c.unlocked);
    s.store().setInt("currentlevel", c.current);
    s.page().UnlockNextLevel();
    EXPECT_EQ(s.store().getInt("isLevelUnlocked"), c.wantUnlocked);
    EXPECT_EQ(s.store().getInt("currentlevel"), c.wantCurrent);
  }
  // Without a level container the count is not bounded: 3 open, winning level 3 opens level 4.
  MissionScene s;
  s.obj("Levels").getComponent<LevelManager>()->allLevels.clear();
  s.store().setInt("isLevelUnlocked", 3);
  s.store().setInt("currentlevel", 2);
  s.page().UnlockNextLevel();
  EXPECT_EQ(s.store().getInt("isLevelUnlocked"), 4);
  EXPECT_EQ(s.store().getInt("currentlevel"), 3);
}

TEST(ResultPage, WithTheRemoteSwitchOffTheBoxHidesAndOneIconStaysActive) {
  for (int active : {0, 1}) {
    SCOPED_TRACE(active);
    MissionScene s;
    OrvexXMLReader config;
    config.moreGamesIconsActive = active;
    OrvexXMLReader::mee = &config;
    s.frames(1);
    s.hud().ShowResultPage();
    EXPECT_EQ(s.obj("HUD/ResultPage/MoreGames").activeSelf(), active != 0);
    EXPECT_EQ(activeIcons(s), 1);
  }
}

TEST(ResultPage, EveryIconComesUpAcrossVisits) {
  std::set<std::string> seen;
  for (std::uint64_t seed = 1; seed <= 40 && seen.size() < 3; ++seed) {
    MissionScene s;
    s.w.random().seed(seed);
    s.frames(1);
    s.hud().ShowResultPage();
    for (const auto& icon : s.page().moregamesIcons)
      if (icon->activeSelf()) seen.insert(icon->name());
  }
  EXPECT_EQ(seen.size(), 3u);
}

TEST(ResultPage, MoreGamesKeysOpenTheirStorePagesAndOtherKeysNothing) {
  MissionScene s;
  auto recording = std::make_unique<ns::RecordingDesktop>();
  const auto& opened = recording->opened;
  s.w.addSystem(std::make_unique<ns::Desktop>(std::move(recording)));
  ResultPage& page = s.page();
  ASSERT_EQ(page.moreGamesLinks.size(), 5u);
  page.moreGamesLinks[1].address = "https://store.example.com/apps/other-build";
  page.MoreGamesButton(page.moreGamesLinks[1].key);
  page.MoreGamesButton("NoSuchGame");
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example.com/apps/other-build"});
}
