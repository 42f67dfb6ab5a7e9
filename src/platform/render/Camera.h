#pragma once
// A view into the world: perspective projection, what it draws (culling mask), its draw order and how
// it clears. Screen points are pixels with the origin at the bottom-left of the viewport it draws to.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/render/Ray.h"

namespace ns {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

/// The pixel rectangle a camera draws to.
struct Viewport {
  float x = 0, y = 0;
  float width = 1280, height = 720;
};

class Camera : public Component {
 public:
  float fieldOfView = 60;                   ///< vertical, degrees
  float nearClipPlane = 0.3f;               ///< m
  float farClipPlane = 1000;                ///< m
  std::uint32_t cullingMask = 0xffffffffu;  ///< layer bits drawn (layerBit()); everything by default
  float depth = 0;                          ///< draw order: lower first, higher on top
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};  ///< for SolidColor (and Skybox without a sky)

  /// The enabled camera on an active object tagged "MainCamera", or nullptr.
  static Camera* main(const World& world);
  /// Enabled cameras on active objects, in draw order (depth, then creation order).
  static std::vector<Camera*> allCameras(const World& world);

  const Viewport& viewport() const { return viewport_; }
  /// Set by the renderer (the window size) or by tests; sizes below 1 pixel count as 1.
  void setViewport(const Viewport& v);
  float aspect() const { return viewport_.width / viewport_.height; }

  /// True when objects on `layer` are drawn.
  bool drawsLayer(int layer) const { return (cullingMask & layerBit(layer)) != 0; }

  /// World to camera space: +X right, +Y up, +Z forward (left-handed, like the world).
  glm::mat4 viewMatrix() const;
  /// The view from the camera's drawn pose (see Transform::drawMatrix): what the renderer uses.
  glm::mat4 drawViewMatrix() const;
  /// Camera space to clip space with x, y, z in -1..1 (z: near to far), w = view depth.
  glm::mat4 projectionMatrix() const;

  /// Pixels (origin bottom-left of the viewport) and, in z, the distance in front of the camera (m).
  /// Points behind the camera have a negative z.
  Vec3 worldToScreenPoint(const Vec3& world) const;
  /// The ray from the near plane through a pixel (z of the point is ignored).
  Ray screenPointToRay(const Vec3& screen) const;
  /// The world point at `screen` (x, y pixels; z metres in front of the camera).
  Vec3 screenToWorldPoint(const Vec3& screen) const;

 private:
  Viewport viewport_;
};

}  // namespace ns
