#pragma once
// A solid box of level geometry for navigation tests (no physics needed).
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/StaticGeometry.h"
#include "platform/core/World.h"

namespace nstest {

class TestBox : public ns::Component, public ns::StaticGeometry {
 public:
  ns::Vec3 size{1, 1, 1};  ///< edge lengths, centred on the object

  void appendWorldTriangles(std::vector<ns::Vec3>& vertices, std::vector<std::uint32_t>& indices) const override;
};

/// A static object with a box of `size` whose centre is at `centre`.
ns::GameObject& addBox(ns::World& world, const char* name, const ns::Vec3& centre, const ns::Vec3& size,
                       bool isStatic = true);

}  // namespace nstest
