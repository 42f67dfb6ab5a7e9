// Desktop controls: the SDL back end's captured look and gamepad, and the mapping onto the game's
// inputs in a mission, fed with events pushed into SDL's own queue (offscreen video driver).
#include <SDL.h>
#include <gtest/gtest.h>

#include "support/SdlWindowTest.h"

#include "DesktopControls.h"
#include "missions/GameController.h"
#include "missions/GameUiManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/EngineServices.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SettingsService.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "player/CamController.h"
#include "support/TempPath.h"
#include "support/TestWorld.h"

namespace {

using ns::SdlInput;
using ns::TouchPhase;
using ns::Vec2;

// Fixture that stands in for the player's hands: each helper fills in a raw SDL event and hands it
// to push(), so a test reaches the input code through the same queue as real hardware. A pushed
// event takes effect when the input next updates, either by in.update() or by running a frame of
// the test world. The 720 used in click() and the 640, 360 in motion() depend on the window size
// given here, so change them together.
class SdlEvents : public nstest::SdlWindowTest {
 protected:
  SdlEvents() : SdlWindowTest(1280, 720) {}
  /// (x, y) in screen points, origin bottom-left.
  void click(Uint32 type, Vec2 at, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.button = {type,
                0,
                id_,
                0,
                button,
                static_cast<Uint8>(type == SDL_MOUSEBUTTONDOWN),
                1,
                0,
                static_cast<int>(at.x),
                720 - static_cast<int>(at.y)};
    push(e);
  }
  // dx and dy are in SDL's sense, with positive dy moving down. The absolute position stays at the
  // window centre, so just the relative part differs between calls.
  void motion(int dx, int dy) {
    SDL_Event e{};
    e.motion = {SDL_MOUSEMOTION, 0, id_, 0, 0, 640, 360, dx, dy};
    push(e);
  }
  void padAxis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.caxis.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    push(e);
  }
  // Returns null when no current touch has this id. The result points into the list held by the
  // input, so use it before the next update.
  const ns::Touch* finger(const ns::Input& in, int id) {
    for (const ns::Touch& t : in.touches())
      if (t.fingerId == id) return &t;
    return nullptr;
  }
};

TEST_F(SdlEvents, CapturedMouseMotionIsLookMotionAndClicksDoNotTouch) {
  auto backend = std::make_unique<SdlInput>();
  // Taken before the move below empties the pointer. Moving a unique_ptr leaves the object where
  // it is, so this reference stays good as long as the input owns the back end.
  SdlInput& sdl = *backend;
  ns::Input in{std::move(backend)};
  sdl.setLookCapture(true);
  sdl.setLookScale(2, false);
  in.update(0.016f);
  EXPECT_TRUE(in.touches().empty()) << "a captured mouse is no touch";

  motion(10, -5);  // right and up
  motion(3, 0);
  click(SDL_MOUSEBUTTONDOWN, {640, 360});
  in.update(0.016f);
  // Both motions land in one update and are summed: x is (10 + 3) * 2 = 26, and y is -(-5 + 0) * 2
  // = 10.
  EXPECT_EQ(in.lookDelta(), Vec2(26, 10)) << "all of the frame's motion, scaled, y up";
  EXPECT_EQ(finger(in, 0), nullptr) << "a captured click is no touch";
  EXPECT_TRUE(in.getButton("Fire1"));
  in.update(0.016f);
  EXPECT_EQ(in.lookDelta(), Vec2(0)) << "one frame's motion turns once";

  click(SDL_MOUSEBUTTONUP, {640, 360});
  sdl.setLookScale(1, true);
  motion(0, -4);
  in.update(0.016f);
  // With scale 1 and inversion on, SDL's dy of -4 comes through with its sign kept, where the
  // earlier upward motion came out positive.
  EXPECT_EQ(in.lookDelta(), Vec2(0, -4)) << "inverted";

  sdl.setLookCapture(false);
  // This update runs with the capture already off and before any new motion is queued, so the
  // motion and click that follow belong wholly to the free cursor.
  in.update(0.016f);
  motion(7, 7);
  click(SDL_MOUSEBUTTONDOWN, {100, 100});
  in.update(0.016f);
  EXPECT_EQ(in.lookDelta(), Vec2(0)) << "a free cursor turns nothing";
  ASSERT_NE(finger(in, 0), nullptr) << "a free cursor's click is a touch again";
}

TEST_F(SdlEvents, GamepadSticksAndTriggers) {
  auto backend = std::make_unique<SdlInput>();
  SdlInput& sdl = *backend;
  ns::Input in{std::move(backend)};
  padAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  // SDL reports a stick pushed forward as negative y, yet the game's Vertical axis is expected to
  // be +1, so the sign is turned over on the way.
  padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed forward
  padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
  padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 30000);
  in.update(0.016f);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Horizontal"), 1);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Vertical"), 1);
  EXPECT_TRUE(sdl.gamepadFireHeld());
  EXPECT_TRUE(sdl.gamepadZoomPulled());

  // 2000 of 32767 is about 0.06 of full travel, and it must read as exactly 0 rather than as a
  // small drift.
  padAxis(SDL_CONTROLLER_AXIS_LEFTX, 2000);  // inside the dead zone
  // The trigger moves from 30000 to 32000 without being let go, so this is still the same pull.
  // Zoom is reported per pull, while fire is a held state that stays true with no new event.
  padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32000);
  in.update(0.016f);
  EXPECT_FLOAT_EQ(in.getAxisRaw("Horizontal"), 0);
  EXPECT_FALSE(sdl.gamepadZoomPulled()) << "one report per pull";
  EXPECT_TRUE(sdl.gamepadFireHeld());

  padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  in.update(0.016f);
  EXPECT_FALSE(sdl.gamepadFireHeld());
}

// The mission through the SDL back end: the briefing's start button clicked with a free cursor,
// then the cursor captured while playing, the left button firing and the right one toggling the scope.
TEST_F(SdlEvents, InAMissionTheMouseIsCapturedWhilePlayingAndFiresAndZooms) {
  nstest::TestWorld tw(nstest::fixtures() / "game", 7);
  tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::EngineOptions engine;
  engine.sdlInput = true;
  ns::installEngineServices(tw.world, engine);
  // The cast proves that the sdlInput option really installed the SDL back end. The input system
  // keeps ownership, and the controls get a plain pointer to it.
  auto* sdl = dynamic_cast<SdlInput*>(tw.world.system<ns::Input>()->backend());
  ASSERT_NE(sdl, nullptr);
  Settings settings;
  settings.masterVolume = 0.25f;
  auto& controls = tw.world.addSystem(std::make_unique<DesktopControls>(sdl, settings));
  ASSERT_TRUE(tw.world.scenes().loadBuildList());
  ASSERT_TRUE(tw.world.scenes().loadNow("GameScene"));

  tw.seconds(1.5f);
  EXPECT_FALSE(controls.captured()) << "free on the briefing";
  EXPECT_EQ(GameUiManager::instance->Crosshair->color, settings.crosshairColor);
  EXPECT_FLOAT_EQ(tw.world.system<ns::AudioSystem>()->listenerVolume(), 0.25f);
  // The screen rectangle is measured from the bottom left, as click() expects, so its centre can
  // be passed on unchanged.
  const Vec2 start =
      tw.world.find("Canvas/Briefing/StartButton")->getComponent<ns::RectTransform>()->screenRect().center();
  click(SDL_MOUSEBUTTONDOWN, start);
  // Press and release go into separate frames so that the UI sees the button down for one whole
  // frame before it goes up.
  tw.frames(1);
  click(SDL_MOUSEBUTTONUP, start);
  tw.seconds(1.5f);
  ASSERT_TRUE(GameController::instance->isGameStarted);
  EXPECT_TRUE(controls.captured());
  tw.frames(1);  // relative mode is on from this poll

  CamController& look = *CamController::myScript;
  const float yaw = look.FinalRotWithLerp.x;
  motion(100, 0);
  tw.frames(1);
  // The expected turn scales with the field of view: 100 counts give 5 degrees at 60, and would
  // give 2.5 degrees at 30.
  EXPECT_NEAR(look.FinalRotWithLerp.x - yaw, 100 * 0.05f * CamController::_targetFieldOfView / 60, 1e-3f)
      << "the mouse turns the view at once, by 0.05 degrees a count at a field of view of 60";

  click(SDL_MOUSEBUTTONDOWN, {640, 360});
  tw.frames(1);
  EXPECT_TRUE(GameUiManager::Enableshoot) << "the left button holds fire";
  click(SDL_MOUSEBUTTONUP, {640, 360});
  tw.frames(1);
  EXPECT_FALSE(GameUiManager::Enableshoot);

  click(SDL_MOUSEBUTTONDOWN, {640, 360}, SDL_BUTTON_RIGHT);
  tw.frames(1);
  click(SDL_MOUSEBUTTONUP, {640, 360}, SDL_BUTTON_RIGHT);
  tw.frames(1);
  // Checked after the release, which tells a toggle from a hold: the scope stays on with the
  // button up.
  EXPECT_TRUE(GameUiManager::Enablezoom) << "the right button toggles the scope";

  // Without a pause page Escape frees the cursor; the click that takes it back fires nothing, the
  // next one fires.
  {
    ASSERT_FALSE(GameUiManager::instance->pausePage) << "the fixture scene has no pause page";
    SDL_Event esc{};
    esc.key = {SDL_KEYDOWN, 0, id_, SDL_PRESSED, 0, 0, 0, {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 0}};
    push(esc);
    tw.frames(1);
    esc.key.type = SDL_KEYUP;
    esc.key.state = SDL_RELEASED;
    push(esc);
    tw.frames(1);
    EXPECT_FALSE(controls.captured()) << "Escape frees the cursor";
    click(SDL_MOUSEBUTTONDOWN, {640, 360});
    // The button stays down for ten frames, so this also catches fire that starts late, after the
    // cursor has been captured again.
    for (int f = 0; f < 10; ++f) {
      tw.frames(1);
      EXPECT_FALSE(GameUiManager::Enableshoot) << "the recapturing click fires nothing (frame " << f << ")";
    }
    EXPECT_TRUE(controls.captured());
    // The button has to come up first, since a new press is what fires.
    click(SDL_MOUSEBUTTONUP, {640, 360});
    tw.frames(1);
    click(SDL_MOUSEBUTTONDOWN, {640, 360});
    tw.frames(1);
    EXPECT_TRUE(GameUiManager::Enableshoot) << "the next click fires";
    click(SDL_MOUSEBUTTONUP, {640, 360});
    tw.frames(1);
  }

  // The touch screen's circles hide while the mouse and keyboard play, and show for a touch.
  const ns::GameObject& fire = *GameUiManager::instance->touchControls.at(0);
  EXPECT_FALSE(fire.activeSelf()) << "hidden under the mouse";
  SDL_Event finger{};
  finger.tfinger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 5;
  // SDL gives finger positions as fractions of the window from its top left, so 0.9, 0.2 is 1152
  // across and 144 down.
  finger.tfinger.x = 0.9f;
  finger.tfinger.y = 0.2f;
  finger.tfinger.windowID = id_;
  push(finger);
  tw.frames(1);
  EXPECT_TRUE(fire.activeSelf()) << "shown for a touch";
  finger.tfinger.type = SDL_FINGERUP;
  push(finger);
  tw.frames(1);
  motion(3, 0);
  tw.frames(1);
  EXPECT_FALSE(fire.activeSelf()) << "hidden again once the mouse moves";

  // Switching the page on directly stands in for finishing the mission.
  tw.world.find("Canvas/ResultPage")->setActive(true);
  tw.frames(1);
  EXPECT_FALSE(controls.captured()) << "free on the result page";
}

// F11 and Alt+Enter toggle the full screen: the setting changes and is written to the player's file
// (the settings follower then puts the window in that state).
TEST_F(SdlEvents, F11AndAltEnterToggleFullscreenAndTheSettingIsSaved) {
  nstest::TestWorld tw;
  tw.world.addSystem(std::make_unique<ns::Input>(std::make_unique<SdlInput>()));
  auto* sdl = dynamic_cast<SdlInput*>(tw.world.system<ns::Input>()->backend());
  const auto file = nstest::tempPath("fullscreen-settings") / "settings.json";
  auto& service = tw.world.addSystem(std::make_unique<ns::SettingsService>(file, Settings{}));
  tw.world.addSystem(std::make_unique<DesktopControls>(sdl, Settings{}));
  // The modifier field stays 0 even while Alt is down, so Alt+Enter has to be recognised from the
  // Alt key's own press, sent one frame earlier.
  auto key = [&](SDL_Scancode code, SDL_Keycode sym, bool down) {
    SDL_Event e{};
    e.key = {static_cast<Uint32>(down ? SDL_KEYDOWN : SDL_KEYUP),
             0,
             id_,
             static_cast<Uint8>(down),
             0,
             0,
             0,
             {code, sym, 0, 0}};
    push(e);
  };
  key(SDL_SCANCODE_F11, SDLK_F11, true);
  tw.frames(1);
  key(SDL_SCANCODE_F11, SDLK_F11, false);
  tw.frames(1);
  // Checked after the key has gone down and up, so it also shows that the release does not toggle
  // back.
  EXPECT_TRUE(service.settings().fullscreen);
  // Reading the file again shows that the change reached the disk and not just the service's copy.
  EXPECT_TRUE(loadSettings(file).fullscreen) << "the setting follows";
  key(SDL_SCANCODE_LALT, SDLK_LALT, true);
  tw.frames(1);
  key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
  tw.frames(1);
  key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
  key(SDL_SCANCODE_LALT, SDLK_LALT, false);
  tw.frames(1);
  EXPECT_FALSE(service.settings().fullscreen);
  EXPECT_FALSE(loadSettings(file).fullscreen);
  key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);  // Enter alone does nothing
  tw.frames(1);
  EXPECT_FALSE(service.settings().fullscreen);
}

}  // namespace
