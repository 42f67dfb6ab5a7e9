/*
 * Registers the material and renderer fields by name, and works out what a renderer draws and how
 * much room it takes in the world. worldBounds() goes through mesh(), so asking for bounds can
 * build the procedural mesh too.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"

namespace ns {

NS_REGISTER_RECORD(Material) {
  t.field("color", &Material::color);
  t.field("texture", &Material::texture);
  t.field("emission", &Material::emission);
  t.field("unlit", &Material::unlit);
}

NS_REGISTER_COMPONENT(Renderer) {
  t.field("shape", &Renderer::shape);
  t.field("size", &Renderer::size);
  t.field("material", &Renderer::material);
}
NS_REGISTER_COMPONENT(MeshRenderer) { t.base<Renderer>(); }
NS_REGISTER_COMPONENT(SkinnedMeshRenderer) { t.base<Renderer>(); }

const std::shared_ptr<const Mesh>& Renderer::mesh() const {
  if (custom_) return custom_;
  // The null test forces the first build. The returned reference is to a member, which a later
  // rebuild replaces.
  if (!built_ || builtShape_ != shape || builtSize_ != size) {
    built_ = std::make_shared<const Mesh>(Mesh::make(shape, size));
    builtShape_ = shape;
    builtSize_ = size;
  }
  return built_;
}

Bounds Renderer::worldBounds() const {
  const Bounds& b = mesh()->bounds;
  const glm::mat4 m = gameObject().transform().localToWorldMatrix();
  Bounds out;
  for (int i = 0; i < 8; ++i) {
    // Bits of i pick max or min: 5 gives max x, min y, max z.
    const Vec3 corner((i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z);
    const Vec3 p = Vec3(m * Vec4(corner, 1));
    out.min = i == 0 ? p : glm::min(out.min, p);
    out.max = i == 0 ? p : glm::max(out.max, p);
  }
  return out;
}

}  // namespace ns
