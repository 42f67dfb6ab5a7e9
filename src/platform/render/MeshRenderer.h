#pragma once
// Components that hand a mesh and a material to the renderer. The mesh is a procedural shape built
// from the scene's "shape" and "size" fields, or one set in code. Nothing casts or receives shadows
// (a BlobShadow darkens the ground under an object).
#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace ns {

/// What MeshRenderer and SkinnedMeshRenderer share; the component enabled flag shows or hides it.
class Renderer : public Component {
 public:
  MeshShape shape = MeshShape::Box;
  Vec3 size{1, 1, 1};  ///< m, see Mesh for each shape's use of it
  Material material;

  /// The mesh to draw: the one set in code, else the shape (rebuilt when shape or size changed).
  const std::shared_ptr<const Mesh>& mesh() const;
  /// Replaces the procedural shape (nullptr goes back to it).
  void setMesh(std::shared_ptr<const Mesh> mesh) { custom_ = std::move(mesh); }
  /// True while the mesh is the procedural shape (equal shape and size give equal meshes).
  bool usesShape() const { return !custom_; }
  /// The mesh's bounds moved into world space (the box around its transformed corners).
  Bounds worldBounds() const;
  /// Shown: enabled and on an object active in the world.
  bool visible() const { return isActiveAndEnabled(); }

 protected:
  Renderer() = default;

 private:
  std::shared_ptr<const Mesh> custom_;
  mutable std::shared_ptr<const Mesh> built_;
  mutable MeshShape builtShape_ = MeshShape::Box;
  mutable Vec3 builtSize_{0};
};

class MeshRenderer : public Renderer {};

/// A character's mesh; drawn like a MeshRenderer (bones are not applied).
class SkinnedMeshRenderer : public Renderer {};

}  // namespace ns
