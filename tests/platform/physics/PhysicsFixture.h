#pragma once
// A world with the physics service and builders for the shapes the physics tests use.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestWorld.h"

namespace nstest {

/// Records every trigger and collision report its object receives.
struct ContactLog : ns::Component {
  std::vector<ns::Contact> triggers, collisions;
  void onTriggerEnter(const ns::Contact& c) override { triggers.push_back(c); }
  void onCollisionEnter(const ns::Contact& c) override { collisions.push_back(c); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  ns::World& world() { return tw.world; }

  ns::GameObject& box(const char* name, ns::Vec3 pos, ns::Vec3 size, ns::GameObject* parent = nullptr) {
    ns::GameObject& o = world().createObject(name, parent);
    o.transform().setPosition(pos);
    o.addComponent<ns::BoxCollider>().size = size;
    return o;
  }
  ns::GameObject& trigger(const char* name, ns::Vec3 pos, ns::Vec3 size) {
    ns::GameObject& o = world().createObject(name);
    o.transform().setPosition(pos);
    auto& b = o.addComponent<ns::BoxCollider>();
    b.size = size;
    b.isTrigger = true;  // set after on-enable: the next sync turns the shape into a trigger
    return o;
  }
  /// A character on a floor whose top is at y 0, with its feet at `feet`.
  ns::CharacterMover& character(ns::Vec3 feet, float stepOffset = 0.3f, float slopeLimit = 45) {
    ns::GameObject& o = world().createObject("Player");
    o.setTag("Player");
    o.transform().setPosition(feet);
    auto& m = o.addComponent<ns::CharacterMover>();
    m.radius = 0.5f;
    m.height = 2;
    m.center = {0, 1, 0};
    m.stepOffset = stepOffset;
    m.slopeLimit = slopeLimit;
    return m;
  }
  bool ray(ns::Vec3 from, ns::Vec3 dir, ns::RaycastHit& hit, unsigned mask = ns::kDefaultRaycastLayers) {
    return physics.raycast(from, dir, 100, mask, hit);
  }

  TestWorld tw;
  ns::PhysicsWorld& physics = tw.world.addSystem(std::make_unique<ns::PhysicsWorld>());
};

}  // namespace nstest
