// The groan stream and the death cries of a mission.
#include "enemies/RandomZombieSounds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "missions/GameController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

namespace {

// A silent mono clip of `seconds` at 8 kHz.
ns::Asset<ns::AudioClip> clip(const std::string& name, float seconds) {
  const auto frames = static_cast<std::size_t>(seconds * 8000);
  return {name, std::make_shared<ns::AudioClip>(std::vector<std::int16_t>(frames, 0), 1, 8000, name)};
}

struct Ambience {
  Ambience() {
    tw.world.createObject("GameController").addComponent<GameController>();
    ns::GameObject& o = tw.world.createObject("ZombieSounds");
    groans = &o.addComponent<ns::AudioSource>();
    cries = &o.addComponent<ns::AudioSource>();
    sounds = &o.addComponent<RandomZombieSounds>();
    sounds->zombieRandomSrc = groans;
    sounds->zombieDieSrc = cries;
    sounds->allSoundClips = {clip("groan1", 0.5f), clip("groan2", 0.5f), clip("groan3", 0.5f)};
    sounds->zombieDieClips = {clip("cry1", 1), clip("cry2", 1), clip("cry3", 1)};
  }
  ~Ambience() {
    GameController::isLevelComplete = false;
    GameController::isLevelFail = false;
  }
  nstest::TestWorld tw;
  ns::AudioSource* groans = nullptr;
  ns::AudioSource* cries = nullptr;
  RandomZombieSounds* sounds = nullptr;
};

TEST(ZombieAmbience, GroansFollowOneAnotherUntilTheMissionEnds) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    Ambience a;
    EXPECT_EQ(RandomZombieSounds::instance.get(), a.sounds);
    std::vector<std::string> heard;
    for (int frame = 0; frame < 150; ++frame) {  // 2.5 s: five clips of 0.5 s back to back
      a.tw.frames(1);
      ASSERT_TRUE(a.groans->isPlaying()) << "frame " << frame;
      if (heard.empty() || a.groans->time() < 0.02f) heard.push_back(a.groans->clip->name());
    }
    EXPECT_GE(heard.size(), 5u);

    (won ? GameController::isLevelComplete : GameController::isLevelFail) = true;
    const std::string last = a.groans->clip->name();
    a.tw.seconds(0.3f);  // the clip of the moment may run to its end...
    a.tw.seconds(0.5f);
    EXPECT_FALSE(a.groans->isPlaying());  // ...but no new groan starts
    EXPECT_EQ(a.groans->clip->name(), last);
  }
}

TEST(ZombieAmbience, TwoDeathsInOneFrameLeaveTheSecondCryPlayingFromItsStart) {
  Ambience a;
  a.tw.frames(1);
  ns::Random replay = a.tw.world.random();  // the same draws the component is about to make
  replay.range(0, 3);
  const int second = replay.range(0, 3);
  a.sounds->PlayZombieDieSound();
  a.sounds->PlayZombieDieSound();
  EXPECT_EQ(a.cries->clip, a.sounds->zombieDieClips[static_cast<std::size_t>(second)]);
  EXPECT_EQ(a.cries->oneShotCount(), 0);
  a.tw.seconds(0.4f);
  EXPECT_TRUE(a.cries->isPlaying());
  a.sounds->PlayZombieDieSound();  // a later death cuts the cry off and starts over
  EXPECT_TRUE(a.cries->isPlaying());
  EXPECT_NEAR(a.cries->time(), 0, 1e-3f);
}

TEST(ZombieAmbience, EmptyClipListsPlayNothingAndDoNotFail) {
  Ambience a;
  a.sounds->allSoundClips.clear();
  a.sounds->zombieDieClips.clear();
  a.tw.frames(5);
  a.sounds->PlayZombieDieSound();
  EXPECT_FALSE(a.groans->isPlaying());
  EXPECT_FALSE(a.cries->isPlaying());
}

}  // namespace
