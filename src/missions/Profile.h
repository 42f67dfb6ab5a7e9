#pragma once
// The profile store of the running world.
namespace ns {
class KeyValueStore;
class World;
}  // namespace ns

/// The world's key-value store; a world without one gets an in-memory store (logged once).
ns::KeyValueStore& profileStore(ns::World& world);
