/*
 * Turns a box's size and its object's transform into twelve world-space triangles, and creates
 * such objects in one call.
 */
#include "TestBox.h"

#include "platform/core/Register.h"

namespace nstest {

void TestBox::appendWorldTriangles(std::vector<ns::Vec3>& vertices, std::vector<std::uint32_t>& indices) const {
  const glm::mat4 m = transform().localToWorldMatrix();
  // Taken before the push, so the indices stay right when the buffers already hold other geometry.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  const ns::Vec3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the side in x, y and z, so corner 5 is (+x, -y, +z). The face
    // table depends on this numbering.
    const ns::Vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    vertices.push_back(ns::Vec3(m * glm::vec4(local, 1)));
  }
  // Two triangles per face.
  static const std::uint32_t faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                             {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& f : faces)
    for (std::uint32_t v : f) indices.push_back(base + v);
}

ns::GameObject& addBox(ns::World& world, const char* name, const ns::Vec3& centre, const ns::Vec3& size,
                       bool isStatic) {
  ns::GameObject& o = world.createObject(name);
  o.setStatic(isStatic);
  o.transform().setPosition(centre);
  o.addComponent<TestBox>().size = size;
  return o;
}

}  // namespace nstest

using nstest::TestBox;
NS_REGISTER_COMPONENT(TestBox) { t.field("size", &TestBox::size); }
