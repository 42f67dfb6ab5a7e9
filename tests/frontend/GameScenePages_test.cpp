// The game scene's own front-end pages: the pause page, and Retry / Next on the result page.
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "frontend/NextMission.h"
#include "frontend/PauseMenu.h"
#include "missions/GameController.h"
#include "missions/LevelManager.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "support/MissionDriver.h"

namespace {

// Checks the pause page in the real game scene and the result page's buttons on objects built in
// code. The pause test goes through scripted key presses and taps and watches the game clock,
// which must stop while paused and run again afterwards. The result page test calls Next() and
// Retry() directly and reads the static slots that carry level, gun and scene name over to the
// next mission.
class GameScenePages : public menutest::MenuWorld {
 protected:
  GameScenePages() : MenuWorld(nstest::gameAssets()) {
    GameController::isLevelComplete = false;
    GameController::isLevelFail = false;
    tw.world.scenes().loadBuildList();
  }
  // The base class does not clear this slot, so it is emptied here to keep this world's level
  // manager out of the next test.
  ~GameScenePages() override { LevelManager::_instance = nullptr; }

  // Press and release each get a frame, so one call is one complete key stroke and the next call
  // counts as a new one.
  void escape() {
    auto& input = *tw.world.system<ns::Input>()->scripted();
    input.keyDown(ns::Key::Escape);
    tw.frames(1);
    input.keyUp(ns::Key::Escape);
    tw.frames(1);
  }
  // Takes the first match without a check, so a scene with a PauseMenu must be loaded before this
  // is called.
  PauseMenu* pause() const { return tw.world.findObjectsOfType<PauseMenu>().front(); }
  bool pageShown() const { return pause()->pausePage->activeInHierarchy(); }
};

TEST_F(GameScenePages, EscapePausesAMissionInPlayStopsTheClockAndResumes) {
  ASSERT_TRUE(tw.world.scenes().loadNow("GameScene"));
  tw.seconds(1.5f);
  escape();
  EXPECT_FALSE(pageShown()) << "no pause on the briefing";
  nstest::MissionDriver(tw).tap("Canvas/Briefing/StartButton");
  tw.seconds(1.5f);
  ASSERT_TRUE(GameController::instance->isGameStarted);

  escape();
  ASSERT_TRUE(pageShown());
  const float stoppedAt = tw.world.time().time;
  // Frames go on running here while game time does not advance, so the comparison below is exact.
  tw.seconds(1);
  EXPECT_FLOAT_EQ(tw.world.time().time, stoppedAt) << "the game clock stands still";
  pause()->ShowSettings();
  escape();
  EXPECT_FALSE(pause()->settingsPanel->activeInHierarchy()) << "Escape leaves the settings first";
  EXPECT_TRUE(pageShown());
  escape();
  EXPECT_FALSE(pageShown());
  tw.frames(2);
  EXPECT_GT(tw.world.time().time, stoppedAt);

  escape();  // paused again, then the menu button: the menu scene gets a running clock
  ASSERT_TRUE(pageShown());
  nstest::MissionDriver(tw).tap("Canvas/PausePage/MenuButton");
  tw.frames(2);
  EXPECT_EQ(tw.world.scenes().activeName(), "MenuScene");
  EXPECT_FLOAT_EQ(tw.world.time().timeScale, 1);
}

TEST_F(GameScenePages, RetryReplaysTheLevelAndNextShowsOnlyWhenTheFollowingLevelIsOpen) {
  auto& levels = object("Levels").addComponent<LevelManager>();
  // Only Level2 is active, which makes level 2 the one just played.
  for (int i = 1; i <= 3; ++i) levels.allLevels.emplace_back(&object("Level" + std::to_string(i), nullptr, i == 2));
  store->setInt("selectedGun", 3);
  for (int open : {2, 3}) {
    SCOPED_TRACE(open);
    store->setInt("isLevelUnlocked", open);
    // Built inactive so that nextButton is set before the page is first shown; activating it
    // decides whether the button appears.
    ns::GameObject& page = object("ResultPage", nullptr, false);
    auto& next = page.addComponent<NextMission>();
    next.nextButton = &object("Next", &page);
    page.setActive(true);
    EXPECT_EQ(next.nextButton->activeSelf(), open == 3);
    next.Next();
    // With 2 levels open, level 3 is locked and the choice stays at its starting 1; with 3 open it
    // becomes 3.
    EXPECT_EQ(MissionSelection::chosenLevel, open == 3 ? 3 : 1) << "a locked next level starts nothing";
    next.Retry();
    EXPECT_EQ(MissionSelection::chosenLevel, 2);
    EXPECT_EQ(GunSelection::chosenGun, 3) << "with the gun just played";
    EXPECT_TRUE(PageHandler::cameFromMenu);
    EXPECT_EQ(LoadGameScript::levelName, "GameScene");
    // Puts the choice back, so the next pass can again tell a refused Next() from one that worked.
    MissionSelection::chosenLevel = 1;
  }
  tw.frames(1);
  EXPECT_EQ(tw.world.scenes().activeName(), "InGame");
}

}  // namespace
