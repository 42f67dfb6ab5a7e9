/*
 * Throws spent casings as physics bodies and recycles them through a pool that the caller owns.
 * The pool gains one copy per call up to ten; after that, the first inactive entry is stopped,
 * moved back to the ejection port and pushed again.
 */
#include "player/Casings.h"

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

namespace {
constexpr std::size_t kMaxShells = 10;
const ns::Vec3 kShellForce(20, 80, 0);
const ns::Vec3 kShellTorque(35, 45, 0);

// Force and torque are relative to the casing's own axes, so it must already have the port's
// rotation when it is pushed.
void push(ns::GameObject& casing) {
  if (auto* body = casing.getComponent<ns::Rigidbody>()) {
    body->addRelativeForce(kShellForce);
    body->addRelativeTorque(kShellTorque);
  }
}
}  // namespace

void ejectCasing(const ns::Component& owner, const ns::Ref<ns::GameObject>& shell,
                 const ns::Ref<ns::GameObject>& shellPos, std::vector<ns::Ref<ns::GameObject>>& pool) {
  if (!shellPos) {
    owner.logError("field 'shellPos' is not set; no casing is ejected");
    return;
  }
  const ns::Vec3 position = shellPos->transform().position();
  const ns::Quat rotation = shellPos->transform().rotation();
  if (pool.size() < kMaxShells) {
    if (!shell) {
      owner.logError("field 'shell' is not set; no casing is ejected");
      return;
    }
    ns::GameObject& casing = owner.world().instantiate(*shell, position, rotation);
    push(casing);
    pool.emplace_back(casing);
    return;
  }
  for (const auto& casing : pool) {
    if (!casing || casing->activeSelf()) continue;
    // Motion left from the last flight would add to the new push.
    if (auto* body = casing->getComponent<ns::Rigidbody>()) {
      body->setVelocity(ns::Vec3(0));
      body->setAngularVelocity(ns::Vec3(0));
    }
    casing->setActive(true);
    casing->transform().setPosition(position);
    casing->transform().setRotation(rotation);
    push(*casing);
    return;
  }
}
