// Clip player: positions and poses at known times, speed, once/loop, resume, events, scene files.
#include <gtest/gtest.h>

#include "support/TempPath.h"

#include <fstream>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/SceneBuilder.h"
#include "support/TestWorld.h"

namespace {
// Stands in for a game script that a clip event calls; it keeps the arguments, so a test sees both
// how often the event ran and with what.
struct ShellCounter : ns::Component {
  std::vector<int> shells;
  void shellOut(int n) { shells.push_back(n); }
};
}  // namespace

namespace ns {
// The clip's event finds the method by this registered name, so the string has to match the one in
// the clip file.
NS_REGISTER_COMPONENT(ShellCounter) { t.op("ShellOut", &ShellCounter::shellOut); }
}  // namespace ns

namespace {

// A rifle with the children that the two clips move: Slide for Recoil, Arm for Wave. The clips are
// loaded but stand still until a test plays one.
struct Clips : ::testing::Test {
  Clips() {
    ns::AnimationSystem::install(tw.world);
    slide = &tw.world.createObject("Slide", &rifle);
    tw.world.createObject("Hand", &tw.world.createObject("Arm", &rifle));
    shells = &rifle.addComponent<ShellCounter>();
    player = &rifle.addComponent<ns::ClipPlayer>();
    // Left on, the player would start its default clip by itself and shift the times the tests
    // count from.
    player->playAutomatically = false;
    player->clips = {asset("anim/Recoil.json"), asset("anim/Wave.json")};
  }
  ns::Asset<ns::AnimationClip> asset(const std::string& path) {
    return {path, tw.world.assets().load<ns::AnimationClip>(path)};
  }
  nstest::TestWorld tw;
  // Initialised after tw, whose world creates it; swapping the two lines would use a world that is
  // not built yet.
  ns::GameObject& rifle = tw.world.createObject("Rifle");
  ns::GameObject* slide = nullptr;
  ShellCounter* shells = nullptr;
  ns::ClipPlayer* player = nullptr;
};

TEST_F(Clips, NormalizedTimeAndPoseFollowThePlayPosition) {
  EXPECT_FLOAT_EQ(player->length("Recoil"), 1) << "the last key time";
  ASSERT_TRUE(player->play("Recoil"));
  struct At {
    int frames;  // more frames of 1/60 s
    float normalized, slideZ, scaleX;
    bool playing;
  };
  // 15 frames are 0.25 s, a quarter of the 1 s clip. In the last row the position is back at 0
  // while the scale stays at its end value 2, which shows that rewinding does not pose the rifle
  // again.
  const At at[] = {{15, 0.25f, -0.1f, 1.25f, true},
                   {15, 0.5f, -0.2f, 1.5f, true},
                   {15, 0.75f, -0.1f, 1.75f, true},
                   {15, 0, 0, 2, false}};  // ended: last pose kept, rewound
  for (const At& a : at) {
    tw.frames(a.frames);
    EXPECT_NEAR(player->normalizedTime("Recoil"), a.normalized, 1e-4f);
    EXPECT_NEAR(slide->transform().localPosition().z, a.slideZ, 1e-4f);
    EXPECT_NEAR(rifle.transform().localScale().x, a.scaleX, 1e-4f);
    EXPECT_EQ(player->isPlaying("Recoil"), a.playing);
  }
  EXPECT_EQ(shells->shells, std::vector<int>{2}) << "the event at 0.5 s ran once";
}

TEST_F(Clips, SpeedTwoHalvesThePlayDuration) {
  player->setSpeed("Recoil", 2);
  player->play("Recoil");
  // 1 s at speed 2 lasts 0.5 s, or 30 frames: still playing after 29, over on the next. The speed
  // set for the clip outlives the play.
  tw.frames(29);
  EXPECT_TRUE(player->isPlaying());
  tw.frames(1);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FLOAT_EQ(player->speed("Recoil"), 2);
}

TEST_F(Clips, APositionSetBeforePlayIsWherePlayResumes) {
  player->setNormalizedTime("Recoil", 0.5f);
  player->play("Recoil");
  tw.frames(15);
  // 0.5 plus 15 frames (0.25 s) gives 0.75, so the clip ends after 30 frames instead of 60.
  EXPECT_NEAR(player->time("Recoil"), 0.75f, 1e-4f);
  tw.frames(15);
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(Clips, LoopingClipsPlayUntilStoppedAndPlayingAnotherStopsTheFirst) {
  player->play("Wave");
  tw.frames(90);
  EXPECT_TRUE(player->isPlaying("Wave"));
  // 90 frames are one and a half rounds of a 1 s clip: the value keeps counting rounds and does
  // not wrap to 0.5, while the arm is posed as at 0.5 s.
  EXPECT_NEAR(player->normalizedTime("Wave"), 1.5f, 1e-3f);
  EXPECT_NEAR(rifle.find("Arm")->transform().localEulerAngles().z, 90, 0.01f);
  player->play("Recoil");
  EXPECT_FALSE(player->isPlaying("Wave"));
  EXPECT_TRUE(player->isPlaying("Recoil"));
  EXPECT_FLOAT_EQ(player->time("Wave"), 0) << "stopping rewinds";
  player->stop();
  EXPECT_FALSE(player->isPlaying());
  tw.world.time().timeScale = 0;
  player->play("Wave");
  tw.frames(30);
  EXPECT_FLOAT_EQ(player->time("Wave"), 0) << "time scale 0 holds clips";
}

TEST_F(Clips, UnknownClipNamesAreRefused) {
  // An unknown name gives false, and its length reads as 0; nothing is thrown.
  EXPECT_FALSE(player->play("Reload"));
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FLOAT_EQ(player->length("Reload"), 0);
}

TEST_F(Clips, SceneFilesSetControllersAndClipsAndAutomaticPlayStartsTheDefaultClip) {
  const auto file = nstest::tempPath("ns_anim_scene.json");
  // "clip" is the default and "clips" adds more. playAutomatically is not given, so Wave playing
  // below shows that it is on unless turned off.
  std::ofstream(file) << R"({"objects": [{"name": "Gun", "components": [
      {"type": "ClipPlayer", "clip": "anim/Wave.json", "clips": ["anim/Recoil.json"]},
      {"type": "Animator", "controller": "anim/Example.controller.json", "speed": 0.5}],
    "children": [{"name": "Arm"}]}]})";
  ns::SceneBuilder b(tw.world, file, "scenes/AnimTest.json");
  ASSERT_TRUE(b.runAll()) << b.error();
  auto roots = b.takeRoots();
  // Moves the built tree into the world. The checks below follow with no frame run, so the clip
  // has to be started by then.
  ns::GameObject& gun = tw.world.attach(std::move(roots.front()));
  auto* p = gun.getComponent<ns::ClipPlayer>();
  auto* a = gun.getComponent<ns::Animator>();
  ASSERT_TRUE(p && a);
  EXPECT_TRUE(p->isPlaying("Wave"));
  EXPECT_FLOAT_EQ(p->length("Recoil"), 1);
  EXPECT_EQ(a->currentStateName(), "Idle");
  EXPECT_FLOAT_EQ(a->speed, 0.5f);
}

}  // namespace
