#pragma once
#include <optional>
// Draws the world's cameras: clears, meshes lit and fogged per vertex in instanced batches, then blended ones
// back to front.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FrameStats.h"
#include "platform/render/detail/BlobShadowBatch.h"
#include "platform/render/detail/GlProgram.h"
#include "platform/render/detail/GpuCache.h"

namespace ns {

class World;
class Camera;
class Renderer;
class BlobShadow;

class SceneRenderer {
 public:
  /// Needs a current context; check ok().
  explicit SceneRenderer(TextureCache& textures);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  /// Draws every enabled camera into the bound framebuffer of `width` x `height` pixels.
  /// `window` (pixels: x, y, width, height), when given, is the only part of the screen the overlay
  /// leaves visible: the cameras draw inside it alone.
  void draw(World& world, int width, int height, FrameStats& stats, const std::optional<Vec4>& window = {});
  std::size_t cachedMeshes() const { return meshes_.size(); }

 private:
  struct Item {
    const GpuMesh* mesh;
    unsigned texture;
    bool unlit;
    std::uint64_t lights;  // bit i: point light i of the frame reaches the item's bounds
    float depth;           // view-space distance, for sorting blended items
    InstanceData data;
  };
  // A mesh program built for one kind of draw, and the uniforms it holds.
  struct Variant {
    GlProgram program;
    int camera = -1;  // the camera whose uniforms are loaded
    bool lightsBound = false;
    std::uint64_t lights = 0;
    int pointSlots = 0;  // the most point lights the program takes, after the directional ones
  };
  struct CameraUniforms {
    glm::mat4 view{1}, proj{1};
    Vec3 ambient{0}, fogColor{0}, fog{0};
    int fogMode = 0;
  };
  Variant& variant(bool textured, bool unlit);
  void setCameraUniforms(World& world, const Camera& cam);
  void collectLights(World& world);
  std::uint64_t lightsReaching(const Bounds& worldBounds) const;
  void setLights(Variant& v, std::uint64_t mask);
  void collect(World& world, const Camera& cam, const std::vector<Renderer*>& renderers);
  void drawRuns(std::vector<Item>& items, FrameStats& stats);
  void drawOpaque(FrameStats& stats);
  void drawBlended(std::vector<Item>& items, FrameStats& stats);
  void drawBlobShadows(const Camera& cam, FrameStats& stats);
  static bool overlaysLast(const std::vector<Camera*>& cams);
  void drawWithOverlayFirst(World& world, const Camera& view, const Camera& overlay,
                            const std::vector<Renderer*>& renderers, FrameStats& stats);

  TextureCache& textures_;
  std::string error_;
  std::unordered_map<int, Variant> programs_;
  CameraUniforms cameraUniforms_;
  int camera_ = 0;  // counts cameras drawn
  GlHandle instanceBuffer_;
  MeshCache meshes_;
  BlobShadowBatch blobBatch_;
  std::vector<BlobShadow*> blobShadows_;  // the frame's
  std::vector<Item> opaque_;
  std::vector<Item> blended_;
  std::vector<Item> overlayBlended_;  // the overlay camera's, kept while the view draws
  std::vector<InstanceData> batch_;
  // The frame's lights: directional ones light everything; point ones only the items in their range.
  std::vector<Vec4> directionalPos_, directionalColor_;
  std::vector<Vec4> pointPos_, pointColor_;  // xyz position; colour w: range
  long frame_ = 0;
};

}  // namespace ns
