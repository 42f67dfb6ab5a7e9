// The HUD: its creation and start steps, the briefing slide and the hand-over of play, fire and
// zoom buttons, interface sounds and the result page.
#include "MissionScene.h"
#include "frontend/DisableExtraEffectText.h"

using missiontest::clip;
using missiontest::MissionScene;

TEST(Hud, CreationClearsThreeControlFlagsAndKeepsJump) {
  // Passing false holds back the scene load. The constructor clears these flags itself, so they
  // are raised after it and before loadScene(), which leaves the load as the only thing that can
  // lower them.
  MissionScene s(false);
  GameUiManager::Enableshoot = GameUiManager::Enablezoom = GameUiManager::CheckCrouch = true;
  GameUiManager::CheckJump = true;
  s.loadScene();
  EXPECT_EQ(GameUiManager::instance.get(), &s.hud());
  EXPECT_FALSE(GameUiManager::Enableshoot);
  EXPECT_FALSE(GameUiManager::Enablezoom);
  EXPECT_FALSE(GameUiManager::CheckCrouch);
  EXPECT_TRUE(GameUiManager::CheckJump);
}

TEST(Hud, StartHidesControlsSlidesTheBriefingInAndWritesItAfterATenthOfASecond) {
  MissionScene s;
  ns::GameObject& briefing = s.obj("HUD/Briefing");
  ns::AudioSource& ambience = s.comp<ns::AudioSource>("HUD/Ambience");
  // The clip has to be in place before the first frame, because the HUD's start step runs in that
  // frame and starts the ambience.
  ambience.clip = clip("ambience", 30);
  s.frames(1);
  EXPECT_FALSE(s.comp<ns::UIImage>("HUD/Scope").enabled());
  EXPECT_TRUE(ambience.isPlaying());
  EXPECT_FALSE(s.obj("HUD/Controls").activeSelf());
  EXPECT_FALSE(s.obj("HUD/Extra").activeSelf());
  // One frame has already moved the panel a little from -1000, so the check is a bound and not an
  // exact position.
  EXPECT_LT(briefing.transform().position().x, -900) << "slides in from x -1000";
  EXPECT_EQ(briefing.transform().position().y, 360);
  EXPECT_EQ(s.shown("HUD/Briefing/Help"), "briefing");
  s.play(0.1f);
  EXPECT_EQ(s.shown("HUD/Briefing/Help"), "Clear the gate.");
  // Together with the first frame and the 0.1 s above, this passes the end of the 1 s slide.
  s.play(1.0f);
  EXPECT_NEAR(briefing.transform().position().x, 640, 1e-3) << "back where the scene placed it after 1 s";
}

TEST(Hud, StartTheGameSlidesTheBriefingOutAndReleasesPlayOneSecondLater) {
  MissionScene s;
  // 1.2 s lets the slide-in finish, so the only movement measured below is the slide-out.
  s.play(1.2f);
  ns::GameObject& briefing = s.obj("HUD/Briefing");
  s.hud().StartTheGame();
  // The two waits bracket the one-second mark: nothing is released at 0.9 s, and everything is at
  // 0.9 + 0.15 = 1.05 s.
  s.play(0.9f);
  EXPECT_FALSE(s.gc().isGameStarted);
  EXPECT_FALSE(s.obj("HUD/Controls").activeSelf());
  EXPECT_TRUE(briefing.activeSelf());
  EXPECT_GT(briefing.transform().position().x, 2000) << "on its way out to x 5000";
  s.play(0.15f);
  EXPECT_TRUE(s.gc().isGameStarted);
  EXPECT_TRUE(s.obj("HUD/Controls").activeSelf());
  EXPECT_FALSE(briefing.activeSelf());
}

TEST(Hud, ZoomTwiceReturnsToTheCrosshairWithClipOneThenClipZero) {
  MissionScene s;
  GameUiManager& hud = s.hud();
  // Each clip() call makes a distinct asset, so the equality checks below tell which index was
  // chosen: 1 on zooming in, 0 on zooming out.
  hud.Othersoundclips = {clip("out"), clip("in")};
  s.frames(1);
  ns::AudioSource& src = s.comp<ns::AudioSource>("HUD/UISound");
  ns::UIImage& crosshair = s.comp<ns::UIImage>("HUD/Controls/Crosshair");
  hud.CheckZoomstatus();
  EXPECT_TRUE(GameUiManager::Enablezoom);
  EXPECT_FALSE(crosshair.enabled());
  EXPECT_TRUE(src.clip == hud.Othersoundclips[1]);
  EXPECT_TRUE(src.isPlaying());
  hud.CheckZoomstatus();
  EXPECT_FALSE(GameUiManager::Enablezoom);
  EXPECT_TRUE(crosshair.enabled());
  EXPECT_TRUE(src.clip == hud.Othersoundclips[0]);
}

TEST(Hud, FireButtonSetsTheFlagAndReleaseAlwaysClearsIt) {
  MissionScene s;
  s.frames(1);
  GameUiManager& hud = s.hud();
  // The fixture leaves the finger id at -1, so it is set to 3 first. Without that, the check after
  // the release would pass even if Stopshootnow() did nothing.
  Virtualjoystick::Fingerid1 = 3;
  hud.Stopshootnow();  // never pressed
  EXPECT_FALSE(GameUiManager::Enableshoot);
  EXPECT_EQ(Virtualjoystick::Fingerid1, -1);
  hud.Shootnow();
  EXPECT_TRUE(GameUiManager::Enableshoot);
  hud.Stopshootnow();
  EXPECT_FALSE(GameUiManager::Enableshoot);
  EXPECT_EQ(Virtualjoystick::Fingerid1, -1);
  hud.CheckTouchStart();
  EXPECT_TRUE(hud.IsTouch);
  hud.CheckTouchEnd();
  EXPECT_FALSE(hud.IsTouch);
}

TEST(Hud, AnInterfaceClipOutsideTheListIsLoggedAndNothingPlays) {
  MissionScene s;
  // With one entry the only valid index is 0, which makes 1 the first index past the end.
  s.hud().Othersoundclips = {clip("out")};
  s.frames(1);
  s.hud().Playothersoundsource(1);
  EXPECT_FALSE(s.comp<ns::AudioSource>("HUD/UISound").isPlaying());
  EXPECT_EQ(s.log.count({"error", "Othersoundclips has no clip 1"}), 1);
}

TEST(Hud, ASecondShowResultPageNeitherPaysAgainNorChangesThePage) {
  MissionScene s;
  // Stored level index 0 earns 100 coins, so the first call takes the balance from 50 to 150. A
  // second payment would show as 250.
  s.store().setInt("currentlevel", 0);
  s.store().setInt("totalCoins", 50);
  s.frames(1);
  s.obj("HUD/Controls").setActive(true);
  GameController::isLevelComplete = true;
  s.hud().ShowResultPage();
  EXPECT_TRUE(s.resultPage().activeSelf());
  EXPECT_FALSE(s.obj("HUD/Controls").activeSelf());
  EXPECT_EQ(GameEnums::totalCoins(s.store()), 150);
  // This frame runs the result page's start step, which clears both outcome flags. The win flag is
  // raised again below so that the second call has a win it could wrongly pay for.
  s.frames(1);
  GameController::isLevelComplete = true;  // even with the flag raised again
  s.hud().ShowResultPage();
  s.frames(1);
  EXPECT_EQ(GameEnums::totalCoins(s.store()), 150);
  EXPECT_EQ(s.shown("HUD/ResultPage/Cash"), "Total Cash : 150");
}

// Lost or won while the briefing slides out (walking into the acid with W held): the controls stay
// hidden behind the result page and the zombies stay frozen.
TEST(Hud, AnOutcomeDuringTheBriefingsSlideOutKeepsPlayFromStarting) {
  for (const bool won : {false, true}) {
    SCOPED_TRACE(won ? "won" : "lost");
    MissionScene s;
    s.play(1.2f);
    s.hud().StartTheGame();
    s.play(0.5f);
    (won ? GameController::isLevelComplete : GameController::isLevelFail) = true;
    s.hud().ShowResultPage();
    // The outcome comes 0.5 s into the one-second hand-over. One more second brings the clock to
    // 1.5 s, past the moment when play would have started, so a hand-over still pending would show
    // up here.
    s.play(1.0f);
    EXPECT_FALSE(s.gc().isGameStarted) << "the zombies are not released";
    EXPECT_FALSE(s.obj("HUD/Controls").activeSelf());
    EXPECT_TRUE(s.resultPage().activeSelf());
  }
}

// The result page takes the screen: the scope drops, the blood overlay fades, the message line and
// kill texts go, and later messages do not show over it.
TEST(Hud, TheResultPageDropsTheScopeFadesTheBloodAndHidesTheMessages) {
  MissionScene s;
  ns::UIImage& blood = s.w.createObject("Blood", &s.obj("HUD")).addComponent<ns::UIImage>();
  // The overlay is created by the test and wired to the HUD by hand, before the first frame.
  s.hud().Hiteffect = &blood;
  // The component goes on the kill text template, so a search by type finds the template as well
  // as the copies made from it.
  s.obj("HUD/KillText").addComponent<DisableExtraEffectText>();
  s.frames(1);
  s.hud().CheckZoomstatus();
  // The HUD's start step switches the scope off, so it is switched on by hand. Otherwise the check
  // after the result page would pass without the page doing anything.
  s.comp<ns::UIImage>("HUD/Scope").setEnabled(true);
  // The 5 s duration is far longer than the 0.5 s played below, so a hidden message line is the
  // page's doing and not a timeout.
  s.gc().ShowExtraText("Oops!!! You killed Lady.", 5);
  s.gc().ShowKillTextEffect("Awsome.");
  s.frames(1);
  std::vector<DisableExtraEffectText*> kills = s.w.findObjectsOfType<DisableExtraEffectText>();
  ASSERT_EQ(kills.size(), 2u) << "the template and one copy";

  GameController::isLevelFail = true;
  s.hud().ShowResultPage();
  // The same two messages are sent again with the page already open, to check that they are held
  // back as well as cleared.
  s.gc().ShowExtraText("Oops!!! You killed Lady.", 5);
  s.gc().ShowKillTextEffect("Awsome.");
  s.tw.seconds(0.5f);
  EXPECT_FALSE(GameUiManager::Enablezoom);
  EXPECT_FALSE(s.comp<ns::UIImage>("HUD/Scope").enabled());
  EXPECT_NEAR(blood.fadeAlpha(), 0, 1e-3f);
  EXPECT_FALSE(s.obj("HUD/Extra").activeSelf());
  EXPECT_TRUE(s.w.findObjectsOfType<DisableExtraEffectText>().empty()) << "no kill text is shown";
}
