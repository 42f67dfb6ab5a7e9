// The input service driven by the scripted back end, one update per frame.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "support/TestWorld.h"

namespace {

using ns::Key;
using ns::TouchPhase;
using ns::Vec2;

// One frame at 60 Hz. At the axis speed of 3 per second this gives 3 / 60 = 0.05 per frame, the
// step the axis tests count in.
constexpr float kDt = 1.0f / 60.0f;

// Script calls take effect on in only at the next frame(), so the tests queue input, step once,
// then read. The reference is bound from in.scripted(), so in must stay declared before script:
// members are initialised in declaration order.
struct Rig {
  ns::Input in;
  ns::ScriptedInput& script = *in.scripted();
  void frame() { in.update(kDt); }
};

TEST(Touches, BeginMoveStayEndWithDeltasPerFrame) {
  Rig r;
  struct Step {
    std::function<void(ns::ScriptedInput&)> act;
    int count;
    TouchPhase phase;
    Vec2 position, delta;
  };
  // The steps share one Rig and run in order, so each starts from where the previous one left the
  // finger, and an inserted step shifts the deltas after it.
  const std::vector<Step> steps = {
      {[](auto& s) {
         s.press(0, {10, 20});
       },
       1,
       TouchPhase::Began,
       {10, 20},
       {0, 0}},
      {[](auto& s) {
         s.move(0, {15, 30});
       },
       1,
       TouchPhase::Moved,
       {15, 30},
       {5, 10}},
      {[](auto& s) {
         // Two moves in one frame merge into one. The delta runs from last frame's (15, 30) to the
         // final (20, 25), giving (5, -5) rather than the last hop's (4, -5).
         s.move(0, {16, 30});
         s.move(0, {20, 25});
       },
       1,
       TouchPhase::Moved,
       {20, 25},
       {5, -5}},
      {[](auto&) {}, 1, TouchPhase::Stationary, {20, 25}, {0, 0}},
      {[](auto& s) {
         // A release can carry its own position, and that motion still counts: 22 - 20 = 2 along x
         // in the Ended frame.
         s.release(0, {22, 25});
       },
       1,
       TouchPhase::Ended,
       {22, 25},
       {2, 0}},
      {[](auto&) {}, 0, TouchPhase::Began, {}, {}},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].act(r.script);
    r.frame();
    ASSERT_EQ(r.in.touchCount(), steps[i].count);
    // An ended touch is gone one frame later, so there is no touch 0 to compare and the step's
    // other fields are placeholders.
    if (steps[i].count == 0) continue;
    const ns::Touch& t = r.in.touch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_EQ(t.phase, steps[i].phase);
    EXPECT_EQ(t.position, steps[i].position);
    EXPECT_EQ(t.deltaPosition, steps[i].delta);
  }
}

TEST(Touches, TapShorterThanAFrameIsSeenAsBeganThenEnded) {
  Rig r;
  // Both events arrive before one update. The release is held back until the next frame, so code
  // that polls once per frame cannot miss the tap.
  r.script.press(3, {5, 5});
  r.script.release(3);
  r.frame();
  ASSERT_EQ(r.in.touchCount(), 1);
  EXPECT_EQ(r.in.touch(0).phase, TouchPhase::Began);
  r.frame();
  ASSERT_EQ(r.in.touchCount(), 1);
  EXPECT_EQ(r.in.touch(0).phase, TouchPhase::Ended);
  r.frame();
  EXPECT_EQ(r.in.touchCount(), 0);
}

TEST(Touches, FingersKeepTheirIdsAndPressOrderAndCancelIsReported) {
  Rig r;
  r.script.press(4, {1, 1});
  r.frame();
  // Finger 1 lands after finger 4 and must come second: touches are indexed by press order, not
  // sorted by id.
  r.script.press(1, {2, 2});
  r.script.move(4, {3, 1});
  r.frame();
  ASSERT_EQ(r.in.touchCount(), 2);
  EXPECT_EQ(r.in.touch(0).fingerId, 4);
  EXPECT_EQ(r.in.touch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(r.in.touch(1).fingerId, 1);
  EXPECT_EQ(r.in.touch(1).phase, TouchPhase::Began);
  r.script.cancel(4);
  r.frame();
  // A cancelled touch keeps its slot for the frame that reports it. Only on the next frame does
  // finger 1 move down to index 0.
  EXPECT_EQ(r.in.touch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(r.in.touch(1).phase, TouchPhase::Stationary);
  r.frame();
  ASSERT_EQ(r.in.touchCount(), 1);
  EXPECT_EQ(r.in.touch(0).fingerId, 1);
}

TEST(Touches, WithMultiTouchOffOnlyTheFirstFingerIsSeen) {
  Rig r;
  r.in.setMultiTouchEnabled(false);
  r.script.press(0, {10, 10});
  r.script.press(1, {50, 50});
  r.frame();
  ASSERT_EQ(r.in.touchCount(), 1);
  EXPECT_EQ(r.in.touch(0).fingerId, 0);
  // The ignored finger stays ignored after the first lifts, until it lifts itself.
  r.script.release(0);
  r.script.move(1, {60, 50});
  r.frame();
  // The first frame reports finger 0 as Ended and the second drops it. Finger 1 is still down and
  // has moved, yet the count is 0.
  r.frame();
  EXPECT_EQ(r.in.touchCount(), 0);
  r.script.release(1);
  r.frame();
  r.script.press(1, {70, 70});
  r.frame();
  ASSERT_EQ(r.in.touchCount(), 1);
  EXPECT_EQ(r.in.touch(0).fingerId, 1);

  // Finger 1 is still held from above, so the new finger 2 makes two touches.
  r.in.setMultiTouchEnabled(true);
  r.script.press(2, {80, 80});
  r.frame();
  EXPECT_EQ(r.in.touchCount(), 2);
}

// Horizontal after each frame, as the keyboard is held and released (sensitivity = gravity = 3/s).
TEST(Axes, KeyboardAxisRampsSnapsOnReversalAndFallsBack) {
  Rig r;
  auto h = [&] { return r.in.getAxis("Horizontal"); };
  r.script.keyDown(Key::D);
  r.frame();
  EXPECT_NEAR(h(), 0.05f, 1e-5);
  // Ten frames in all, 10 * 0.05 = 0.5.
  for (int i = 0; i < 9; ++i) r.frame();
  EXPECT_NEAR(h(), 0.5f, 1e-5);
  // Forty frames in all would reach 2.0 if the ramp did not stop at the target of 1.
  for (int i = 0; i < 30; ++i) r.frame();
  EXPECT_FLOAT_EQ(h(), 1.0f);  // never beyond the target
  EXPECT_FLOAT_EQ(r.in.getAxisRaw("Horizontal"), 1.0f);

  // Both key events fall in the same frame, so the target jumps from 1 straight to -1. Without the
  // snap to zero the axis would read 0.95 here instead of -0.05.
  r.script.keyUp(Key::D);
  r.script.keyDown(Key::LeftArrow);
  r.frame();
  EXPECT_NEAR(h(), -0.05f, 1e-5);  // through zero at once, then ramping
  EXPECT_FLOAT_EQ(r.in.getAxisRaw("Horizontal"), -1.0f);

  r.script.keyUp(Key::LeftArrow);
  r.frame();
  EXPECT_NEAR(h(), 0.0f, 1e-5);
  // One step already brought -0.05 back to 0; the extra frames check that the fall rests there and
  // does not run on to the positive side.
  for (int i = 0; i < 10; ++i) r.frame();
  EXPECT_FLOAT_EQ(h(), 0.0f);

  // W and S together cancel out; holding both reads 0.
  r.script.keyDown(Key::W);
  r.script.keyDown(Key::S);
  r.frame();
  EXPECT_FLOAT_EQ(r.in.getAxis("Vertical"), 0.0f);
}

TEST(Axes, ScriptedRawValueDrivesTheSmoothedAxisUntilReleased) {
  Rig r;
  r.script.setAxisRaw("Vertical", 0.5f);
  // Reaching 0.5 takes 10 frames at 0.05 each, so 60 also show that the axis holds there.
  for (int i = 0; i < 60; ++i) r.frame();
  EXPECT_FLOAT_EQ(r.in.getAxis("Vertical"), 0.5f);
  r.script.releaseAxis("Vertical");
  r.frame();
  // With the scripted value gone the target is 0 again, and one frame of gravity takes off 0.05.
  EXPECT_NEAR(r.in.getAxis("Vertical"), 0.45f, 1e-5);
}

TEST(Axes, MouseAxesAreThisFramesMotion) {
  Rig r;
  // The press gets a frame of its own so that the following move is measured from (100, 100). The
  // motion (30, -10) then reads as (3, -1), a tenth of the pixels.
  r.script.press(0, {100, 100});
  r.frame();
  r.script.move(0, {130, 90});
  r.frame();
  EXPECT_FLOAT_EQ(r.in.getAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(r.in.getAxis("Mouse Y"), -1.0f);
  EXPECT_EQ(r.in.mousePosition(), Vec2(130, 90));
  // Unlike the keyboard axes, these do not ramp down: a frame without motion reads 0 at once.
  r.frame();
  EXPECT_FLOAT_EQ(r.in.getAxis("Mouse X"), 0.0f);
}

TEST(Keys, DownAndUpAreTrueOnlyInTheirFrame) {
  Rig r;
  r.script.keyDown(Key::Z);
  r.frame();
  EXPECT_TRUE(r.in.getKey(Key::Z));
  EXPECT_TRUE(r.in.getKeyDown(Key::Z));
  EXPECT_TRUE(r.in.getKeyDown("z"));
  EXPECT_FALSE(r.in.getKeyUp(Key::Z));
  r.frame();
  // Key names ignore case: "z" above and "Z" here reach the same key.
  EXPECT_TRUE(r.in.getKey("Z"));
  EXPECT_FALSE(r.in.getKeyDown(Key::Z));
  r.script.keyUp(Key::Z);
  r.frame();
  EXPECT_FALSE(r.in.getKey(Key::Z));
  EXPECT_TRUE(r.in.getKeyUp(Key::Z));
  r.frame();
  EXPECT_FALSE(r.in.getKeyUp(Key::Z));
}

TEST(Keys, PressAndReleaseInOneFrameGiveDownThenUp) {
  Rig r;
  r.script.keyDown(Key::Escape);
  // As with a short tap, the up is put off by a frame, so down and up are not both true in one
  // frame.
  r.script.keyUp(Key::Escape);
  r.frame();
  EXPECT_TRUE(r.in.backKeyDown());
  EXPECT_FALSE(r.in.getKeyUp(Key::Escape));
  r.frame();
  EXPECT_FALSE(r.in.backKeyDown());
  EXPECT_TRUE(r.in.getKeyUp("Escape"));
}

TEST(Keys, NamesAndAliases) {
  struct Case {
    const char* name;
    std::optional<Key> key;
  };
  // Aliases and enum spellings both resolve. Empty and unknown names give no key, and "None" does
  // too, even though Key::None exists.
  const Case cases[] = {{"z", Key::Z},
                        {"F", Key::F},
                        {"Escape", Key::Escape},
                        {"esc", Key::Escape},
                        {"space", Key::Space},
                        {"left ctrl", Key::LeftControl},
                        {"LeftControl", Key::LeftControl},
                        {"up", Key::UpArrow},
                        {"5", Key::Alpha5},
                        {"F12", Key::F12},
                        {"mouse 0", Key::Mouse0},
                        {"", std::nullopt},
                        {"nope", std::nullopt},
                        {"None", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ns::keyFromName(c.name), c.key) << c.name;
  // The reverse lookup gives one spelling per key, here the enum's rather than the alias "left
  // ctrl".
  EXPECT_EQ(ns::keyName(Key::LeftControl), "LeftControl");
}

TEST(Buttons, JumpAndFire1FollowTheirKeysAndScriptedButtons) {
  Rig r;
  r.script.keyDown(Key::Space);
  r.frame();
  EXPECT_TRUE(r.in.getButtonDown("Jump"));
  EXPECT_TRUE(r.in.getButton("Jump"));
  EXPECT_FALSE(r.in.getButton("Fire1"));

  r.script.keyDown(Key::LeftControl);
  r.frame();
  EXPECT_TRUE(r.in.getButtonDown("Fire1"));
  // The mouse button while ctrl already holds Fire1: no second press.
  r.script.press(0, {1, 1});
  r.frame();
  EXPECT_TRUE(r.in.getMouseButtonDown(0));
  EXPECT_TRUE(r.in.getButton("Fire1"));
  EXPECT_FALSE(r.in.getButtonDown("Fire1"));
  // Fire1 has two sources held, the key and the mouse button that finger 0 stands for. Letting
  // both go in the same frame yields the button's up.
  r.script.keyUp(Key::LeftControl);
  r.script.release(0);
  r.frame();
  EXPECT_TRUE(r.in.getButtonUp("Fire1"));
  EXPECT_TRUE(r.in.getMouseButtonUp(0));

  // Space has to be let go, with a frame in between, or Jump would still be held and the scripted
  // press would give no new down.
  r.script.keyUp(Key::Space);
  r.frame();
  r.script.buttonDown("Jump");
  r.frame();
  EXPECT_TRUE(r.in.getButtonDown("Jump"));
  // A scripted button acts on the button alone and does not press the key behind it.
  EXPECT_FALSE(r.in.getKey(Key::Space));
  r.script.buttonUp("Jump");
  r.frame();
  EXPECT_TRUE(r.in.getButtonUp("Jump"));
}

TEST(Input, UnknownNamesReadAsNothing) {
  Rig r;
  r.script.buttonDown("Fire9");
  r.script.setAxisRaw("Sideways", 1);
  r.frame();
  EXPECT_FALSE(r.in.getButton("Fire9"));
  EXPECT_FLOAT_EQ(r.in.getAxis("Sideways"), 0.0f);
  EXPECT_FALSE(r.in.getKey("Hyper"));
}

TEST(Input, QuitAndFocusAreReported) {
  Rig r;
  r.frame();
  EXPECT_TRUE(r.in.hasFocus());
  r.script.focus(false);
  r.frame();
  EXPECT_FALSE(r.in.hasFocus());
  EXPECT_TRUE(r.in.focusChanged());
  r.script.quit();
  r.frame();
  // The focus change shows for one frame only, while focus itself stays lost.
  EXPECT_FALSE(r.in.focusChanged());
  EXPECT_TRUE(r.in.quitRequested());
}

TEST(Input, TheWorldReadsInputAtTheStartOfEachFrame) {
  nstest::TestWorld tw;
  auto& in = tw.world.addSystem(std::make_unique<ns::Input>());
  in.scripted()->keyDown(Key::D);
  // There is no update call here: the world's frame runs the input system, and the axis has made
  // one step of 0.05 by the time it is read.
  tw.frames(1);
  EXPECT_TRUE(in.getKeyDown(Key::D));
  EXPECT_NEAR(in.getAxis("Horizontal"), 0.05f, 1e-5);
}

TEST(KeyBindings, AnActionMovedToAnotherKeyIsReadFromItAndRestoredByNone) {
  Rig r;
  ASSERT_TRUE(r.in.setKeyBinding("Fire", Key::G));
  ASSERT_TRUE(r.in.setKeyBinding("Right", Key::L));
  EXPECT_FALSE(r.in.setKeyBinding("Shoot", Key::G));
  EXPECT_EQ(r.in.keyBinding("Fire"), Key::G);
  // F stays held to the end of the test, so the last check can see it count again once the binding
  // is undone.
  r.script.keyDown(Key::F);
  r.script.keyDown(Key::L);
  r.frame();
  EXPECT_FALSE(r.in.getKey(Key::F)) << "the old key no longer fires";
  EXPECT_FLOAT_EQ(r.in.getAxisRaw("Horizontal"), 1.0f) << "the axes read the moved key too";
  r.script.keyDown(Key::G);
  r.frame();
  // F now stands for the action bound to G, so pressing G makes F read as down.
  EXPECT_TRUE(r.in.getKey(Key::F));
  EXPECT_TRUE(r.in.getKeyDown(Key::F));
  EXPECT_EQ(r.in.firstKeyDown(), Key::G) << "as typed, whatever it is bound to";
  r.frame();
  EXPECT_FALSE(r.in.getKeyDown(Key::F));
  EXPECT_EQ(r.in.firstKeyDown(), Key::None);

  r.in.setKeyBinding("Fire", Key::None);
  EXPECT_EQ(r.in.keyBinding("Fire"), Key::F);
  EXPECT_TRUE(r.in.getKey(Key::F)) << "F is held and reads as itself again";
}

}  // namespace
