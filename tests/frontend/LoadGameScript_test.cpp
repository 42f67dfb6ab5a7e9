// The loading screen between the menu and a mission.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MenuWorld.h"
#include "platform/ui/UIImage.h"

namespace {

// Checks the loading screen on the real loading scene: how progress becomes a label, a bar and
// permission to switch, and how a load ends. One test feeds FollowProgress() by hand; the others
// set LoadGameScript::levelName, or leave it empty, before loading "InGame" and then just run
// frames. The name has to be set first because the screen takes it from that static slot.
class LoadingScreenTest : public menutest::MenuWorld {
 protected:
  LoadingScreenTest() : MenuWorld(nstest::gameAssets()) { tw.world.scenes().loadBuildList(); }

  // Null once the loading scene has been replaced, so label() may be called only while that scene
  // lasts.
  LoadGameScript* screen() const {
    auto found = tw.world.findObjectsOfType<LoadGameScript>();
    return found.empty() ? nullptr : found.front();
  }
  std::string label() const { return screen()->_loadingText->text; }
};

TEST_F(LoadingScreenTest, ThePercentageIsTruncatedAndTheSwitchIsAllowedFromPointEightyFive) {
  ASSERT_TRUE(tw.world.scenes().loadNow("InGame"));
  LoadGameScript* s = screen();
  ASSERT_NE(s, nullptr);
  struct Case {
    float progress;
    const char* label;
    bool switches;
  };
  // 0.849 is the telling row: rounding would show 85 % while the switch is still refused, whereas
  // cutting off the fraction gives 84 %.
  for (const Case& c : {Case{0, "0 %", false}, Case{0.427f, "42 %", false}, Case{0.849f, "84 %", false},
                        Case{0.85f, "85 %", true}, Case{0.9f, "90 %", true}}) {
    SCOPED_TRACE(c.progress);
    // Cleared for each row, so a true value can only come from the call being checked.
    s->ChangeScene = false;
    EXPECT_EQ(s->FollowProgress(c.progress), c.switches);
    EXPECT_EQ(label(), c.label);
    EXPECT_EQ(s->ChangeScene, c.switches);
    EXPECT_FLOAT_EQ(s->progressBar->fillAmount, c.progress) << "the bar follows the same progress";
  }
}

TEST_F(LoadingScreenTest, TheLabelWaitsTwoSecondsThenTheGameSceneReplacesTheLoadingScene) {
  LoadGameScript::levelName = "GameScene";
  ASSERT_TRUE(tw.world.scenes().loadNow("InGame"));
  // At 60 frames a second, 119 frames end one short of the two-second wait.
  for (int frame = 0; frame < 119; ++frame) {
    tw.frames(1);
    ASSERT_EQ(label(), "0 %") << "frame " << frame;
  }
  std::vector<int> shown;  // the percentages seen while the loading scene lasted
  // The limit of 600 frames turns a load that never ends into a failed check. The label is read
  // before the frame runs, because that frame may remove the screen.
  for (int frame = 0; frame < 600 && tw.world.scenes().activeName() == "InGame"; ++frame) {
    shown.push_back(std::stoi(label()));
    tw.frames(1);
  }
  EXPECT_EQ(tw.world.scenes().activeName(), "GameScene");
  // Equal neighbours pass too, as several frames may show the same percentage.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the percentage only rises";
  EXPECT_GT(shown.back(), 0) << "the label followed the load";
}

TEST_F(LoadingScreenTest, WithNoSceneNamedTheLoadingSceneStays) {
  ASSERT_TRUE(tw.world.scenes().loadNow("InGame"));
  // Twice the wait before a load would begin; the fixture has cleared the scene name, so no load
  // is started.
  tw.seconds(4);
  EXPECT_EQ(tw.world.scenes().activeName(), "InGame");
  EXPECT_EQ(label(), "0 %");
  EXPECT_FALSE(screen()->_async);
}

// A load that fails keeps the percentage where it was, shows why, and goes back to the menu
// five seconds later: the player is not left on a screen that never ends.
TEST_F(LoadingScreenTest, AFailedLoadShowsWhyAndGoesBackToTheMenu) {
  LoadGameScript::levelName = "NoSuchScene";
  ASSERT_TRUE(tw.world.scenes().loadNow("InGame"));
  const ns::GameObject* failure = tw.world.find("Canvas/Failure");
  ASSERT_NE(failure, nullptr);
  EXPECT_FALSE(failure->activeSelf()) << "hidden while nothing failed";
  // Just past the two-second wait, when the load has been tried and has failed.
  tw.seconds(2.1f);
  ASSERT_TRUE(screen()->_async && screen()->_async->failed());
  EXPECT_TRUE(failure->activeSelf());
  const std::string shown = failure->getComponent<ns::UIText>()->text;
  EXPECT_NE(shown.find("could not be loaded"), std::string::npos) << shown;
  EXPECT_NE(shown.find("'NoSuchScene'"), std::string::npos) << "names what failed: " << shown;
  EXPECT_EQ(label(), "0 %") << "the percentage stays";
  // Stops about 0.2 s before the return is due; the half second run afterwards carries it past
  // that point.
  tw.seconds(LoadGameScript::kBackToMenu - 0.3f);
  EXPECT_EQ(tw.world.scenes().activeName(), "InGame") << "the reason stays up to be read";
  tw.seconds(0.5f);
  EXPECT_EQ(tw.world.scenes().activeName(), "MenuScene");
}

}  // namespace
