#include "platform/render/BlobShadow.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/render/Billboard.h"
#include "platform/render/MeshRenderer.h"

namespace ns {

NS_REGISTER_COMPONENT(BlobShadow) {
  t.field("radius", &BlobShadow::radius, {0, 100});
  t.field("opacity", &BlobShadow::opacity, {0, 1});
  t.field("clearance", &BlobShadow::clearance, {0.005, 1});
  t.field("followsPose", &BlobShadow::followsPose);
}

namespace {

// A measured footprint is widened towards a round blob (a person's is far wider than deep) and
// given a rim past the object's edge for the falloff to fade in.
constexpr float kRoundness = 0.6f;  // the shorter half extent is at least this share of the longer
constexpr float kRimScale = 1.25f;
constexpr float kRimMetres = 0.1f;

struct Extent {
  Bounds box;
  bool any = false;
  void add(const Bounds& b) {
    box.min = any ? glm::min(box.min, b.min) : b.min;
    box.max = any ? glm::max(box.max, b.max) : b.max;
    any = true;
  }
};

// Adds the lit renderers of `obj` and its active descendants, in the space `toRoot` maps into;
// a descendant with a blob of its own (a rider on a vehicle) keeps its subtree to itself.
void addRenderers(const GameObject& obj, const glm::mat4& toRoot, bool isRoot, Extent& out) {
  if (!obj.activeInHierarchy() || (!isRoot && obj.getComponent<BlobShadow>())) return;
  const bool billboard = obj.getComponent<Billboard>() != nullptr;
  for (const Renderer* r : obj.getComponents<Renderer>()) {
    if (!r->enabled() || billboard || r->material.unlit) continue;
    if (!r->mesh()) continue;
    const Bounds& b = r->mesh()->bounds;
    const glm::mat4 m = toRoot * obj.transform().localToWorldMatrix();
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z);
      const Vec3 p(m * Vec4(corner, 1));
      out.add({p, p});
    }
  }
  for (const auto& child : obj.children()) addRenderers(*child, toRoot, false, out);
}

}  // namespace

glm::mat4 BlobShadow::groundFrame(const glm::mat4& m) {
  if (m[1].x == 0 && m[1].z == 0 && m[1].y > 0) return m;
  const Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
  Vec3 forward(m[2].x, 0, m[2].z);
  if (glm::length(forward) <= 1e-4f * scale.z) forward = Vec3(-m[0].z, 0, m[0].x);  // right x up
  if (glm::length(forward) <= 1e-6f) return m;                                      // no size to lie flat
  const Vec3 z = glm::normalize(forward);
  const Vec3 x(z.z, 0, -z.x);  // up x forward
  return {Vec4(x * scale.x, 0), Vec4(0, scale.y, 0, 0), Vec4(z * scale.z, 0), m[3]};
}

BlobShadow::Footprint BlobShadow::footprint() const {
  if (!measured_ || followsPose) {
    Extent e;
    addRenderers(gameObject(), glm::inverse(groundFrame(transform().localToWorldMatrix())), true, e);
    // The ground stays where the object first stood: a body lying down reaches below it here and
    // there (a limb's box turned into the ground), and a blob under the ground is not seen.
    const float ground = measured_ ? measuredFootprint_.ground : (e.any ? e.box.min.y : 0.0f);
    measured_ = true;
    measuredFootprint_ = {};
    if (e.any) {
      const Vec3 c = e.box.center(), half = e.box.size() * 0.5f;
      const float longer = std::max(half.x, half.z);
      const Vec2 round(std::max(half.x, kRoundness * longer), std::max(half.z, kRoundness * longer));
      measuredFootprint_ = {Vec2(c.x, c.z), round * kRimScale + Vec2(kRimMetres), ground};
    }
  }
  Footprint f = measuredFootprint_;
  if (radius > 0) {
    f.centre = Vec2(0);
    f.halfExtents = Vec2(radius);
  }
  return f;
}

}  // namespace ns
