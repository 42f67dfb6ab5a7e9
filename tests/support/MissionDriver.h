#pragma once
// Plays a mission through the input layer only: taps on controls, view drags, fire presses.
// Reads the world to decide what to do, as a player looks at the screen.
#include <cmath>
#include <string>

#include "enemies/ZombieBehaviour.h"
#include "missions/GameController.h"
#include "player/CamController.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/RectTransform.h"
#include "support/TestWorld.h"

namespace nstest {

class MissionDriver {
 public:
  explicit MissionDriver(TestWorld& tw) : tw_(tw), input_(*tw.world.system<ns::Input>()->scripted()) {}

  ns::Vec2 centreOf(const char* path) const {
    auto* obj = tw_.world.find(path);
    return obj && obj->getComponent<ns::RectTransform>() ? obj->getComponent<ns::RectTransform>()->screenRect().center()
                                                          : ns::Vec2(-1);
  }
  /// Presses and releases at the centre of a control, a frame apart.
  void tap(const char* path, int finger = 1) {
    const ns::Vec2 at = centreOf(path);
    input_.press(finger, at);
    tw_.frames(1);
    input_.release(finger, at);
    tw_.frames(1);
  }
  void holdDown(const char* path, int finger = 2) { input_.press(finger, centreOf(path)); }
  void letGo(int finger = 2) { input_.release(finger); }

  /// Drags one finger from the middle of the screen so the look camera's target faces `point`.
  void dragToward(const ns::Vec3& point) {
    auto* cam = CamController::myScript.get();
    const ns::Vec3 eye = cam->transform().position();
    const ns::Vec3 d = point - eye;
    const float parentYaw = cam->gameObject().parent() ? cam->gameObject().parent()->transform().eulerAngles().y : 0;
    float yaw = glm::degrees(std::atan2(d.x, d.z)) - parentYaw;
    const float pitchUp = glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
    while (yaw - cam->rotationX > 180) yaw -= 360;
    while (yaw - cam->rotationX < -180) yaw += 360;
    const float perPixel = CamController::_targetFieldOfView / 40.0f * 0.5f;  // one finger
    ns::Vec2 remaining((yaw - cam->rotationX) / perPixel, (pitchUp - cam->rotationY) / perPixel);
    ns::Vec2 at(640, 470);
    input_.press(kLookFinger, at);
    tw_.frames(1);
    while (glm::length(remaining) > 0.5f) {
      const ns::Vec2 step = glm::length(remaining) > 60 ? glm::normalize(remaining) * 60.0f : remaining;
      at += step;
      remaining -= step;
      input_.move(kLookFinger, at);
      tw_.frames(1);
    }
    input_.release(kLookFinger);
    tw_.frames(1);
  }

  /// The zombie whose collider the aim point's ray hits now, or nullptr.
  ZombieBehaviour* inSights(const ns::GameObject& aim) const {
    ns::RaycastHit hit;
    if (!tw_.world.system<ns::PhysicsWorld>()->raycast(aim.transform().position(), aim.transform().forward(), hit, 1000))
      return nullptr;
    return hit.colliderObject ? hit.colliderObject->getComponentInParent<ZombieBehaviour>() : nullptr;
  }

  ZombieBehaviour* nearestLiveZombie() const {
    ZombieBehaviour* best = nullptr;
    float bestDistance = 1e9f;
    const ns::Vec3 eye = CamController::myScript->transform().position();
    for (auto* z : tw_.world.findObjectsOfType<ZombieBehaviour>()) {
      if (z->dead()) continue;
      const float dist = glm::length(z->transform().position() - eye);
      if (dist < bestDistance) bestDistance = dist, best = z;
    }
    return best;
  }

  static constexpr int kLookFinger = 3;

 private:
  TestWorld& tw_;
  ns::ScriptedInput& input_;
};

}  // namespace nstest
