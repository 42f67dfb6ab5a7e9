// The whole loop a player lives in, played headless through the input layer only, from the start-up
// scene: main menu, gun page (buy gun 1, select it), mission page, level 1, loading screen, the
// mission with gun 1, won, result page, menu button, main menu with the new balance.
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "missions/GameController.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/UIButton.h"
#include "player/CharacterController.h"
#include "player/Virtualjoystick.h"
#include "support/MissionDriver.h"
#include "support/TempPath.h"

namespace {

// Plays the real scenes from start-up to the menu again by taps and pointer moves, checking
// labels, object states and stored values at each stage. The fixture loads the build list; text()
// and shown() look objects up by scene path, and reach() runs frames until a scene switch has
// happened. Each stage builds on what the one before left, so fatal assertions end the test where
// later lookups would have nothing to work on. The balance runs through it all: 300 - 250 = 50
// after the gun, 50 + 100 = 150 after level 1.
class FrontEndEndToEnd : public menutest::MenuWorld {
 protected:
  FrontEndEndToEnd() : MenuWorld(nstest::gameAssets()) {
    // Statics outlive a world, and clearFrontEndSlots() in the base class does not reset these
    // three, so the outcome of an earlier test could leak in without this.
    GameController::isLevelComplete = false;
    GameController::isLevelFail = false;
    Virtualjoystick::Fingerid1 = -1;
    tw.world.scenes().loadBuildList();
  }
  const std::string& text(const char* path) const { return tw.world.find(path)->getComponent<ns::UIText>()->text; }
  // A path that finds nothing counts as not shown, and so does an active object under an inactive
  // parent.
  bool shown(const char* path) const {
    const ns::GameObject* obj = tw.world.find(path);
    return obj && obj->activeInHierarchy();
  }
  /// Runs frames until `scene` is active, at most `seconds`.
  bool reach(const char* scene, float seconds) {
    // Counts 60 frames to the second, so a limit of 2 gives up after 120 frames. The name is
    // tested before each frame, so a scene that is already active costs none.
    for (int i = 0; i < static_cast<int>(seconds * 60) && tw.world.scenes().activeName() != scene; ++i) tw.frames(1);
    return tw.world.scenes().activeName() == scene;
  }
};

TEST_F(FrontEndEndToEnd, StartUpMenuGunShopMissionResultAndBackToTheMenu) {
  store->setInt("totalCoins", 300);  // gun 1 costs 250
  ASSERT_TRUE(tw.world.scenes().loadNow("StartScene"));
  nstest::MissionDriver play(tw);
  ASSERT_TRUE(reach("MenuScene", 2));
  tw.seconds(0.5f);
  ASSERT_TRUE(shown("Canvas/MainMenuPage"));
  EXPECT_EQ(text("Canvas/MainMenuPage/Coins/Amount"), "300");

  play.tap("Canvas/MainMenuPage/GunsButton");
  ASSERT_TRUE(shown("Canvas/GunPage"));
  EXPECT_TRUE(shown("UpgradeSet/GunModel1")) << "the 3D gun beside the page";
  EXPECT_FALSE(shown("Canvas/GunPage/BuyButton")) << "gun 0 is owned";
  {  // a mouse drag over the gun turns it
    ns::Transform& gun = tw.world.find("UpgradeSet/GunModel1")->transform();
    const float yaw = gun.eulerAngles().y;
    auto& input = *tw.world.system<ns::Input>()->scripted();
    // The press gets a frame of its own, then five moves of 8 take x from 640 to 680, one frame
    // apiece, so the drag arrives as movement between frames.
    input.press(0, {640, 360});
    tw.frames(1);
    for (int step = 1; step <= 5; ++step) {
      input.move(0, {640 + 8.0f * static_cast<float>(step), 360});
      tw.frames(1);
    }
    input.release(0);
    tw.frames(1);
    // Compares only the size of the turn, so either direction passes.
    EXPECT_GT(std::abs(gun.eulerAngles().y - yaw), 1.0f);
  }
  play.tap("Canvas/GunPage/NextButton");
  EXPECT_TRUE(shown("UpgradeSet/GunModel2"));
  EXPECT_FALSE(shown("UpgradeSet/GunModel1"));
  EXPECT_EQ(text("Canvas/GunPage/BuyButton/Price"), "250");
  play.tap("Canvas/GunPage/BuyButton");
  EXPECT_FALSE(shown("Canvas/GunPage/BuyButton"));
  EXPECT_EQ(text("Canvas/GunPage/Coins/Amount"), "50");
  play.tap("Canvas/GunPage/SelectButton");

  ASSERT_TRUE(shown("Canvas/MissionPage"));
  EXPECT_FALSE(tw.world.find("Canvas/MissionPage/Levels/Level2")->getComponent<ns::UIButton>()->interactable);
  play.tap("Canvas/MissionPage/Levels/Level1");
  ASSERT_TRUE(reach("InGame", 1));
  EXPECT_EQ(text("Canvas/Percent"), "0 %");
  ASSERT_TRUE(reach("GameScene", 10));

  ASSERT_NE(CharacterController::Obj.get(), nullptr);
  EXPECT_TRUE(CharacterController::Obj->Allguns[1]->activeSelf()) << "the mission carries gun 1";
  tw.seconds(1.5f);
  play.tap("Canvas/Briefing/StartButton");
  tw.seconds(1.5f);
  ASSERT_TRUE(GameController::instance->isGameStarted);
  play.playToTheEnd();
  ASSERT_TRUE(play.resultShown());
  EXPECT_EQ(text("Canvas/ResultPage/Title"), "Mission Completed");
  EXPECT_TRUE(shown("Canvas/ResultPage/Next")) << "level 2 is open now";

  play.tap("Canvas/ResultPage/Menu");
  ASSERT_TRUE(reach("MenuScene", 1));
  tw.frames(2);
  ASSERT_TRUE(shown("Canvas/MainMenuPage"));
  EXPECT_EQ(text("Canvas/MainMenuPage/Coins/Amount"), "150") << "50 left after the gun, 100 for level 1";
  EXPECT_EQ(store->getInt("totalCoins"), 150);
  // One character per gun in row order: guns 0 and 1 are owned, the other three are not.
  EXPECT_EQ(store->getString("vehicleBought"), "11000");
  EXPECT_EQ(store->getInt("isLevelUnlocked"), 2);
  EXPECT_EQ(store->getInt("currentlevel"), 1);
  EXPECT_EQ(store->getInt("selectedGun"), 1);
}

}  // namespace
