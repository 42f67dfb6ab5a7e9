/*
 * Turns the look camera from touch drags and mouse counts, and glides its field of view to a
 * target. Each update moves the field of view first, then adds input to rotationX and rotationY,
 * lets FinalRotWithLerp follow them, and writes the transform from that smoothed copy. The zoom
 * operations set only the static target; the same target also scales the turn rate and shifts the
 * pitch limits, so a zoom changes the handling at once, before the glide has finished.
 */
#include "player/CamController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"
#include "player/ZoomScript.h"

NS_REGISTER_COMPONENT(CamController) {
  t.field("_minYAngle", &CamController::_minYAngle);
  t.field("_maxYAngle", &CamController::_maxYAngle);
  t.field("rotationY", &CamController::rotationY);
  t.field("rotationX", &CamController::rotationX);
  t.field("FinalRotWithLerp", &CamController::FinalRotWithLerp);
  t.field("extraXVal", &CamController::extraXVal);
  t.field("extraYVal", &CamController::extraYVal);
  t.field("_targetZoomVal", &CamController::_targetZoomVal);
  t.field("Btn_Zoom", &CamController::Btn_Zoom);
  t.field("Tex_Zoom1", &CamController::Tex_Zoom1);
  t.field("Tex_Zoom2", &CamController::Tex_Zoom2);
  t.field("Ignorenow", &CamController::Ignorenow);
  t.op("ZoomCamera", &CamController::ZoomCamera);
  t.op("ExtraZoom", &CamController::ExtraZoom);
}

namespace {
constexpr float kSnapDegrees = 1;  // the field of view snaps to its target once this close
// Mouse look: degrees of turn per mouse count at the reference field of view, in the range of
// common desktop shooters (an 800-count inch turns about 40 degrees); narrower views turn slower in
// proportion, so the scope turns as far on screen per count as the hip view.
constexpr float kMouseDegreesPerCount = 0.05f;
constexpr float kLookReferenceFov = 60;

// Searches the whole stack of hits, not just the top one, so a graphic lying over the joystick
// does not hide it.
bool onJoystick(const ns::UISystem& ui, ns::Vec2 point) {
  for (const ns::UIHit& h : ui.raycastAll(point))
    if (h.gameObject && h.gameObject->name().find("Joystick") != std::string::npos) return true;
  return false;
}

int sliderReading() { return ZoomScript::myScript ? ZoomScript::myScript->ZoomValue : 0; }
}  // namespace

void CamController::onCreate() { myScript = this; }

// The target and the glide speed are static and outlive an instance, so they are set afresh here;
// otherwise a zoom from an earlier scene would carry over.
void CamController::onStart() {
  transform().setLocalEulerAngles({extraXVal - rotationY, rotationX + extraYVal, 0});
  _targetFieldOfView = 60;
  speed = 20;
  _targetCamera = gameObject().getComponent<ns::Camera>();
  if (!_targetCamera) logError("no Camera on the look camera's object; the field of view will not glide");
  if (auto* input = world().system<ns::Input>()) input->setMultiTouchEnabled(true);
}

void CamController::onUpdate() {
  const ns::Time& clock = world().time();
  // A paused clock or Ignorenow freezes everything here, the field of view included.
  if (clock.timeScale == 0 || Ignorenow) return;
  const float dt = clock.deltaTime;
  glideFieldOfView(dt);
  if (const auto* input = world().system<ns::Input>()) {
    look(*input);
    mouseLook(input->lookDelta());
  }
  // Sine and cosine together trace a tiny circle of radius 0.01, an idle sway that is added to the
  // written angles but never to the look values.
  extraXVal = std::sin(clock.time) / 100.0f;
  extraYVal = std::cos(clock.time) / 100.0f;
  // Closes 2 * dt of the remaining gap: a thirtieth per frame at 60 frames a second, and all of it
  // once a frame lasts half a second.
  FinalRotWithLerp.x = ns::lerpClamped(FinalRotWithLerp.x, rotationX, 2 * dt);
  FinalRotWithLerp.y = ns::lerpClamped(FinalRotWithLerp.y, rotationY, 2 * dt);
  FinalRotWithLerp.z = 0;
  transform().setLocalEulerAngles({extraXVal - FinalRotWithLerp.y, FinalRotWithLerp.x + extraYVal, 0});
}

void CamController::glideFieldOfView(float dt) {
  if (!_targetCamera) return;
  float& v = _targetCamera->fieldOfView;
  if (v == _targetFieldOfView) return;
  // The one-degree band on both sides keeps a step from hopping back and forth over the target.
  // From 60 to 40 at speed 20, the view narrows for about 0.95 s and then snaps.
  if (v > _targetFieldOfView + kSnapDegrees) {
    v -= speed * dt;
  } else if (v < _targetFieldOfView - kSnapDegrees) {
    v += speed * dt;
  } else {
    v = _targetFieldOfView;
  }
}

void CamController::look(const ns::Input& input) {
  const auto* ui = world().system<ns::UISystem>();
  const auto& touches = input.touches();
  for (const ns::Touch& touch : touches) {
    const bool down = touch.phase == ns::TouchPhase::Began || touch.phase == ns::TouchPhase::Stationary ||
                      touch.phase == ns::TouchPhase::Moved;
    // Tested every frame, so a finger that slides onto the joystick is claimed too. Once claimed,
    // it stays out of the look even when it leaves the joystick, until it lifts.
    if (down && ui && onJoystick(*ui, touch.position)) Ignorevalue = touch.fingerId;
    if (touch.fingerId != Ignorevalue) {
      // At a target of 60, a single finger's drag of 10 turns the view by 10 * 1.5 * 0.5 = 7.5; at
      // 20 it turns 2.5. The joystick finger counts in n, so with it down the first drag gives 15.
      const float f = _targetFieldOfView / 40.0f;
      const float n = static_cast<float>(touches.size()) * 0.5f;
      rotationX += touch.deltaPosition.x * f * n;
      rotationY += touch.deltaPosition.y * f * n;
    } else if (touch.phase == ns::TouchPhase::Ended || touch.phase == ns::TouchPhase::Canceled) {
      Ignorevalue = -1;
    }
    // The limits shift with zoom: -10 and 30 become -8.5 and 33 at a target of 60, but -9.5 and 31
    // at 20.
    rotationY = std::clamp(rotationY, _minYAngle + _targetFieldOfView / 40.0f, _maxYAngle + _targetFieldOfView / 20.0f);
  }
}

// A captured mouse turns the view at once: the turn goes into the look values and their smoothed
// copy alike, so the smoothing (which touch drags keep) adds no lag to it.
void CamController::mouseLook(ns::Vec2 counts) {
  if (counts == ns::Vec2(0)) return;
  const float perCount = kMouseDegreesPerCount * _targetFieldOfView / kLookReferenceFov;
  rotationX += counts.x * perCount;
  FinalRotWithLerp.x += counts.x * perCount;
  const float y = std::clamp(rotationY + counts.y * perCount, _minYAngle + _targetFieldOfView / 40.0f,
                             _maxYAngle + _targetFieldOfView / 20.0f);
  // The smoothed copy receives only what the clamp let through. At 32 with a limit of 33, a push
  // of 5 adds 1 to both, so the view cannot run past the limit and drift back.
  FinalRotWithLerp.y += y - rotationY;
  rotationY = y;
}

void CamController::ButtonEventDown(ns::Vec2 Pos) {
  if (!Btn_Zoom) {
    logError("Btn_Zoom is not set; the zoom toggle cannot be pressed");
    return;
  }
  const auto* rect = Btn_Zoom->rectTransform();
  if (!rect || !ns::rectangleContainsScreenPoint(*rect, Pos)) return;
  Btn_Zoom->sprite = Btn_Zoom->sprite == Tex_Zoom1 ? Tex_Zoom2 : Tex_Zoom1;
  ZoomCamera();
}

// Entering zoom subtracts the slider from _targetZoomVal, so 40 with a reading of 15 gives 25;
// leaving it goes to 40.
void CamController::ZoomCamera() {
  if (zoomMode) {
    zoomMode = false;
    _targetFieldOfView = 40;
  } else {
    zoomMode = true;
    _targetFieldOfView = static_cast<float>(_targetZoomVal - sliderReading());
  }
}

// Applies a changed slider reading without toggling zoomMode.
void CamController::ExtraZoom() { _targetFieldOfView = static_cast<float>(_targetZoomVal - sliderReading()); }
