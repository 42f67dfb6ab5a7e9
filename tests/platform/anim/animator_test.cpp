// Animator: triggers consumed by transitions, bool/int/float conditions, exit time, damping, speed, pose.
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/GameObject.h"
#include "support/TestWorld.h"

namespace {

struct Animating : ::testing::Test {
  Animating() {
    ns::AnimationSystem::install(tw.world);
    arm = &tw.world.createObject("Arm", &zombie);
    hand = &tw.world.createObject("Hand", arm);
    anim = &zombie.addComponent<ns::Animator>();
    anim->controller = {"anim/Example.controller.json",
                        tw.world.assets().load<ns::AnimatorController>("anim/Example.controller.json")};
  }
  nstest::TestWorld tw;
  ns::GameObject& zombie = tw.world.createObject("Zombie");
  ns::GameObject* arm = nullptr;
  ns::GameObject* hand = nullptr;
  ns::Animator* anim = nullptr;
};

TEST_F(Animating, StartsInTheDefaultStateWithTheParameterDefaults) {
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_TRUE(anim->getBool("grounded"));
  EXPECT_EQ(anim->getInteger("AnimCount"), 0);
  EXPECT_FLOAT_EQ(anim->getFloat("speed"), 0);
  EXPECT_FALSE(anim->isTriggerSet("Walk"));
}

TEST_F(Animating, ATriggerIsConsumedByTheTransitionThatUsesIt) {
  anim->setTrigger("Walk");
  tw.frames(1);
  EXPECT_TRUE(anim->isInState("Walk"));
  EXPECT_FALSE(anim->isTriggerSet("Walk"));
  tw.frames(10);
  EXPECT_TRUE(anim->isInState("Walk")) << "Walk -> Idle also needs the trigger, which was used up";
  anim->setTrigger("Walk");
  tw.frames(1);
  EXPECT_TRUE(anim->isInState("Idle"));
}

TEST_F(Animating, ATriggerStaysSetUntilATransitionTestsIt) {
  anim->setTrigger("Dead1");
  tw.frames(1);
  ASSERT_TRUE(anim->isInState("Dead1"));
  anim->setTrigger("Shrug");  // no transition out of Dead1 tests it
  anim->setTrigger("Dead1");  // "any -> Dead1" does not leave Dead1 for itself
  tw.frames(30);
  EXPECT_TRUE(anim->isInState("Dead1"));
  EXPECT_TRUE(anim->isTriggerSet("Shrug"));
  EXPECT_TRUE(anim->isTriggerSet("Dead1"));
  anim->resetTrigger("Shrug");
  EXPECT_FALSE(anim->isTriggerSet("Shrug"));
}

TEST_F(Animating, BoolIntAndFloatConditionsChooseTheTransitions) {
  struct Step {
    const char* what;
    std::function<void(ns::Animator&)> act;
    const char* expected;
  };
  const Step steps[] = {
      {"grounded false", [](auto& a) { a.setBool("grounded", false); }, "Falling"},
      {"grounded true", [](auto& a) { a.setBool("grounded", true); }, "Idle"},
      {"AnimCount 1", [](auto& a) { a.setInteger("AnimCount", 1); }, "Fire"},
      {"AnimCount 0", [](auto& a) { a.setInteger("AnimCount", 0); }, "Idle"},
      {"AnimCount 3", [](auto& a) { a.setInteger("AnimCount", 3); }, "Reload"},
      {"AnimCount 1 is not less than 1", [](auto& a) { a.setInteger("AnimCount", 1); }, "Reload"},
      {"AnimCount -2", [](auto& a) { a.setInteger("AnimCount", -2); }, "Idle"},
      {"AnimCount back to 0", [](auto& a) { a.setInteger("AnimCount", 0); }, "Idle"},
      {"speed 0.5 is not greater than 0.5", [](auto& a) { a.setFloat("speed", 0.5f); }, "Idle"},
      {"speed 0.6", [](auto& a) { a.setFloat("speed", 0.6f); }, "Sprint"},
      {"speed 0.4", [](auto& a) { a.setFloat("speed", 0.4f); }, "Idle"},
  };
  for (const Step& s : steps) {
    s.act(*anim);
    tw.frames(2);
    EXPECT_EQ(anim->currentStateName(), s.expected) << s.what;
  }
}

TEST_F(Animating, ExitTimeHoldsATransitionUntilTheStateHasPlayedThatFar) {
  anim->setTrigger("Shrug");
  tw.frames(1);
  ASSERT_TRUE(anim->isInState("Shrug"));
  tw.frames(30);
  EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-4f);
  tw.frames(29);
  EXPECT_TRUE(anim->isInState("Shrug"));
  tw.frames(1);
  EXPECT_TRUE(anim->isInState("Idle")) << "Recoil is 1 s long; exit time 1";
}

TEST_F(Animating, DampedFloatApproachesItsTargetWithoutOvershoot) {
  const float dt = 1.0f / 60;
  float last = anim->getFloat("speed");
  for (int i = 0; i < 120; ++i) {
    anim->setFloat("speed", 1, 0.3f, dt);
    const float v = anim->getFloat("speed");
    ASSERT_GE(v, last) << "step " << i;
    ASSERT_LE(v, 1) << "step " << i;
    last = v;
  }
  EXPECT_GT(last, 0.99f);
  // A long damping time moves it only part of the way in one step.
  anim->setFloat("speed", 0);
  anim->setFloat("speed", 4, 2, 0.2f);
  EXPECT_GT(anim->getFloat("speed"), 0);
  EXPECT_LT(anim->getFloat("speed"), 1);
}

TEST_F(Animating, PlaysItsStateClipOnTheChildrenAtThePlaybackSpeed) {
  tw.frames(15);  // Idle plays Wave: the arm turns to 90 degrees about z at 0.5 s
  EXPECT_NEAR(arm->transform().localEulerAngles().z, 45, 0.01f);
  EXPECT_NEAR(hand->transform().localPosition().y, 1.25f, 1e-4f);
  EXPECT_NEAR(anim->normalizedTime(), 0.25f, 1e-4f);
  tw.frames(60);  // Wave loops
  EXPECT_NEAR(arm->transform().localEulerAngles().z, 45, 0.01f);
  EXPECT_NEAR(anim->normalizedTime(), 1.25f, 1e-3f);

  anim->speed = 2;
  anim->setTrigger("Walk");  // Walk plays Wave at state speed 2
  tw.frames(1);
  tw.frames(6);  // 0.1 s at 2 x 2
  EXPECT_NEAR(anim->normalizedTime(), 0.4f, 1e-4f);
  EXPECT_NEAR(arm->transform().localEulerAngles().z, 72, 0.01f);
}

TEST_F(Animating, TimeScaleZeroHoldsTheAnimator) {
  tw.frames(6);
  tw.world.time().timeScale = 0;
  tw.frames(60);
  EXPECT_NEAR(anim->normalizedTime(), 0.1f, 1e-4f);
}

TEST_F(Animating, UnknownParametersAreLoggedOnceAndIgnored) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
  spdlog::default_logger()->sinks().push_back(sink);
  anim->setBool("Grounded", true);
  anim->setBool("Grounded", false);
  EXPECT_FALSE(anim->getBool("Grounded"));
  anim->setInteger("grounded", 0);  // a bool set as an int
  EXPECT_TRUE(anim->getBool("grounded"));
  tw.frames(2);
  EXPECT_TRUE(anim->isInState("Idle"));
  spdlog::default_logger()->sinks().pop_back();
  int aboutUnknown = 0, aboutType = 0;
  std::string all;
  for (const std::string& line : sink->last_formatted()) {
    all += line;
    aboutUnknown += line.find("'Grounded'") != std::string::npos;
    aboutType += line.find("'grounded' has type bool, not int") != std::string::npos;
  }
  EXPECT_EQ(aboutUnknown, 1) << all;
  EXPECT_EQ(aboutType, 1) << all;
}

}  // namespace

// Transitions are looked at only when one could fire; these pin the moments it must fire all the
// same: the frame a condition becomes true after a long steady spell, the frame an exit time passes
// with nothing else changing, and a trigger set long before a state that tests it is entered.
struct Waiting : ::testing::Test {
  Waiting() {
    ns::AnimationSystem::install(tw.world);
    const auto j = nlohmann::json::parse(R"({
      "parameters": [ {"name": "Go", "type": "trigger"}, {"name": "Later", "type": "trigger"},
                      {"name": "ready", "type": "bool", "default": false}, {"name": "dead", "type": "bool"} ],
      "states": [ {"name": "Idle"}, {"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D"}, {"name": "Dead"} ],
      "transitions": [
        {"from": "any", "to": "Dead", "conditions": [ {"param": "dead", "value": true} ]},
        {"from": "Idle", "to": "A", "conditions": [ {"param": "Go"} ]},
        {"from": "A", "to": "B", "exitTime": 0.9, "conditions": [ {"param": "ready", "value": true} ]},
        {"from": "A", "to": "C", "exitTime": 0.5, "conditions": [ {"param": "ready", "value": true} ]},
        {"from": "C", "to": "D", "conditions": [ {"param": "Later"} ]},
        {"from": "B", "to": "Idle", "exitTime": 0.25} ]
    })");
    anim = &tw.world.createObject("Zombie").addComponent<ns::Animator>();
    anim->controller = {"waiting.controller.json",
                        std::make_shared<const ns::AnimatorController>(ns::AnimatorController::fromJson(j, nullptr))};
  }
  // Frames (of 1/60 s) until the state is no longer `from`; -1 if it stays for `limit` frames.
  int framesToLeave(const char* from, int limit) {
    for (int i = 1; i <= limit; ++i) {
      tw.frames(1);
      if (!anim->isInState(from)) return i;
    }
    return -1;
  }
  nstest::TestWorld tw;
  ns::Animator* anim = nullptr;
};

TEST_F(Waiting, AConditionThatBecomesTrueFiresOnTheNextStep) {
  tw.frames(200);
  ASSERT_TRUE(anim->isInState("Idle"));
  anim->setTrigger("Go");
  EXPECT_EQ(framesToLeave("Idle", 5), 1);
  EXPECT_TRUE(anim->isInState("A"));
  tw.frames(100);  // past both exit times, but not ready
  ASSERT_TRUE(anim->isInState("A"));
  anim->setBool("ready", true);  // both exit times are reached: the first in file order fires
  EXPECT_EQ(framesToLeave("A", 5), 1);
  EXPECT_TRUE(anim->isInState("B"));
  tw.frames(100);
  anim->setBool("dead", true);  // any state, after a long steady spell
  tw.frames(1);
  EXPECT_TRUE(anim->isInState("Dead"));
}

TEST_F(Waiting, AnExitTimeFiresWhenReachedWithNothingElseChanging) {
  anim->setBool("ready", true);
  anim->setTrigger("Go");
  tw.frames(1);
  ASSERT_TRUE(anim->isInState("A"));
  // The nearer exit time (C at 0.5) comes first although B is listed first.
  EXPECT_EQ(framesToLeave("A", 120), 30);
  EXPECT_TRUE(anim->isInState("C"));

  // Ready only once A has played past C's exit time (but not B's): C fires on the next step.
  anim->play("A");
  anim->setBool("ready", false);
  tw.frames(40);
  ASSERT_TRUE(anim->isInState("A"));
  anim->setBool("ready", true);
  EXPECT_EQ(framesToLeave("A", 5), 1);
  EXPECT_TRUE(anim->isInState("C"));

  // A transition without conditions leaves when its exit time passes.
  anim->play("B");  // between frames: the next step is its first
  EXPECT_EQ(framesToLeave("B", 60), 15);
  EXPECT_TRUE(anim->isInState("Idle"));
}

TEST_F(Waiting, AConditionTrueOnlyBeforeTheExitTimeDoesNotFire) {
  anim->setTrigger("Go");
  tw.frames(1);
  anim->setBool("ready", true);
  tw.frames(10);
  anim->setBool("ready", false);
  EXPECT_EQ(framesToLeave("A", 120), -1);
}

TEST_F(Waiting, ATriggerSetEarlierFiresOnceAStateThatTestsItIsEntered) {
  anim->setTrigger("Later");  // nothing out of Idle tests it: it stays set
  tw.frames(50);
  ASSERT_TRUE(anim->isTriggerSet("Later"));
  anim->setBool("ready", true);
  anim->setTrigger("Go");
  EXPECT_EQ(framesToLeave("Idle", 5), 1);
  EXPECT_EQ(framesToLeave("A", 60), 30);
  ASSERT_TRUE(anim->isInState("C"));
  EXPECT_EQ(framesToLeave("C", 5), 1) << "C -> D tests the trigger set before";
  EXPECT_TRUE(anim->isInState("D"));
  EXPECT_FALSE(anim->isTriggerSet("Later"));
}
