#pragma once
// A handle to a physics-library object owned by the physics world; it tests absent once freed.
#include <cstdint>

namespace ns {

struct PhysicsHandle {
  enum class Kind : std::uint8_t { None, Collider, Body };
  Kind kind = Kind::None;
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  ///< bumped when the slot is freed, so old handles go stale
  bool operator==(const PhysicsHandle&) const = default;
};

}  // namespace ns
