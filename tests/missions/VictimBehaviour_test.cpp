// The civilian: her bar as health, the loss with the result page 2 s later, a win that overtakes the
// loss, and her speech line.
#include "MissionScene.h"
#include "platform/anim/AnimationSystem.h"

using missiontest::MissionScene;

namespace {
ns::UIImage& bar(MissionScene& s) { return s.comp<ns::UIImage>("Levels/Level1/Victim/Bar"); }
VictimBehaviour& victim(MissionScene& s) { return s.comp<VictimBehaviour>("Levels/Level1/Victim"); }
}  // namespace

TEST(Victim, TwentyBitesEmptyTheBarAndTheResultPageFollowsTwoSecondsLater) {
  MissionScene s;
  s.frames(1);
  EXPECT_EQ(VictimBehaviour::_instance.get(), &victim(s));
  for (int i = 0; i < 19; ++i) victim(s).ApplyDamage(5);
  EXPECT_GT(bar(s).fillAmount.value(), 0.04f);
  EXPECT_FALSE(GameController::isLevelFail);
  victim(s).ApplyDamage(5);
  EXPECT_EQ(bar(s).fillAmount.value(), 0.0f);
  EXPECT_TRUE(GameController::isLevelFail);
  s.play(1.9f);
  EXPECT_FALSE(s.resultPage().activeSelf());
  s.play(0.15f);
  ASSERT_TRUE(s.resultPage().activeSelf());
  EXPECT_EQ(s.shown("HUD/ResultPage/Title"), "Mission Failed");
}

TEST(Victim, OneShotLosesAtOnceAndFurtherDamageChangesNothingMore) {
  MissionScene s;
  s.store().setInt("totalCoins", 300);
  s.frames(1);
  victim(s).ApplyDamage(100);
  EXPECT_TRUE(GameController::isLevelFail);
  EXPECT_EQ(bar(s).fillAmount.value(), 0.0f);
  s.play(1.0f);
  victim(s).ApplyDamage(5);  // schedules the page once more; showing it again changes nothing
  s.play(2.1f);
  EXPECT_TRUE(s.resultPage().activeSelf());
  EXPECT_EQ(s.shown("HUD/ResultPage/Title"), "Mission Failed");
  EXPECT_EQ(GameEnums::totalCoins(s.store()), 300);
  EXPECT_EQ(bar(s).fillAmount.value(), 0.0f);
}

// The civilian dies, and the last kill comes within the 2 s before the page: the page shows a win.
TEST(Victim, ALastKillWithinTheTwoSecondsTurnsTheLossIntoAWin) {
  MissionScene s;
  s.store().setInt("currentlevel", 0);
  s.level().waveInfo.pop_back();
  s.frames(1);
  victim(s).ApplyDamage(100);
  s.play(1.0f);
  s.level().CheckZombieCount();
  s.level().CheckZombieCount();
  s.play(1.1f);
  ASSERT_TRUE(s.resultPage().activeSelf()) << "opened by the civilian's call";
  EXPECT_EQ(s.shown("HUD/ResultPage/Title"), "Mission Completed");
  EXPECT_EQ(GameEnums::totalCoins(s.store()), 100);
}

TEST(Victim, SpeechLineCyclesEveryTwoSeconds) {
  MissionScene s;
  const char* want[] = {"...", "Please save me!", "Help.", "Save me!", "Please save me!"};
  s.frames(1);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i * 2);
    s.play(i == 0 ? 1.9f : 2.0f);
    EXPECT_EQ(s.shown("Levels/Level1/Victim/Talk"), want[i]);
  }
}

TEST(Victim, AMissingBarIsLoggedAndDamageSkipped) {
  MissionScene s;
  victim(s).healthBarFiller = nullptr;
  s.frames(1);
  victim(s).ApplyDamage(100);
  EXPECT_FALSE(GameController::isLevelFail);
  EXPECT_EQ(s.log.count({"error", "healthBarFiller is not set"}), 1);
}

// The shipped civilian, shot: she plays her death (ends lying down), her calls for help stop and
// their line goes; a missing death clip is named in the log.
TEST(Victim, AShotCivilianFallsAndStopsCalling) {
  for (const bool withClip : {true, false}) {
    SCOPED_TRACE(withClip ? "shipped clip" : "no such clip");
    missiontest::clearStatics();
    missiontest::LogCapture log;
    nstest::TestWorld tw{nstest::gameAssets()};
    ns::AnimationSystem::install(tw.world);
    const ns::GameObject* original = tw.world.resource("Civilian");
    ASSERT_NE(original, nullptr);
    ns::GameObject& she = tw.world.instantiate(*original, ns::Vec3(0), ns::Quat(1, 0, 0, 0));
    ns::GameObject& bar = tw.world.createObject("Bar");
    bar.addComponent<ns::UIImage>().fillAmount = 1;
    ns::UIText& line = tw.world.createObject("Talk").addComponent<ns::UIText>();
    auto& victim = *she.getComponent<VictimBehaviour>();
    victim.healthBarFiller = bar.getComponent<ns::UIImage>();
    victim.helpTxt = &line;
    if (!withClip) victim.deathClip = "Nope";
    tw.seconds(2.5f);
    ASSERT_EQ(line.text, "Please save me!");
    victim.ApplyDamage(100);
    EXPECT_TRUE(victim.dead());
    tw.seconds(4.0f);
    EXPECT_FALSE(line.gameObject().activeSelf()) << "her line goes";
    EXPECT_EQ(line.text, "Please save me!") << "and it no longer cycles";
    const float bodyHeight = she.find("Body")->transform().localPosition().y;
    if (withClip) {
      EXPECT_LT(bodyHeight, 0.3f) << "she lies on the ground";
    } else {
      EXPECT_EQ(log.count({"error", "no clip 'Nope'"}), 1) << log.text();
    }
  }
}
