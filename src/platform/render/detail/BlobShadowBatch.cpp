/*
 * Turns a list of blob shadows into one instance buffer and one draw call. The constructor fixes
 * the vertex layout; draw() then culls on the CPU, packs the survivors into batch_, and builds the
 * program through ready() only if something survived. It sets blend, depth and cull state for
 * itself and leaves fixed values behind, so code drawing afterwards finds culling and depth writes
 * on and blending off.
 */
#include "platform/render/detail/BlobShadowBatch.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstddef>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/detail/Frustum.h"
#include "platform/render/detail/Shaders.h"

namespace ns {
BlobShadowBatch::BlobShadowBatch()
    : vao_(GlHandle::create(GlKind::VertexArray)),
      corners_(GlHandle::create(GlKind::Buffer)),
      instances_(GlHandle::create(GlKind::Buffer)) {
  const float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};  // a triangle strip
  glBindVertexArray(vao_.id());
  glBindBuffer(GL_ARRAY_BUFFER, corners_.id());
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  // glVertexAttribPointer records the buffer bound at that moment, so attribute 0 stays on the
  // corners while 1 to 3 read the instances. Their divisor of 1 advances them once a quad, not
  // once a vertex.
  glBindBuffer(GL_ARRAY_BUFFER, instances_.id());
  constexpr GLsizei stride = sizeof(Instance);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, centre)));
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, axes)));
  glVertexAttribDivisor(2, 1);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, clearance)));
  glVertexAttribDivisor(3, 1);
  glBindVertexArray(0);
}

// Tries the build once. A failure is logged that one time, and later draws return early instead of
// compiling again each frame.
bool BlobShadowBatch::ready() {
  if (!tried_) {
    tried_ = true;
    program_ = GlProgram(shaders::kBlobVertex, shaders::kBlobFragment);
    if (!program_.ok()) logSystem(LogLevel::Error, "render", "blob shadows not drawn: " + program_.error());
  }
  return program_.ok();
}

void BlobShadowBatch::draw(const std::vector<BlobShadow*>& blobs, const Camera& cam, const View& view,
                           FrameStats& stats) {
  if (blobs.empty()) return;
  const std::array<Vec4, 6> frustum = frustumPlanes(view.proj * view.view);
  // Clearing keeps the capacity, so a steady number of blobs needs no new allocation.
  batch_.clear();
  for (const BlobShadow* b : blobs) {
    const GameObject& obj = b->gameObject();
    if (b->opacity <= 0 || !cam.drawsLayer(obj.layer())) continue;
    const BlobShadow::Footprint f = b->footprint();
    if (f.halfExtents.x <= 0 || f.halfExtents.y <= 0) continue;
    // Where the object is drawn this frame (between fixed steps for a moving body).
    const glm::mat4 m = BlobShadow::groundFrame(obj.transform().drawMatrix());
    const Vec3 centre(m * Vec4(f.centre.x, f.ground, f.centre.y, 1));
    // World x and z of the frame's first and third columns, scaled to the half extents; the quad's
    // corners are the centre plus or minus each.
    const Vec2 ax = Vec2(m[0].x, m[0].z) * f.halfExtents.x;
    const Vec2 az = Vec2(m[2].x, m[2].z) * f.halfExtents.y;
    // Half size of the upright box around the turned quad: ax (0.8, -0.6) and az (0.3, 0.4) reach
    // 1.1 in x and 1.0 in z.
    const Vec2 reach = glm::abs(ax) + glm::abs(az);
    const Bounds box{centre - Vec3(reach.x, 0.1f, reach.y), centre + Vec3(reach.x, 0.1f, reach.y)};
    if (outsideFrustum(frustum, box)) continue;
    batch_.push_back(
        {{centre.x, centre.y, centre.z, std::min(b->opacity, 1.0f)}, {ax.x, ax.y, az.x, az.y}, b->clearance});
  }
  if (batch_.empty() || !ready()) return;
  program_.use();
  program_.set("uView", view.view);
  program_.set("uProj", view.proj);
  // The last column of the inverse view matrix is the eye's position in the world.
  program_.set("uEye", Vec3(glm::inverse(view.view)[3]));
  program_.set("uFog", view.fog);
  program_.set("uFogMode", view.fogMode);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindBuffer(GL_ARRAY_BUFFER, instances_.id());
  // Reallocates the store at each draw, so the driver need not wait for an earlier draw still
  // reading the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Instance)), batch_.data(),
               GL_STREAM_DRAW);
  glBindVertexArray(vao_.id());
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch_.size()));
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  ++stats.drawCalls;
  stats.blobShadows += static_cast<int>(batch_.size());
  // A four-corner strip is two triangles: 3 blobs add 6 triangles but one draw call.
  stats.triangles += 2 * static_cast<long>(batch_.size());
}

}  // namespace ns
