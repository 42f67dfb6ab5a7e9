// The SDL back end, fed with events pushed into SDL's own queue (offscreen video driver).
#include <SDL.h>
#include <gtest/gtest.h>

#include "support/SdlWindowTest.h"

#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"

namespace {

using ns::Key;
using ns::TouchPhase;
using ns::Vec2;

// Each helper fills in one SDL event addressed to the test window and queues it; in sees the
// queued events at its next update.
class SdlInputTest : public nstest::SdlWindowTest {
 protected:
  SdlInputTest() : SdlWindowTest(640, 480) {}
  // Positions are in SDL's window pixels, with y counting down from the top. A nonzero which can
  // mark the event as coming from something other than the mouse.
  void mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.button = {type, 0, id_, which, SDL_BUTTON_LEFT, static_cast<Uint8>(type == SDL_MOUSEBUTTONDOWN), 1, 0, x, y};
    push(e);
  }
  void mouseMotion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.motion = {SDL_MOUSEMOTION, 0, id_, 0, 0, x, y, dx, dy};
    push(e);
  }
  // Only the scancode is filled in, so keys must be recognised by physical position and not by the
  // layout's keycode.
  void key(Uint32 type, SDL_Scancode s) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = id_;
    e.key.keysym.scancode = s;
    push(e);
  }
  // SDL gives finger positions as fractions of the window, from 0 to 1, not as pixels.
  void finger(Uint32 type, SDL_FingerID f, float x, float y) {
    SDL_Event e{};
    e.tfinger.type = type;
    e.tfinger.fingerId = f;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.windowID = id_;
    push(e);
  }

  ns::Input in{ns::makeSdlInput()};
};

TEST_F(SdlInputTest, TheMouseIsFingerZeroWithTheOriginAtTheBottomLeft) {
  EXPECT_EQ(in.scripted(), nullptr);
  mouseButton(SDL_MOUSEBUTTONDOWN, 100, 80);
  in.update(0.016f);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.touch(0).fingerId, 0);
  // y is flipped against the window height: 480 - 80 = 400.
  EXPECT_EQ(in.touch(0).position, Vec2(100, 400));
  EXPECT_TRUE(in.getButtonDown("Fire1"));

  mouseMotion(110, 70, 10, -10);
  in.update(0.016f);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
  // Moving from y 80 to 70 in SDL is upwards, so the delta's y turns from -10 to 10, and the mouse
  // axis reads a tenth of it.
  EXPECT_EQ(in.touch(0).deltaPosition, Vec2(10, 10));
  EXPECT_FLOAT_EQ(in.getAxis("Mouse Y"), 1.0f);

  mouseButton(SDL_MOUSEBUTTONUP, 110, 70);
  in.update(0.016f);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in.getMouseButtonUp(0));
}

TEST_F(SdlInputTest, RealTouchesGetSmallIdsAndTouchMouseEventsAreNotASecondFinger) {
  finger(SDL_FINGERDOWN, 987654, 0.25f, 0.25f);
  finger(SDL_FINGERDOWN, 123, 0.5f, 0.5f);
  // SDL marks mouse events it makes from touches with this id. If they were not dropped, the count
  // below would be wrong.
  mouseButton(SDL_MOUSEBUTTONDOWN, 160, 120, SDL_TOUCH_MOUSEID);
  in.update(0.016f);
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.touch(0).fingerId, 0);
  // 0.25 * 640 = 160 across, and 480 - 0.25 * 480 = 360 up from the bottom.
  EXPECT_EQ(in.touch(0).position, Vec2(160, 360));
  EXPECT_EQ(in.touch(1).fingerId, 1);
  finger(SDL_FINGERUP, 987654, 0.25f, 0.25f);
  finger(SDL_FINGERMOTION, 123, 0.75f, 0.5f);
  in.update(0.016f);
  EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.touch(1).phase, TouchPhase::Moved);
  // A quarter of the width: (0.75 - 0.5) * 640 = 160.
  EXPECT_EQ(in.touch(1).deltaPosition, Vec2(160, 0));
}

TEST_F(SdlInputTest, KeysQuitAndFocus) {
  key(SDL_KEYDOWN, SDL_SCANCODE_Z);
  key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL);
  in.update(0.016f);
  EXPECT_TRUE(in.getKeyDown(Key::Z));
  EXPECT_TRUE(in.getButton("Fire1"));
  key(SDL_KEYUP, SDL_SCANCODE_Z);
  SDL_Event focus{};
  focus.window = {SDL_WINDOWEVENT, 0, id_, SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, 0, 0, 0};
  push(focus);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  in.update(0.016f);
  EXPECT_TRUE(in.getKeyUp("z"));
  EXPECT_FALSE(in.hasFocus());
  EXPECT_TRUE(in.quitRequested());
}

}  // namespace
