/*
 * Turns a camera's pose, lens fields and viewport into matrices, and converts between pixels and
 * world points. worldToScreenPoint goes forward through viewMatrix and projectionMatrix; the two
 * screen functions go back through viewDirection, which repeats the projection's field-of-view
 * clamp and aspect, so both directions have to change together. These conversions use the
 * transform's position and rotation, while drawViewMatrix alone uses the drawn pose.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ns {

NS_REGISTER_ENUM(CameraClearFlags, {{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}});

NS_REGISTER_COMPONENT(Camera) {
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("nearClipPlane", &Camera::nearClipPlane);
  t.field("farClipPlane", &Camera::farClipPlane);
  t.field("cullingMask", &Camera::cullingMask);
  t.field("depth", &Camera::depth);
  t.field("clearFlags", &Camera::clearFlags);
  t.field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::main(const World& world) {
  return world.findObjectOfType<Camera>([](const Camera& c) { return c.gameObject().compareTag("MainCamera"); });
}

std::vector<Camera*> Camera::allCameras(const World& world) {
  std::vector<Camera*> out = world.findObjectsOfType<Camera>();
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

void Camera::setViewport(const Viewport& v) {
  viewport_ = v;
  // At least one pixel each way keeps aspect() and the divisions in viewDirection finite.
  viewport_.width = std::max(1.0f, v.width);
  viewport_.height = std::max(1.0f, v.height);
}

glm::mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // Rotation and position only: a scaled camera object does not scale what it sees.
  return glm::mat4_cast(glm::conjugate(t.rotation())) * glm::translate(glm::mat4(1), -t.position());
}

glm::mat4 Camera::drawViewMatrix() const {
  const Transform& t = transform();
  return glm::mat4_cast(glm::conjugate(t.drawRotation())) * glm::translate(glm::mat4(1), -t.drawPosition());
}

glm::mat4 Camera::projectionMatrix() const {
  const float fov = glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f));
  const float n = std::max(1e-4f, nearClipPlane);
  // The far plane stays beyond the near one so the depth range never collapses: near 0.3 with far
  // 0.1 gives about 0.3003.
  const float f = std::max(n * 1.001f, farClipPlane);
  return glm::perspectiveLH_NO(fov, aspect(), n, f);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  const Vec4 view = viewMatrix() * Vec4(world, 1);
  const Vec4 clip = projectionMatrix() * view;
  // w is the view depth; a point in the camera's plane has no projection, keep it finite.
  const float w = std::abs(clip.w) < 1e-6f ? 1e-6f : clip.w;
  const float nx = clip.x / w, ny = clip.y / w;
  // Maps -1..1 onto the viewport: in one 1280 wide at x 0, nx 0.5 lands on pixel 960. The z
  // returned is view depth in metres, not clip depth.
  return {viewport_.x + (nx + 1) * 0.5f * viewport_.width, viewport_.y + (ny + 1) * 0.5f * viewport_.height, view.z};
}

// The camera-space direction through a pixel, scaled so its z is 1.
static Vec3 viewDirection(const Camera& cam, const Vec3& screen) {
  const Viewport& v = cam.viewport();
  const float nx = 2 * (screen.x - v.x) / v.width - 1;
  const float ny = 2 * (screen.y - v.y) / v.height - 1;
  const float tanHalf = std::tan(glm::radians(std::clamp(cam.fieldOfView, 0.01f, 179.0f)) * 0.5f);
  return {nx * tanHalf * cam.aspect(), ny * tanHalf, 1};
}

Ray Camera::screenPointToRay(const Vec3& screen) const {
  const Vec3 d = viewDirection(*this, screen);
  const Transform& t = transform();
  // Since d has z 1, scaling it by the near distance puts the origin on the near plane itself,
  // even for pixels off centre.
  return {t.position() + t.rotation() * (d * nearClipPlane), glm::normalize(t.rotation() * d)};
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
  const Transform& t = transform();
  // Scaling before normalising makes screen.z a depth along the forward axis, matching what
  // worldToScreenPoint returns, not a length along the ray.
  return t.position() + t.rotation() * (viewDirection(*this, screen) * screen.z);
}

}  // namespace ns
