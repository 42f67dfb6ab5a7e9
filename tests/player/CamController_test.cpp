// The look camera: drag rate and limits by field of view, the joystick finger, the field-of-view glide,
// pause; and the zoom slider and toggle.
#include "player/CamController.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"
#include "player/ZoomScript.h"
#include "support/TestWorld.h"

namespace {

// The members initialise in the order they are declared, and each reference is taken from one
// above it, so moving a line can read a member that does not exist yet.
// CamController::_targetFieldOfView is static and outlives the rig; tests that need their own
// value set it after building a Look.
struct Look {
  nstest::TestWorld tw;
  ns::World& world = tw.world;
  ns::Input& input = world.addSystem(std::make_unique<ns::Input>());
  ns::UISystem& ui = world.addSystem(std::make_unique<ns::UISystem>(world));
  ns::ScriptedInput& script = *input.scripted();
  ns::GameObject& canvas = world.createObject("Canvas");
  ns::GameObject& view = world.createObject("MainCamera");
  ns::Camera& camera = view.addComponent<ns::Camera>();
  CamController& look = view.addComponent<CamController>();

  static constexpr ns::Vec2 kJoystick{150, 150};  // centre of the joystick's picture
  static constexpr ns::Vec2 kOpen{640, 400};      // somewhere with no overlay

  Look() {
    canvas.addComponent<ns::Canvas>();
    ns::GameObject& stick = world.createObject("JoystickBg", &canvas);
    auto& rt = stick.addComponent<ns::RectTransform>();
    // Both anchors at the bottom-left corner make anchoredPosition a plain screen position. With a
    // size of 200 the picture covers 50 to 250 on both axes, which leaves kOpen well outside.
    rt.anchorMin = rt.anchorMax = ns::Vec2(0);
    rt.anchoredPosition = kJoystick;
    rt.sizeDelta = {200, 200};
    stick.addComponent<ns::UIImage>();
    look._minYAngle = -10;
    look._maxYAngle = 30;
    tw.frames(1);
  }
  /// Presses `finger` at `from`, then drags it by `by` in one frame.
  void drag(int finger, ns::Vec2 from, ns::Vec2 by) {
    // The press gets a frame of its own so that the next frame sees a move from a known place. The
    // finger stays down afterwards, and a test can carry on with script.move.
    script.press(finger, from);
    tw.frames(1);
    script.move(finger, from + by);
    tw.frames(1);
  }
};

TEST(CamController, VerticalLookLimitsFollowTheFieldOfView) {
  struct Case {
    float fov, low, high;
  };
  // The expected limits are _minYAngle + fov * 0.025 and _maxYAngle + fov * 0.05. At 65 that is
  // -10 + 1.625 = -8.375 and 30 + 3.25 = 33.25; at 45 it is -8.875 and 32.25.
  for (const Case c : {Case{65, -8.375f, 33.25f}, Case{45, -8.875f, 32.25f}}) {
    Look l;
    CamController::_targetFieldOfView = c.fov;
    l.drag(0, {640, 100}, {0, 600});
    EXPECT_FLOAT_EQ(l.look.rotationY, c.high) << c.fov;
    // The finger is still down at y 700, so these two moves drag it 1600 pixels down, far more
    // than the span between the limits.
    l.script.move(0, {640, 0});
    l.tw.frames(1);
    l.script.move(0, {640, -900});
    l.tw.frames(1);
    EXPECT_FLOAT_EQ(l.look.rotationY, c.low) << c.fov;
  }
}

TEST(CamController, DragRateScalesWithFieldOfViewAndFingerCount) {
  {
    Look l;
    CamController::_targetFieldOfView = 40;
    l.drag(0, Look::kOpen, {100, 0});
    // One finger turns the view by fov / 80 degrees a pixel: 40 / 80 = 0.5, and 100 pixels give
    // 50.
    EXPECT_FLOAT_EQ(l.look.rotationX, 50);
  }
  {
    Look l;
    CamController::_targetFieldOfView = 40;
    // This finger does not move, yet its presence doubles the rate for the other one, from 0.5 to
    // 1 degree a pixel.
    l.script.press(1, {900, 500});  // resting on the screen
    l.tw.frames(1);
    l.drag(0, Look::kOpen, {100, 0});
    EXPECT_FLOAT_EQ(l.look.rotationX, 100);
  }
  {
    Look l;
    CamController::_targetFieldOfView = 20;  // zoomed in: slower
    l.drag(0, Look::kOpen, {100, 0});
    EXPECT_FLOAT_EQ(l.look.rotationX, 25);
  }
}

TEST(CamController, JoystickFingerNeverTurnsTheViewUntilItEnds) {
  Look l;
  CamController::_targetFieldOfView = 40;
  l.script.press(0, Look::kOpen);  // another finger, down first
  l.tw.frames(1);
  // The touch begins on the joystick's picture, and that start decides its role: sliding off to
  // open screen later must not turn the view.
  l.drag(1, Look::kJoystick, {30, 0});
  l.script.move(1, {700, 500});  // slides off the joystick
  l.tw.frames(1);
  EXPECT_FLOAT_EQ(l.look.rotationX, 0);
  // The claim has to follow the finger's id and not its place in the touch list, which changes
  // here.
  l.script.release(0);  // the joystick finger becomes the first touch of the list
  l.tw.frames(1);
  l.script.move(1, {800, 500});
  l.tw.frames(1);
  EXPECT_FLOAT_EQ(l.look.rotationX, 0);
  l.script.release(1);
  l.tw.frames(1);
  // The same finger id is used again, so its release must have ended the claim. The result is
  // exactly 100 * 0.5, so nothing was saved up from the earlier moves.
  l.drag(1, Look::kOpen, {100, 0});  // a new touch away from the joystick turns the view again
  EXPECT_FLOAT_EQ(l.look.rotationX, 50);
}

TEST(CamController, ViewFollowsTheLookValuesSmoothly) {
  Look l;
  CamController::_targetFieldOfView = 40;
  l.drag(0, Look::kOpen, {60, 0});
  EXPECT_FLOAT_EQ(l.look.rotationX, 30);
  // rotationX takes the drag at once, 60 * 0.5 = 30, while FinalRotWithLerp is still on its way
  // there.
  EXPECT_GT(l.look.FinalRotWithLerp.x, 0);
  EXPECT_LT(l.look.FinalRotWithLerp.x, 30);
  l.tw.seconds(6);
  EXPECT_NEAR(l.look.FinalRotWithLerp.x, 30, 0.01f);
  // The tolerance is wider than the one above because the transform also carries the idle sway.
  EXPECT_NEAR(l.view.transform().localEulerAngles().y, 30, 0.02f) << "yaw from the horizontal value";
}

// One captured-mouse move turns the view by its whole amount in the frame it arrives: 0.05 degrees a
// count at a field of view of 60, in proportion slower when zoomed; up is up; the vertical limits hold.
TEST(CamController, AMouseMoveTurnsTheViewByItsWholeAmountInTheSameFrame) {
  struct Case {
    float fov;
    ns::Vec2 counts;
    float yaw, pitchUp;  // worked by hand
  };
  // The third case checks the signs. In the last one 2000 counts would be 100 degrees, so the
  // upper limit at 60 holds it to 30 + 60 * 0.05 = 33.
  for (const Case c : {Case{60, {100, 0}, 5, 0}, Case{30, {100, 40}, 2.5f, 1}, Case{60, {-20, -60}, -1, -3},
                       Case{60, {0, 2000}, 0, 30 + 3}}) {
    SCOPED_TRACE(c.fov);
    Look l;
    CamController::_targetFieldOfView = c.fov;
    l.script.look(c.counts);
    l.tw.frames(1);
    EXPECT_FLOAT_EQ(l.look.rotationX, c.yaw);
    EXPECT_FLOAT_EQ(l.look.rotationY, c.pitchUp);
    float yaw = l.view.transform().localEulerAngles().y;
    // Euler angles may come back as 0 to 360, so a yaw of -1 can read 359; this folds it back
    // before comparing.
    if (yaw > 180) yaw -= 360;
    float pitch = l.view.transform().localEulerAngles().x;
    if (pitch > 180) pitch -= 360;
    EXPECT_NEAR(yaw, c.yaw, 0.011f) << "no easing: only the idle sway (at most 0.01) differs";
    // Looking up is a negative turn about x, hence the minus sign.
    EXPECT_NEAR(-pitch, c.pitchUp, 0.011f);
  }
}

TEST(CamController, FieldOfViewGlidesAt20DegreesPerSecondThenSnaps) {
  Look l;
  l.camera.fieldOfView = 70;
  ASSERT_FLOAT_EQ(CamController::_targetFieldOfView, 60);
  // At 60 frames a second 15 frames are 0.25 s, or 5 degrees. After 26 frames about 61.3 is left,
  // and 30 frames cover the full 10; the exact comparison at the end needs the snap, not just a
  // close approach.
  l.tw.frames(15);
  EXPECT_NEAR(l.camera.fieldOfView, 65, 1e-3f);
  l.tw.frames(11);
  EXPECT_GT(l.camera.fieldOfView, 61);
  l.tw.frames(4);
  EXPECT_EQ(l.camera.fieldOfView, 60);
}

TEST(CamController, NothingMovesWhilePausedOrIgnored) {
  for (bool paused : {true, false}) {
    Look l;
    CamController::_targetFieldOfView = 40;
    // Lens and target differ by 30 degrees, so a glide that kept running would show.
    l.camera.fieldOfView = 70;
    if (paused) {
      l.world.time().timeScale = 0;
    } else {
      l.look.Ignorenow = true;
    }
    const ns::Quat before = l.view.transform().localRotation();
    l.drag(0, Look::kOpen, {100, 100});
    EXPECT_FLOAT_EQ(l.look.rotationX, 0) << paused;
    EXPECT_FLOAT_EQ(l.camera.fieldOfView, 70) << paused;
    EXPECT_FLOAT_EQ(l.view.transform().localRotation().w, before.w) << paused;
  }
}

TEST(ZoomScript, SliderReadsItsHeightAndTheToggleUsesIt) {
  Look l;
  ns::GameObject& knob = l.world.createObject("Knob");
  auto& slider = l.world.createObject("Slider").addComponent<ZoomScript>();
  slider.SliderObj = &knob;
  slider.Height_Min = 0.2f;
  slider.Height_Max = 0.6f;
  // The reading is 12 times the knob's share of the height range: (0.4 - 0.2) / 0.4 = 0.5 gives 6.
  // Likewise 0.5 gives 9 and 0.3 gives 3.
  knob.transform().setPosition({0.9f, 0.4f, 10});  // half-way up the slider
  l.tw.frames(1);
  slider.Touch_Enable = true;
  l.script.press(0, {1150, 0.5f * 720});
  l.tw.frames(1);
  EXPECT_EQ(slider.ZoomValue, 6);
  EXPECT_NEAR(knob.transform().position().y, 0.5f, 1e-5f) << "the knob follows the pointer";
  l.script.move(0, {1150, 0.3f * 720});
  // The slider reads the knob first and moves it second, so ZoomValue trails the pointer by one
  // frame.
  l.tw.frames(1);
  EXPECT_EQ(slider.ZoomValue, 9) << "read from the knob's place before the move";
  l.tw.frames(1);
  EXPECT_EQ(slider.ZoomValue, 3);
  l.script.move(0, {1150, 0.9f * 720});  // above the slider: no reading, no move
  l.tw.frames(1);
  EXPECT_EQ(slider.ZoomValue, 3);
  EXPECT_NEAR(knob.transform().position().y, 0.3f, 1e-5f);
  l.script.release(0);
  l.tw.frames(1);
  EXPECT_FALSE(slider.Touch_Enable);

  // Zoomed in, the target is _targetZoomVal less the slider's reading: 40 - 3 = 37. The next call
  // zooms out to 40, and ExtraZoom flips the same switch again.
  l.look._targetZoomVal = 40;
  l.look.ZoomCamera();
  EXPECT_FLOAT_EQ(CamController::_targetFieldOfView, 37);
  l.look.ZoomCamera();
  EXPECT_FLOAT_EQ(CamController::_targetFieldOfView, 40);
  l.look.ExtraZoom();
  EXPECT_FLOAT_EQ(CamController::_targetFieldOfView, 37);
}

ns::Asset<ns::Sprite> picture(const std::string& name) {
  return {name, std::make_shared<ns::Sprite>(1, 1, std::vector<std::uint8_t>(4, 255), name)};
}

TEST(CamController, ZoomButtonPressInsideItsRectangleSwapsThePictureAndToggles) {
  Look l;
  ns::GameObject& button = l.world.createObject("ZoomButton", &l.canvas);
  auto& rt = button.addComponent<ns::RectTransform>();
  // Anchored to the bottom-right corner of a screen 1280 wide, the button is centred on (1180,
  // 100) and covers x 1140 to 1220 and y 60 to 140.
  rt.anchorMin = rt.anchorMax = ns::Vec2(1, 0);
  rt.anchoredPosition = {-100, 100};
  rt.sizeDelta = {80, 80};
  auto& image = button.addComponent<ns::UIImage>();
  l.look.Tex_Zoom1 = picture("zoom1");
  l.look.Tex_Zoom2 = picture("zoom2");
  image.sprite = l.look.Tex_Zoom1;
  l.look.Btn_Zoom = &image;
  l.look._targetZoomVal = 50;
  CamController::_targetFieldOfView = 60;
  l.look.ButtonEventDown({500, 500});  // outside: nothing
  EXPECT_TRUE(image.sprite == l.look.Tex_Zoom1);
  EXPECT_FLOAT_EQ(CamController::_targetFieldOfView, 60);
  l.look.ButtonEventDown({1180, 100});
  EXPECT_TRUE(image.sprite == l.look.Tex_Zoom2);
  EXPECT_FLOAT_EQ(CamController::_targetFieldOfView, 50) << "no slider: the zoom value alone";
  l.look.ButtonEventDown({1180, 100});
  EXPECT_TRUE(image.sprite == l.look.Tex_Zoom1);
  // Zooming out sets 40 and does not bring back the 60 that was in force before the first press.
  EXPECT_FLOAT_EQ(CamController::_targetFieldOfView, 40) << "toggled back";
}

}  // namespace
