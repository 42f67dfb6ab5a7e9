#pragma once
// Draws the world's cameras: clears, lit and fogged meshes in instanced batches, then blended ones
// back to front.
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FrameStats.h"
#include "platform/render/detail/GlProgram.h"
#include "platform/render/detail/GpuCache.h"

namespace ns {

class World;
class Camera;
class Renderer;

class SceneRenderer {
 public:
  /// Needs a current context; check ok().
  explicit SceneRenderer(TextureCache& textures);
  bool ok() const { return program_.ok(); }
  const std::string& error() const { return program_.error(); }

  /// Draws every enabled camera into the bound framebuffer of `width` x `height` pixels.
  void draw(World& world, int width, int height, FrameStats& stats);
  std::size_t cachedMeshes() const { return meshes_.size(); }

 private:
  struct Item {
    const GpuMesh* mesh;
    unsigned texture;
    float depth;  // view-space distance, for sorting blended items
    InstanceData data;
  };
  void setFrameUniforms(World& world, const Camera& cam);
  void collect(World& world, const Camera& cam, const std::vector<Renderer*>& renderers);
  void drawRuns(std::vector<Item>& items, FrameStats& stats);

  TextureCache& textures_;
  GlProgram program_;
  GlHandle instanceBuffer_;
  MeshCache meshes_;
  std::vector<Item> opaque_;
  std::vector<Item> blended_;
  std::vector<InstanceData> batch_;
  long frame_ = 0;
};

}  // namespace ns
