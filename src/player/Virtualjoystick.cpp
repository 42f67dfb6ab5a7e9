/*
 * Turns drags on the background image into a deflection no longer than 1, and answers axis queries
 * from that deflection or, where the wanted component is zero, from the input system's axis. A
 * press goes through the drag handler first, so the knob follows the finger before any movement,
 * and then records a finger id. A release recentres both the knob and the deflection. The finger
 * ids and the moving flag are static, so joysticks share them and the last writer wins.
 */
#include "player/Virtualjoystick.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"

NS_REGISTER_COMPONENT(Virtualjoystick) {
  t.field("Bgimage", &Virtualjoystick::Bgimage);
  t.field("Joystickimage", &Virtualjoystick::Joystickimage);
  t.op("StoreFingerId", &Virtualjoystick::StoreFingerId);
}

namespace {

ns::RectTransform* rectOf(const ns::UIImage* image) {
  return image ? image->gameObject().getComponent<ns::RectTransform>() : nullptr;
}

// Stores each current touch's finger id in turn, so the last touch's id remains; no touch keeps `id`.
void storeLastFingerId(const ns::World& world, int& id) {
  if (const ns::Input* input = world.system<ns::Input>())
    for (const ns::Touch& t : input->touches()) id = t.fingerId;
}

float axisOr(const ns::World& world, float deflection, const char* axis) {
  if (deflection != 0) return deflection;
  const ns::Input* input = world.system<ns::Input>();
  return input ? input->getAxis(axis) : 0;
}

}  // namespace

void Virtualjoystick::onStart() {
  Bgimage = gameObject().getComponent<ns::UIImage>();
  if (!Bgimage) logError("no UIImage on the joystick's object; it cannot be used");
}

// The background's pivot is its lower-right corner, so its rectangle spans [-width, 0] x [0, height]
// around the pivot; the +1 and -1 below map that onto [-1, 1] with the image centre at (0, 0).
void Virtualjoystick::onDrag(const ns::PointerEvent& e) {
  const ns::RectTransform* bg = rectOf(Bgimage.get());
  if (!bg) return;
  ns::Vec2 p;
  if (!ns::screenPointToLocalPointInRectangle(*bg, e.position, e.pressCamera, p)) return;
  const ns::Vec2 size = bg->rect().size;
  if (size.x == 0 || size.y == 0) return;
  p /= size;
  // On a 200 by 200 image a local point of (-50, 150) divides to (-0.25, 0.75) and gives x = 0.5,
  // z = 0.5; the image's vertical axis lands in z, which Vertical() reads.
  inputvector = ns::Vec3(2 * p.x + 1, 0, 2 * p.y - 1);
  // A corner drag of (1, 0, 1) has length 1.41 and is scaled to about 0.71 on both axes. Shorter
  // deflections keep their length, and a zero vector never reaches normalize.
  if (glm::length(inputvector) > 1) inputvector = glm::normalize(inputvector);
  if (ns::RectTransform* knob = rectOf(Joystickimage.get()))
    knob->anchoredPosition = ns::Vec2(inputvector.x * size.x / 2, inputvector.z * size.y / 2);
}

void Virtualjoystick::onPointerDown(const ns::PointerEvent& e) {
  onDrag(e);
  isJoystickmoving = true;
  StoreFingerId();
}

void Virtualjoystick::onPointerUp(const ns::PointerEvent&) {
  inputvector = ns::Vec3(0);
  if (ns::RectTransform* knob = rectOf(Joystickimage.get())) knob->anchoredPosition = ns::Vec2(0);
  isJoystickmoving = false;
  Fingerid = -1;
}

void Virtualjoystick::StoreFingerId() { storeLastFingerId(world(), Fingerid); }

void Virtualjoystick::StoreFingerId1(ns::World& world) { storeLastFingerId(world, Fingerid1); }

float Virtualjoystick::Horizontal() const { return axisOr(world(), inputvector.x, "Horizontal"); }

float Virtualjoystick::Vertical() const { return axisOr(world(), inputvector.z, "Vertical"); }
