#pragma once
// What the renderer keeps on the GPU: meshes per Mesh identity, textures per picture path or sprite.
// Entries whose source is gone are dropped by sweep().
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h"

#include "platform/render/detail/GlObjects.h"

namespace ns {

class Sprite;
class Assets;

/// Per-instance attributes of the mesh program (see kMeshVertexBody).
struct InstanceData {
  float model[16];
  float color[4];
  float emission[4];  // w: 1 for unlit
  float normalMatrix[9];
};

struct GpuMesh {
  GlHandle vao;
  GlHandle vertices;
  GlHandle indices;
  int indexCount = 0;
  Bounds bounds;  // of the uploaded positions, whatever the mesh's own field says
  std::weak_ptr<const Mesh> source;
};

class MeshCache {
 public:
  /// Cell length (m) of faces drawn split for point lights: a few cells across the smallest pool.
  static constexpr float kLitCell = 4;

  /// `instanceBuffer` is bound into every mesh's vertex array for the per-instance attributes.
  explicit MeshCache(unsigned instanceBuffer) : instanceBuffer_(instanceBuffer) {}
  /// The uploaded mesh; uploads on first sight (again when a new mesh took a freed one's address).
  const GpuMesh& get(const std::shared_ptr<const Mesh>& mesh);
  /// The procedural `shape` of `size`, uploaded once from `mesh` (which must be that shape) and
  /// shared by every renderer showing it, so they draw in one batch. `split` asks for flat faces
  /// cut into cells of kLitCell m, for point lights to show on them (built here, same bounds).
  const GpuMesh& shape(MeshShape shape, const Vec3& size, const std::shared_ptr<const Mesh>& mesh, bool split = false);
  /// The box of size 1, for boxes drawn through a scale in their model matrix.
  const GpuMesh& unitBox();
  void sweep();
  std::size_t size() const { return meshes_.size() + shapes_.size(); }

 private:
  struct ShapeKey {
    MeshShape shape;
    Vec3 size;
    bool split;
    bool operator<(const ShapeKey& o) const;
  };
  unsigned instanceBuffer_;
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::map<ShapeKey, GpuMesh> shapes_;  // kept: scenes use a handful of shapes and sizes
};

class TextureCache {
 public:
  /// The picture at `path` under the assets folder, decoded once; 0 when it cannot be read (logged
  /// once, naming `user`, the object that asked first).
  unsigned byPath(const Assets& assets, const std::string& path, std::string_view user);
  /// A sprite's pixels, uploaded once per sprite.
  unsigned bySprite(const std::shared_ptr<const Sprite>& sprite);
  void sweep();

 private:
  struct SpriteTexture {
    GlHandle texture;
    std::weak_ptr<const Sprite> source;
  };
  std::unordered_map<std::string, GlHandle> paths_;  // an empty handle remembers a failed load
  std::unordered_map<const Sprite*, SpriteTexture> sprites_;
};

}  // namespace ns
