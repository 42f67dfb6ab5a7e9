// The game controller: fog and the player's placement at start, kill texts with their praise clips,
// the message line and its hide that is never cancelled.
#include <glm/gtc/epsilon.hpp>

#include "MissionScene.h"

using missiontest::clip;
using missiontest::MissionScene;

namespace {
/// The kill-text copies under the HUD (the template itself excluded).
std::vector<ns::GameObject*> killTexts(MissionScene& s) {
  std::vector<ns::GameObject*> out;
  ns::GameObject& hud = s.obj("HUD");
  // The template is told apart by address, because the name and component checks below could match
  // it as well.
  const ns::GameObject& tmpl = s.obj("HUD/KillText");
  for (const auto& ch : hud.children())
    if (ch.get() != &tmpl && ch->getComponent<ns::UIText>() && ch->name().find("KillText") != std::string::npos)
      out.push_back(ch.get());
  // Child order is kept, so the tests can take back() as the newest copy.
  return out;
}
}  // namespace

TEST(GameController, CreationClearsTheOutcomeLeftByAnEarlierVisit) {
  // Loading is put off so that the static flags can be set first, as if left over from an earlier
  // scene.
  MissionScene s(false);
  GameController::isLevelComplete = true;
  GameController::isLevelFail = true;
  s.loadScene();
  EXPECT_FALSE(GameController::isLevelComplete);
  EXPECT_FALSE(GameController::isLevelFail);
  EXPECT_EQ(GameController::instance.get(), &s.gc());
}

TEST(GameController, TurnsFogOnAndPlacesThePlayerAtTheStartPointAfterAFifthOfASecond) {
  MissionScene s;
  EXPECT_FALSE(s.w.renderSettings().fog) << "the scene's own setting";
  // Moved away from the start point before the first frame, so that the later placement can be
  // seen to happen.
  s.playerObj->transform().setPosition({9, 9, 9});
  s.frames(1);
  EXPECT_TRUE(s.w.renderSettings().fog);
  EXPECT_EQ(s.playerObj->transform().position(), ns::Vec3(9, 9, 9)) << "not in the first frame";
  // About 0.15 s plus one frame is still short of the 0.2 s delay; the further 0.1 s below passes
  // it.
  s.play(0.15f);
  EXPECT_EQ(s.playerObj->transform().position(), ns::Vec3(9, 9, 9));
  s.play(0.1f);
  EXPECT_EQ(s.playerObj->transform().localPosition(), ns::Vec3(5, 0, -3));
  const ns::Quat want = s.obj("Levels/Level1/Start").transform().rotation();
  // Quaternions are compared component by component, so one with all signs flipped would fail
  // although it is the same rotation.
  EXPECT_TRUE(glm::all(glm::epsilonEqual(s.playerObj->transform().rotation(), want, 1e-5f)));
}

// Every praise text speaks its own clip; any other text floats silently.
TEST(GameController, KillTextsFloatUnderTheHudAndSpeakTheirPraise) {
  MissionScene s;
  GameController& gc = s.gc();
  // Pairs each text with a pointer to the controller field that holds its clip, so one loop can
  // both fill and check all the fields.
  const std::pair<const char*, ns::Asset<ns::AudioClip> GameController::*> table[] = {
      {"Excellent Shot.", &GameController::excellent},
      {"Fantastic.", &GameController::fantastic},
      {"Awsome.", &GameController::awsome},
      {"Good shot.", &GameController::goodShot},
      {"crazy.", &GameController::crazy},
      {"Amazing.", &GameController::amazing},
      {"Marvelous.", &GameController::marvelous},
      {"Tricky shot.", &GameController::trickyshot},
  };
  // Each field gets a clip of its own, so a text wired to the wrong field shows up in the
  // comparison below.
  for (const auto& [text, field] : table) gc.*field = clip(text);
  s.frames(1);
  ns::AudioSource& src = s.comp<ns::AudioSource>("GameController/Praise");
  std::size_t copies = 0;
  for (const auto& [text, field] : table) {
    SCOPED_TRACE(text);
    gc.ShowKillTextEffect(text);
    auto texts = killTexts(s);
    // No time passes inside the loop, so earlier copies are still there and the count grows by one
    // for each text.
    ASSERT_EQ(texts.size(), ++copies);
    EXPECT_EQ(texts.back()->getComponent<ns::UIText>()->text, text);
    EXPECT_EQ(texts.back()->transform().localPosition(), ns::Vec3(0, 88, 0));
    EXPECT_TRUE(src.clip == gc.*field);
    EXPECT_TRUE(src.isPlaying());
  }
  // Clears what the last praise left behind; otherwise the checks below could not tell a silent
  // text from one that plays a clip.
  src.stop();
  src.clip = {};
  gc.ShowKillTextEffect("Splendid.");
  EXPECT_EQ(killTexts(s).size(), copies + 1) << "an unknown text still floats";
  EXPECT_EQ(killTexts(s).back()->getComponent<ns::UIText>()->text, "Splendid.");
  EXPECT_FALSE(src.isPlaying());
  EXPECT_FALSE(src.clip);
  // The text is written to the copy, so the template keeps its own wording.
  EXPECT_EQ(s.shown("HUD/KillText"), "template");
}

TEST(GameController, ASecondPraiseCutsTheFirstOff) {
  MissionScene s;
  s.gc().crazy = clip("crazy", 2);
  s.gc().amazing = clip("amazing", 2);
  s.frames(1);
  ns::AudioSource& src = s.comp<ns::AudioSource>("GameController/Praise");
  s.gc().ShowKillTextEffect("crazy.");
  // The first praise gets half a second of play, so a source that merely carried on would report
  // about 0.5 rather than 0 below.
  s.play(0.5f);
  s.gc().ShowKillTextEffect("Amazing.");
  EXPECT_TRUE(src.clip == s.gc().amazing);
  EXPECT_NEAR(src.time(), 0, 1e-4) << "played from the start";
  // The praise plays as the source's own clip and not as a one-shot, which would sound over the
  // first one.
  EXPECT_EQ(src.oneShotCount(), 0);
  // Only the sound is replaced; both texts go on floating.
  EXPECT_EQ(killTexts(s).size(), 2u);
}

// "Great Job..." for 2 s, then 1 s later "Oops..." for 5 s: the first hide takes the second away.
TEST(GameController, AnEarlierHideTakesALaterMessageAway) {
  MissionScene s;
  s.frames(1);
  ns::GameObject& line = s.obj("HUD/Extra");
  EXPECT_FALSE(line.activeSelf()) << "hidden by the HUD at start";
  s.gc().ShowExtraText("Great Job. Level Complete.", 2);
  EXPECT_TRUE(line.activeSelf());
  s.play(1.0f);
  // This message would be due to hide at 6 s, but the hide set by the first is still pending for 2
  // s.
  s.gc().ShowExtraText("Oops!!! You killed Lady.", 5);
  EXPECT_EQ(s.shown("HUD/Extra"), "Oops!!! You killed Lady.");
  // Now at about 1.95 s, just before the first hide; the next 0.1 s carries the clock past 2 s.
  s.play(0.95f);
  EXPECT_TRUE(line.activeSelf());
  s.play(0.1f);
  EXPECT_FALSE(line.activeSelf()) << "hidden 1 s after the second message appeared";
}
