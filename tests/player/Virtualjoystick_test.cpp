// The on-screen joystick driven by scripted touches through the UI service.
#include "player/Virtualjoystick.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"
#include "support/TestWorld.h"

namespace {

// A 200 x 200 background whose lower-right corner (its pivot) sits at screen (300, 100): it covers
// x 100..300 and y 100..300 with its centre at (200, 200). The knob is its child.
struct Stick {
  // The background stays inactive while it is wired up, so the joystick first wakes with its knob
  // image already assigned.
  Stick() {
    input = &tw.world.addSystem(std::make_unique<ns::Input>());
    tw.world.addSystem(std::make_unique<ns::UISystem>(tw.world));
    ns::GameObject& canvas = tw.world.createObject("Canvas");
    canvas.addComponent<ns::RectTransform>();
    canvas.addComponent<ns::Canvas>();
    ns::GameObject& bg = tw.world.createObject("JoystickBg", &canvas);
    bg.setActive(false);
    auto& rect = bg.addComponent<ns::RectTransform>();
    // Both anchors sit on the canvas's lower-left corner, which makes the anchored position below
    // a plain screen position.
    rect.anchorMin = rect.anchorMax = ns::Vec2(0);
    rect.pivot = {1, 0};
    rect.sizeDelta = {200, 200};
    rect.anchoredPosition = {300, 100};
    bg.addComponent<ns::UIImage>();
    ns::GameObject& knobObj = tw.world.createObject("JoystickKnob", &bg);
    auto& knobRect = knobObj.addComponent<ns::RectTransform>();
    knobRect.sizeDelta = {80, 80};
    stick = &bg.addComponent<Virtualjoystick>();
    stick->Joystickimage = &knobObj.addComponent<ns::UIImage>();
    // The resting knob covers the centre, x and y 160 to 240. As it takes no raycasts, a press at
    // (200, 200) lands on the background, which owns the joystick.
    knobObj.getComponent<ns::UIImage>()->raycastTarget = false;
    knob = &knobRect;
    bg.setActive(true);
    tw.frames(1);
  }
  // These fields are static and outlive the world, so a finger left recorded here would leak into
  // the next test.
  ~Stick() {
    Virtualjoystick::isJoystickmoving = false;
    Virtualjoystick::Fingerid = -1;
    Virtualjoystick::Fingerid1 = -1;
  }
  ns::ScriptedInput& touch() { return *input->scripted(); }
  ns::Vec2 reading() const { return {stick->Horizontal(), stick->Vertical()}; }

  nstest::TestWorld tw;
  ns::Input* input = nullptr;
  Virtualjoystick* stick = nullptr;
  ns::RectTransform* knob = nullptr;
};

void expectNear(ns::Vec2 a, ns::Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
}

TEST(Joystick, PressAtTheCentreReadsZeroAndDragsAreClampedToLengthOne) {
  // A reading is the offset from the centre divided by 100, half the background's size. (250, 150)
  // gives 50/100 and -50/100; (100, 300) gives (-1, 1), whose length 1.414 is scaled back to 1,
  // hence 0.7071.
  struct Row {
    ns::Vec2 at;
    ns::Vec2 reading;
  };
  const Row rows[] = {
      {{200, 200}, {0, 0}},               // the centre of the image
      {{250, 150}, {0.5f, -0.5f}},        // inside
      {{600, 200}, {1, 0}},               // far beyond the right edge
      {{100, 300}, {-0.7071f, 0.7071f}},  // the upper-left corner, scaled back to length 1
  };
  Stick s;
  // The finger goes down once and each row only moves it, so a drag that leaves the image must
  // keep steering.
  s.touch().press(1, {200, 200});
  s.tw.frames(1);
  EXPECT_TRUE(Virtualjoystick::isJoystickmoving);
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.at.x) + "," + std::to_string(r.at.y));
    s.touch().move(1, r.at);
    s.tw.frames(1);
    expectNear(s.reading(), r.reading);
    EXPECT_LE(glm::length(s.stick->inputvector), 1.0001f);
    EXPECT_EQ(s.stick->inputvector.y, 0);
    // The knob travels at most half the background: a reading of 0.5 shifts it by 50.
    expectNear(s.knob->anchoredPosition, r.reading * 100.0f);
  }
}

TEST(Joystick, ReleaseReturnsTheKnobAndTheReadings) {
  Stick s;
  s.touch().press(1, {280, 280});
  s.tw.frames(1);
  EXPECT_NE(s.reading(), ns::Vec2(0));
  EXPECT_EQ(Virtualjoystick::Fingerid, 1);
  s.touch().release(1);
  s.tw.frames(1);
  EXPECT_EQ(s.stick->inputvector, ns::Vec3(0));
  EXPECT_EQ(s.knob->anchoredPosition, ns::Vec2(0));
  EXPECT_EQ(s.reading(), ns::Vec2(0));
  EXPECT_FALSE(Virtualjoystick::isJoystickmoving);
  EXPECT_EQ(Virtualjoystick::Fingerid, -1);
}

TEST(Joystick, KeyboardAxesReadThroughWhileTheJoystickRests) {
  Stick s;
  s.touch().setAxisRaw("Horizontal", -1);
  s.touch().setAxisRaw("Vertical", 1);
  // The axes are read only after thirty frames, so the test sets no demand on how fast they reach
  // their raw values.
  s.tw.frames(30);
  expectNear(s.reading(), {-1, 1});
  // The raw axis is still -1 here, so 0.5 can come only from the touch, 50 to the right of the
  // centre.
  s.touch().press(1, {250, 200});  // a deflected joystick takes over
  s.tw.frames(1);
  EXPECT_NEAR(s.stick->Horizontal(), 0.5f, 1e-3f);
}

TEST(Joystick, StoresTheLastTouchOfTheListWhenPressedAndForTheFireButton) {
  Stick s;
  // This touch is outside the background, so it must not be recorded, but it stays in the touch
  // list ahead of finger 4.
  s.touch().press(0, {900, 400});  // a finger already turning the view
  s.tw.frames(1);
  s.touch().press(4, {200, 200});
  s.tw.frames(1);
  EXPECT_EQ(Virtualjoystick::Fingerid, 4);
  s.touch().press(7, {1000, 100});
  s.tw.frames(1);
  Virtualjoystick::StoreFingerId1(s.tw.world);
  EXPECT_EQ(Virtualjoystick::Fingerid1, 7);
  EXPECT_EQ(Virtualjoystick::Fingerid, 4);  // only a press on the joystick records its finger
}

}  // namespace
