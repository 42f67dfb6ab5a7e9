// Tweens over frames: arrival at the set time, completions, delay, loops, time scale, from/by/punch.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/tween/Tween.h"
#include "support/TestWorld.h"

namespace {

// Starts tweens on objects in a test world, steps the world by whole frames and checks where the
// objects are and which completions ran. Sixty frames make one second, so the expected values
// follow from the frame count. The fixture adds the system that advances the tweens, and the tween
// functions only need the object and a list of named arguments. Completions are observed either
// through a lambda that counts or through this component, whose methods are reached by their
// registered names.
struct TweenProbe : ns::Component {
  int done = 0;
  std::string lastParam;
  void onDone() { ++done; }
  void onDoneWith(std::string s) { ++done, lastParam = std::move(s); }
};

}  // namespace

namespace ns {
// The strings given here are what "oncomplete" refers to; renaming one without the other breaks
// the link between tween and probe.
NS_REGISTER_COMPONENT(TweenProbe) {
  t.op("Done", &TweenProbe::onDone);
  t.op("DoneWith", &TweenProbe::onDoneWith);
}
}  // namespace ns

namespace {

using ns::Vec3;
namespace tween = ns::tween;

struct Tweening : ::testing::Test {
  // Has to be in place before the frames run, since this system is what moves the tweens on. The
  // loop test builds its own worlds and repeats this step for each.
  Tweening() { tw.world.addSystem(std::make_unique<ns::Tweens>()); }
  ns::GameObject& make(const char* name, Vec3 pos = Vec3(0)) {
    auto& o = tw.world.createObject(name);
    o.transform().setPosition(pos);
    return o;
  }
  nstest::TestWorld tw;
};

// The tolerance absorbs the rounding of many small time steps. EXPECT rather than ASSERT lets one
// failure still report the other axes.
void expectVec(const Vec3& got, const Vec3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

TEST_F(Tweening, MoveToArrivesAtItsTimeAndCompletesOnce) {
  auto& o = make("Panel", Vec3(0, 5, 7));
  auto& probe = o.addComponent<TweenProbe>();
  int calls = 0;
  // Only x is named, so y = 5 and z = 7 must come through unchanged.
  tween::moveTo(o, {{"x", 100}, {"time", 1}, {"easetype", "linear"}, {"oncomplete", "Done"}});
  auto& other = make("Other");
  tween::moveTo(other, {{"y", 10}, {"time", 0.5f}, {"easetype", "linear"}, {"oncomplete", [&] { ++calls; }}});
  tw.frames(30);
  expectVec(o.transform().position(), Vec3(50, 5, 7), "half way, y and z left alone");
  EXPECT_EQ(calls, 1) << "the 0.5 s tween is done after 30 frames";
  // Frame 59 of 60: x is about 98.3 and the completion must not have run yet.
  tw.frames(29);
  EXPECT_LT(o.transform().position().x, 100);
  EXPECT_EQ(probe.done, 0);
  // Arrival and completion fall on the same frame.
  tw.frames(1);
  expectVec(o.transform().position(), Vec3(100, 5, 7), "at 1 s");
  EXPECT_EQ(probe.done, 1);
  // Another full second shows that a finished tween neither fires again nor moves the object.
  tw.frames(60);
  EXPECT_EQ(probe.done, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(tween::isTweening(o));
  expectVec(o.transform().position(), Vec3(100, 5, 7), "stays at the target");
}

TEST_F(Tweening, CompletionRunsOnTheNamedTargetWithItsParameter) {
  auto& o = make("Popup");
  auto& mine = o.addComponent<TweenProbe>();
  auto& owner = make("Owner");
  auto& theirs = owner.addComponent<TweenProbe>();
  tween::scaleTo(o, {{"x", 0},
                     {"time", 0.2f},
                     {"oncomplete", "DoneWith"},
                     {"oncompletetarget", owner},
                     {"oncompleteparams", "closed"}});
  tw.seconds(0.25f);
  // Both objects carry a probe, so a completion sent to the tweened object instead of the named
  // target would be counted here.
  EXPECT_EQ(mine.done, 0);
  EXPECT_EQ(theirs.done, 1);
  EXPECT_EQ(theirs.lastParam, "closed");
  EXPECT_FLOAT_EQ(o.transform().localScale().x, 0);
  // The y scale was not named and keeps its value of 1.
  EXPECT_FLOAT_EQ(o.transform().localScale().y, 1);
}

TEST_F(Tweening, DelayHoldsTheStartAndTheTweenStartsFromWhereTheObjectIsThen) {
  auto& o = make("A");
  tween::moveTo(o, {{"x", 10}, {"time", 1}, {"delay", 0.5f}, {"easetype", "linear"}});
  // One frame short of the 0.5 s delay.
  tw.frames(29);
  EXPECT_FLOAT_EQ(o.transform().position().x, 0);
  o.transform().setPosition(Vec3(4, 0, 0));  // moved by someone else during the delay
  // Frame 60 is half a second into the move: 4 + (10 - 4) * 0.5 = 7. A start taken at the call
  // would give 5 instead.
  tw.frames(31);
  EXPECT_NEAR(o.transform().position().x, 7, 1e-3f);
  tw.frames(30);
  EXPECT_NEAR(o.transform().position().x, 10, 1e-4f);
  EXPECT_FALSE(tween::isTweening(o));
}

TEST_F(Tweening, LoopRestartsAndPingPongTurnsBackEndlessly) {
  struct Case {
    const char* loop;
    int frames;
    float expectedX;
  };
  // 75 frames are 1.25 cycles: a loop is a quarter into its second run (2.5), a ping-pong a
  // quarter of the way back (7.5). At exactly 120 frames the loop shows its end value 10, not the
  // restarted 0.
  const Case cases[] = {{"loop", 75, 2.5f},   {"loop", 120, 10},       {"pingPong", 75, 7.5f}, {"pingPong", 90, 5},
                        {"pingPong", 120, 0}, {"pingPong", 135, 2.5f}, {"none", 75, 10}};
  for (const Case& c : cases) {
    // A fresh world for each case, because a looping tween never ends and would run on into the
    // next one.
    nstest::TestWorld w;
    w.world.addSystem(std::make_unique<ns::Tweens>());
    auto& o = w.world.createObject("Pulse");
    int completions = 0;
    tween::moveTo(
        o,
        {{"x", 10}, {"time", 1}, {"easetype", "linear"}, {"looptype", c.loop}, {"oncomplete", [&] { ++completions; }}});
    w.frames(c.frames);
    EXPECT_NEAR(o.transform().position().x, c.expectedX, 1e-3f) << c.loop << " after " << c.frames << " frames";
    // Integer division gives the finished cycles, 135 / 60 = 2. For a ping-pong each leg counts as
    // a cycle, the way back included.
    EXPECT_EQ(completions, c.frames / 60) << c.loop << ": one completion per finished cycle";
    EXPECT_EQ(tween::isTweening(o), std::string(c.loop) != "none") << c.loop;
  }
}

TEST_F(Tweening, TimeScaleZeroFreezesTweensAndTheyResumeAfterwards) {
  auto& o = make("A");
  tween::scaleTo(o, {{"scale", Vec3(3)}, {"time", 1}, {"easetype", "linear"}});
  tw.frames(30);
  tw.world.time().timeScale = 0;
  // Five seconds' worth of frames, far more than the tween had left, must add nothing: the scale
  // stays half way from 1 to 3.
  tw.frames(300);
  EXPECT_NEAR(o.transform().localScale().x, 2, 1e-3f);
  tw.world.time().timeScale = 1;
  tw.frames(30);
  expectVec(o.transform().localScale(), Vec3(3), "done after the remaining half second");
}

TEST_F(Tweening, ARealTimeTweenRunsOnAtTimeScaleZero) {
  auto& o = make("Popup");
  tw.world.time().timeScale = 0;
  tween::scaleTo(o, {{"scale", Vec3(3)}, {"time", 1}, {"easetype", "linear"}, {"ignoretimescale", true}});
  tw.frames(30);
  EXPECT_NEAR(o.transform().localScale().x, 2, 1e-3f);
  // One frame more than the remaining half second, so the check does not depend on the exact frame
  // of arrival.
  tw.frames(31);
  expectVec(o.transform().localScale(), Vec3(3), "done after a second of real time");
}

TEST_F(Tweening, FromTweensJumpAtOnceAndReturnToTheObjectsOwnValue) {
  auto& panel = make("Panel", Vec3(20, 30, 0));
  // The named value is the start and the present position the target, so x runs from -1000 to 20,
  // a span of 1020.
  tween::moveFrom(panel, {{"x", -1000}, {"time", 1}, {"easetype", "easeInBack"}});
  expectVec(panel.transform().position(), Vec3(-1000, 30, 0), "jumps at the call");
  tw.frames(30);
  // easeInBack(0.5) = -0.0877: the panel first pulls back beyond its start.
  EXPECT_NEAR(panel.transform().position().x, -1000 + 1020 * -0.08770f, 0.05f);
  tw.frames(30);
  expectVec(panel.transform().position(), Vec3(20, 30, 0), "back where the scene put it");

  auto& popup = make("Popup");
  popup.transform().setLocalScale(Vec3(2));
  tween::scaleFrom(popup, {{"x", 0}, {"y", 0}, {"time", 0.5f}, {"easetype", "spring"}});
  expectVec(popup.transform().localScale(), Vec3(0, 0, 2), "z not named");
  tw.frames(30);
  expectVec(popup.transform().localScale(), Vec3(2), "its own scale again");
}

TEST_F(Tweening, MoveByFollowsTheObjectsAxesAndIsLocalUsesTheParentsSpace) {
  auto& parent = make("Canvas", Vec3(100, 0, 0));
  auto& text = tw.world.createObject("Praise", &parent);
  text.transform().setLocalPosition(Vec3(5, 0, 0));
  // The offset is added to the local x: 5 - 40 = -35.
  tween::moveBy(text, {{"x", -40}, {"time", 0.5f}, {"easetype", "linear"}});
  auto& turned = make("Turned");
  turned.transform().setEulerAngles(Vec3(0, 90, 0));  // its +X points along world -Z
  tween::moveBy(turned, {{"amount", Vec3(2, 0, 0)}, {"time", 0.5f}});
  auto& child = tw.world.createObject("Inner", &parent);
  tween::moveTo(child, {{"y", 0}, {"x", 0}, {"islocal", true}, {"time", 0.5f}});
  // Moves the child after the tween was asked for. This may change where it starts but not where
  // it ends, because the target is fixed in the parent's space.
  child.transform().setLocalPosition(Vec3(0, 50, 0));
  tw.frames(30);
  expectVec(text.transform().localPosition(), Vec3(-35, 0, 0), "moved by -40");
  expectVec(turned.transform().position(), Vec3(0, 0, -2), "along its own right axis");
  expectVec(child.transform().localPosition(), Vec3(0, 0, 0), "local target");
  expectVec(child.transform().position(), Vec3(100, 0, 0), "the parent's origin");
}

TEST_F(Tweening, PunchShakesAndSettlesBack) {
  auto& o = make("Icon", Vec3(1, 1, 1));
  tween::punchScale(o, {{"amount", Vec3(0.5f, 0.5f, 0)}, {"time", 1}});
  tw.frames(5);  // t = 1/12 s, near the first peak
  // 0.5 * 2^(-10/12) * sin(2 pi / 3.6) is about 0.276, so the scale should be near 1.276.
  EXPECT_GT(o.transform().localScale().x, 1.2f);
  // An amount of 0 on z must leave that axis exactly alone.
  EXPECT_FLOAT_EQ(o.transform().localScale().z, 1);
  tw.frames(55);
  expectVec(o.transform().localScale(), Vec3(1), "settled");
  EXPECT_FALSE(tween::isTweening(o));
}

TEST_F(Tweening, DestroyedObjectsEndTheirTweensQuietlyAndStopSkipsCompletion) {
  auto& doomed = make("Doomed");
  int calls = 0;
  tween::moveTo(doomed, {{"x", 10}, {"time", 0.5f}, {"oncomplete", [&] { ++calls; }}});
  auto& stopped = make("Stopped");
  tween::moveTo(stopped, {{"x", 10}, {"time", 0.5f}, {"oncomplete", [&] { ++calls; }}});
  // Well before the 30 frames either tween needs, so both are still running when they are ended.
  tw.frames(10);
  tw.world.destroy(doomed);
  tween::stop(stopped);
  // Read after the stop: the object has to stay where it was caught, neither jumping to the target
  // nor returning.
  const float x = stopped.transform().position().x;
  tw.frames(60);
  EXPECT_EQ(calls, 0);
  // Both entries must be gone from the system, not merely idle.
  EXPECT_EQ(tw.world.system<ns::Tweens>()->size(), 0u);
  EXPECT_FLOAT_EQ(stopped.transform().position().x, x);
}

TEST_F(Tweening, ANewScaleTweenReplacesTheRunningOne) {
  auto& popup = make("Popup");
  int openDone = 0;
  tween::scaleFrom(popup,
                   {{"scale", Vec3(0)}, {"time", 1}, {"easetype", "easeOutBack"}, {"oncomplete", [&] { ++openDone; }}});
  tw.frames(20);
  tween::scaleTo(popup, {{"scale", Vec3(0)}, {"time", 0.2f}, {"easetype", "linear"}});
  // Longer than the 40 frames the opening tween had left. Had it survived, it would have ended at
  // scale 1 and raised openDone.
  tw.frames(60);
  EXPECT_EQ(openDone, 0);
  expectVec(popup.transform().localScale(), Vec3(0), "the close won");
}

TEST_F(Tweening, BadArgumentsFallBackAndATweenWithoutAxesDoesNotStart) {
  auto& o = make("A");
  // Neither the unknown curve name nor the unknown key "colour" may stop the tween from running.
  tween::moveTo(o, {{"x", 10}, {"time", 1}, {"easetype", "easeSideways"}, {"colour", 3}});
  tw.frames(15);
  EXPECT_NEAR(o.transform().position().x, 2.5f, 1e-3f) << "an unknown ease runs linear";
  auto& b = make("B");
  tween::moveTo(b, {{"time", 1}});
  // Checked before any frame runs: the tween is turned down at the call itself.
  EXPECT_FALSE(tween::isTweening(b));
}

TEST_F(Tweening, InactiveObjectsHoldTheirTweens) {
  auto& o = make("A");
  tween::moveTo(o, {{"x", 10}, {"time", 1}, {"easetype", "linear"}});
  tw.frames(30);
  o.setActive(false);
  // Enough frames to finish the tween twice over if inactive objects still counted time.
  tw.frames(60);
  o.setActive(true);
  EXPECT_NEAR(o.transform().position().x, 5, 1e-3f);
  tw.frames(30);
  EXPECT_NEAR(o.transform().position().x, 10, 1e-3f);
}

}  // namespace
