/*
 * Returns the world's key-value store, first adding an empty one if there is none, which later
 * calls then find and share.
 */
#include "missions/Profile.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/KeyValueStore.h"

ns::KeyValueStore& profileStore(ns::World& world) {
  if (auto* s = world.system<ns::KeyValueStore>()) return *s;
  ns::logSystem(ns::LogLevel::Warn, "store", "no profile store in this world; keeping the profile in memory");
  return world.addSystem(std::make_unique<ns::KeyValueStore>());
}
