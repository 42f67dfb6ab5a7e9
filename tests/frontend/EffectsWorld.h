#pragma once
// A world with the engine services for the UI motion effects, and helpers to build small objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "support/TestWorld.h"

namespace effectstest {

struct EffectsWorld {
  EffectsWorld() { ns::installEngineServices(tw.world); }

  /// A detached object to add components to and set fields on before it goes live.
  std::unique_ptr<ns::GameObject> make(std::string name) { return tw.world.createDetached(std::move(name)); }
  /// Makes the object live: on-create and on-enable run now, on-start in the next frame.
  ns::GameObject& go(std::unique_ptr<ns::GameObject> obj, ns::GameObject* parent = nullptr) {
    return tw.world.attach(std::move(obj), parent);
  }
  /// Game seconds since the world began.
  float now() { return tw.world.time().time; }
  /// Runs frames until `t` seconds (game time) after `since`.
  void until(float since, float t) {
    while (now() < since + t - 1e-4f) tw.frames(1);
  }

  nstest::TestWorld tw;
};

}  // namespace effectstest
