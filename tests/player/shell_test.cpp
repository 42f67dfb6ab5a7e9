// A casing clinks when it lands, and not again while the clink plays.
#include "player/shell.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestWorld.h"

namespace {

ns::Asset<ns::AudioClip> clink(const std::string& name) {
  return {name, std::make_shared<ns::AudioClip>(std::vector<std::int16_t>(4000, 0), 1, 8000, name)};  // 0.5 s
}

TEST(shell, ClinksOnLandingButNotAgainWhileTheClinkPlays) {
  nstest::TestWorld tw;
  tw.world.addSystem(std::make_unique<ns::PhysicsWorld>());
  ns::AudioSystem::install(tw.world);
  ns::GameObject& floor = tw.world.createObject("Floor");
  floor.addComponent<ns::BoxCollider>().size = {10, 1, 10};
  ns::GameObject& casing = tw.world.createObject("Casing");
  casing.transform().setPosition({0, 1.2f, 0});
  casing.addComponent<ns::BoxCollider>().size = {0.05f, 0.05f, 0.1f};
  casing.addComponent<ns::Rigidbody>().mass = 0.01f;
  auto& source = casing.addComponent<ns::AudioSource>();
  // Off, so that the source can only be started by the landing.
  source.playOnAwake = false;
  auto& clinker = casing.addComponent<shell>();
  clinker.myAudioSource = &source;
  clinker.shellsounds = {clink("a"), clink("b")};

  int frames = 0;
  // Capped at 120 frames, so that a casing that never clinks fails the check below instead of
  // looping forever.
  while (!source.isPlaying() && frames < 120) {
    tw.frames(1);
    ++frames;
  }
  ASSERT_TRUE(source.isPlaying()) << "landing on the floor clinks";
  tw.seconds(0.2f);
  const float position = source.time();
  // Called directly, with no frame between the two readings: a restart would put the position back
  // near 0 instead of about 0.2.
  clinker.onCollisionEnter(ns::Contact{&floor});  // a bounce while the clink plays
  EXPECT_NEAR(source.time(), position, 1e-4f) << "not restarted";
  tw.seconds(0.4f);
  ASSERT_FALSE(source.isPlaying());
  clinker.onCollisionEnter(ns::Contact{&floor});  // a later bounce clinks again
  EXPECT_TRUE(source.isPlaying());
}

}  // namespace
