/*
 * While touch is enabled, converts the pointer to a fraction of the main camera's viewport and, if
 * its height lies between the two limits, derives an integer zoom value from the knob and moves
 * the knob to the pointer. Releasing the button clears the enable flag, which nothing here sets
 * again.
 */
#include "player/ZoomScript.h"

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

NS_REGISTER_COMPONENT(ZoomScript) {
  t.field("SliderObj", &ZoomScript::SliderObj);
  t.field("Height_Min", &ZoomScript::Height_Min);
  t.field("Height_Max", &ZoomScript::Height_Max);
  t.field("Touch_Enable", &ZoomScript::Touch_Enable);
  t.field("ZoomValue", &ZoomScript::ZoomValue);
}

namespace {
// Viewport heights such as 0.4 are not exact in float; without this nudge a reading of exactly 6
// could come out as 5.99999 and truncate to 5.
constexpr float kTruncNudge = 1e-4f;
}  // namespace

void ZoomScript::onCreate() { myScript = this; }

void ZoomScript::onStart() {
  if (auto* input = world().system<ns::Input>()) input->setMultiTouchEnabled(true);
  Height_Total = Height_Max - Height_Min;
}

void ZoomScript::onUpdate() {
  if (!Touch_Enable) return;
  const auto* input = world().system<ns::Input>();
  if (!input) return;
  const ns::Camera* camera = ns::Camera::main(world());
  const ns::Viewport view = camera ? camera->viewport() : ns::Viewport{};
  Pos_Touch = (input->mousePosition() - ns::Vec2(view.x, view.y)) / ns::Vec2(view.width, view.height);
  if (Pos_Touch.y >= Height_Min && Pos_Touch.y <= Height_Max) {
    if (!SliderObj) {
      logError("SliderObj is not set; the zoom slider cannot move");
    } else if (Height_Total != 0) {
      const ns::Vec3 knob = SliderObj->transform().position();
      // With limits 0.2 and 0.6, a knob at 0.4 gives 0.2 / 0.4 * 0.6 * 20 = 6, and full travel
      // covers 0 to 12. The knob is read before it moves, so the value belongs to where it stood
      // before this update.
      ZoomValue = static_cast<int>((knob.y - Height_Min) / Height_Total * Height_Max * 10 * 2 + kTruncNudge);
      SliderObj->transform().setPosition({knob.x, Pos_Touch.y, 10});
    }
  }
  if (input->getMouseButtonUp(0)) Touch_Enable = false;
}
