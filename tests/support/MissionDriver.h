#pragma once
// Plays a mission through the input layer only: taps on controls, view drags, fire presses.
// Reads the world to decide what to do, as a player looks at the screen.
#include <cmath>
#include <string>

#include "enemies/ZombieBehaviour.h"
#include "missions/GameController.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/RectTransform.h"
#include "player/CamController.h"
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
    if (!tw_.world.system<ns::PhysicsWorld>()->raycast(aim.transform().position(), aim.transform().forward(), hit,
                                                       1000))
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

  /// Where a player aims: the lower torso (the arms reach out in front of the chest), or the skull of
  /// a head on a stake.
  static ns::Vec3 aimPointOf(ZombieBehaviour& z) {
    for (ns::Collider* c : z.gameObject().getComponentsInChildren<ns::Collider>()) {
      const std::string& tag = c->gameObject().tag();
      if (tag == "Body")
        return ns::Vec3(c->transform().localToWorldMatrix() * ns::Vec4(c->center.get() - ns::Vec3(0, 0.2f, 0), 1));
      if (z.thisIsHead && tag == "Head")
        return ns::Vec3(c->transform().localToWorldMatrix() * ns::Vec4(c->center.get(), 1));
    }
    return z.transform().position() + ns::Vec3(0, 1.2f, 0);
  }

  /// Aims at `target` by view drags and presses fire once it is in the sights; false when it never was.
  bool shootAt(ZombieBehaviour& target) {
    const ns::GameObject* aim = tw_.world.find("Player/MainCamera/AimPoint");
    dragToward(aimPointOf(target));
    for (int settle = 0; settle < 90 && inSights(*aim) != &target; ++settle) tw_.frames(1);
    if (inSights(*aim) != &target) return false;
    holdDown("Canvas/Controls/FireButton");
    tw_.frames(4);
    letGo();
    return true;
  }

  bool resultShown() const {
    auto* page = tw_.world.find("Canvas/ResultPage");
    return page && page->activeInHierarchy();
  }

  /// Shoots the nearest zombie again and again until the result page opens; returns the shots fired.
  int playToTheEnd() {
    int shots = 0;
    for (int attempt = 0; attempt < 400 && !resultShown(); ++attempt) {
      ZombieBehaviour* target = nearestLiveZombie();
      if (!target) {  // between waves, or the result page is on its way
        tw_.seconds(0.5f);
        continue;
      }
      if (!shootAt(*target)) continue;
      ++shots;
      for (int wait = 0; wait < 40 && !target->dead(); ++wait) tw_.frames(1);
    }
    tw_.seconds(3.5f);
    return shots;
  }

  static constexpr int kLookFinger = 3;

 private:
  TestWorld& tw_;
  ns::ScriptedInput& input_;
};

}  // namespace nstest
