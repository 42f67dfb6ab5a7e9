#include "platform/render/detail/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/World.h"
#include "platform/render/Billboard.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/detail/Frustum.h"
#include "platform/render/detail/Shaders.h"

namespace ns {
namespace {

constexpr int kMaxLights = 8;                // per draw, as the mesh program takes them
constexpr std::size_t kMaxPointLights = 64;  // per frame: a set of them is a 64-bit mask

// The axis-aligned box around `b` moved by `m`.
Bounds transformBounds(const Bounds& b, const glm::mat4& m) {
  const Vec3 c(m * Vec4(b.center(), 1));
  const Vec3 e = b.size() * 0.5f;
  const glm::mat3 a = glm::mat3(m);
  const Vec3 r = glm::abs(a[0]) * e.x + glm::abs(a[1]) * e.y + glm::abs(a[2]) * e.z;
  return {c - r, c + r};
}

Vec4 rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// The model matrix of a billboard: its position and scale, turned to face the camera.
glm::mat4 billboardMatrix(const Transform& t, const Billboard& b, const Camera& cam) {
  Quat face = cam.transform().rotation();
  if (b.upright) {
    Vec3 fwd = cam.transform().forward();
    fwd.y = 0;
    face = glm::dot(fwd, fwd) > 1e-8f ? lookRotation(glm::normalize(fwd)) : Quat(1, 0, 0, 0);
  }
  return glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(face) * glm::scale(glm::mat4(1), t.lossyScale());
}

void clearFor(const Camera& cam, const RenderSettings& settings) {
  glDepthMask(GL_TRUE);
  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: {
      // No sky is drawn: a skybox camera clears to the scene's sky colour.
      const Color c = cam.clearFlags == CameraClearFlags::Skybox ? settings.clearColor : cam.backgroundColor;
      glClearColor(c.r, c.g, c.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
}

}  // namespace

SceneRenderer::SceneRenderer(TextureCache& textures)
    : textures_(textures), instanceBuffer_(GlHandle::create(GlKind::Buffer)), meshes_(instanceBuffer_.id()) {
  // The fullest kind of program, built now so a driver that cannot build it is known at start.
  cameraUniforms_.fogMode = 3;
  directionalPos_.resize(1);
  error_ = variant(true, false).program.error();
  directionalPos_.clear();
  programs_.clear();  // a scene may never draw this kind, and every program costs the driver memory
}

SceneRenderer::Variant& SceneRenderer::variant(bool textured, bool unlit) {
  const int fog = unlit ? 0 : cameraUniforms_.fogMode;
  const int directional = unlit ? 0 : static_cast<int>(directionalPos_.size());
  const int pointSlots = unlit ? 0 : kMaxLights - directional;
  const int key = (textured ? 1 : 0) | (unlit ? 2 : 0) | fog << 2 | directional << 4;
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second;
  const std::string header = "#version 330 core\n#define TEXTURED " + std::to_string(textured ? 1 : 0) +
                             "\n#define UNLIT " + std::to_string(unlit ? 1 : 0) + "\n#define FOG_MODE " +
                             std::to_string(fog) + "\n#define DIRECTIONAL_LIGHTS " + std::to_string(directional) +
                             "\n#define POINT_SLOTS " + std::to_string(pointSlots) + "\n";
  Variant v{GlProgram((header + shaders::kMeshVertexBody).c_str(), (header + shaders::kMeshFragmentBody).c_str())};
  v.pointSlots = pointSlots;
  return programs_.emplace(key, std::move(v)).first->second;
}

void SceneRenderer::setCameraUniforms(World& world, const Camera& cam) {
  const RenderSettings& rs = world.renderSettings();
  cameraUniforms_ = {cam.drawViewMatrix(),
                     cam.projectionMatrix(),
                     Vec3(rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b),
                     Vec3(rs.fogColor.r, rs.fogColor.g, rs.fogColor.b),
                     Vec3(rs.fogDensity, rs.fogStart, rs.fogEnd),
                     rs.fog ? static_cast<int>(rs.fogMode) : 0};
  ++camera_;
}

void SceneRenderer::collectLights(World& world) {
  directionalPos_.clear();
  directionalColor_.clear();
  pointPos_.clear();
  pointColor_.clear();
  for (const Light* l : world.findObjectsOfType<Light>()) {
    const Vec4 color(Vec3(l->color.r, l->color.g, l->color.b) * l->intensity, l->range);
    if (l->type == LightType::Directional) {
      if (static_cast<int>(directionalPos_.size()) == kMaxLights) continue;
      directionalPos_.emplace_back(glm::normalize(l->direction()), 0);
      directionalColor_.push_back(color);
    } else if (pointPos_.size() < kMaxPointLights && l->range > 0) {
      pointPos_.emplace_back(l->transform().position(), 1);
      pointColor_.push_back(color);
    }
  }
}

// A point light adds nothing past its range, so an item only needs the lights whose sphere meets its box.
std::uint64_t SceneRenderer::lightsReaching(const Bounds& b) const {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < pointPos_.size(); ++i) {
    const Vec3 p(pointPos_[i]);
    const Vec3 d = p - glm::clamp(p, b.min, b.max);
    const float r = pointColor_[i].w;
    if (glm::dot(d, d) < r * r) mask |= 1ull << i;
  }
  return mask;
}

// Loads the directional lights and, after them, the point lights of `mask` while places are left.
void SceneRenderer::setLights(Variant& v, std::uint64_t mask) {
  if (v.lightsBound && mask == v.lights) return;
  v.lightsBound = true;
  v.lights = mask;
  Vec4 pos[kMaxLights], col[kMaxLights];
  int n = 0;
  for (; n < static_cast<int>(directionalPos_.size()); ++n) pos[n] = directionalPos_[n], col[n] = directionalColor_[n];
  const int end = n + v.pointSlots;
  for (std::size_t i = 0; i < pointPos_.size() && n < end; ++i)
    if (mask & (1ull << i)) pos[n] = pointPos_[i], col[n] = pointColor_[i], ++n;
  if (v.pointSlots > 0) v.program.set("uPointLights", n - static_cast<int>(directionalPos_.size()));
  if (n == 0) return;
  v.program.setArray("uLightPos", pos, n);
  v.program.setArray("uLightColor", col, n);
}

void SceneRenderer::collect(World& world, const Camera& cam, const std::vector<Renderer*>& renderers) {
  opaque_.clear();
  blended_.clear();
  const glm::mat4 view = cam.drawViewMatrix();
  const std::array<Vec4, 6> frustum = frustumPlanes(cam.projectionMatrix() * view);
  for (Renderer* r : renderers) {
    const GameObject& obj = r->gameObject();
    if (!cam.drawsLayer(obj.layer())) continue;
    const std::shared_ptr<const Mesh>& mesh = r->mesh();
    if (!mesh || mesh->indices.empty()) continue;
    const Material& m = r->material;
    const Billboard* bb = obj.getComponent<Billboard>();
    const bool billboard = bb && bb->enabled();
    glm::mat4 model = billboard ? billboardMatrix(obj.transform(), *bb, cam) : obj.transform().drawMatrix();
    // A box of any size is the unit box scaled (its pictures span each face whatever the size), so
    // every box without a point light on it joins one batch instead of one call per size.
    const bool unitBox = !billboard && r->usesShape() && r->shape == MeshShape::Box &&
                         glm::all(glm::greaterThan(glm::abs(r->size), Vec3(1e-6f)));
    const glm::mat4 boxModel = unitBox ? model * glm::scale(glm::mat4(1), r->size) : model;
    const GpuMesh& coarse = unitBox          ? meshes_.unitBox()
                            : r->usesShape() ? meshes_.shape(r->shape, r->size, mesh)
                                             : meshes_.get(mesh);
    const Bounds bounds = transformBounds(coarse.bounds, boxModel);
    if (outsideFrustum(frustum, bounds)) continue;
    const bool unlit = m.unlit || billboard;
    const std::uint64_t lights = unlit ? 0 : lightsReaching(bounds);
    // Only faces a point light reaches need the inner vertices that show its pool.
    const bool split = lights && r->usesShape();
    const GpuMesh& gpu = split ? meshes_.shape(r->shape, r->size, mesh, true) : coarse;
    if (!split) model = boxModel;
    Item it{&gpu,
            m.texture.empty() ? 0u : textures_.byPath(world.assets(), m.texture, obj.name()),
            unlit,
            lights,
            (view * model[3]).z,
            {}};
    std::memcpy(it.data.model, glm::value_ptr(model), sizeof it.data.model);
    const Vec4 color = rgba(m.color);
    const Vec4 emission(m.emission.r, m.emission.g, m.emission.b, unlit ? 1.0f : 0.0f);
    std::memcpy(it.data.color, glm::value_ptr(color), sizeof it.data.color);
    std::memcpy(it.data.emission, glm::value_ptr(emission), sizeof it.data.emission);
    const glm::mat3 normal = glm::inverseTranspose(glm::mat3(model));
    std::memcpy(it.data.normalMatrix, glm::value_ptr(normal), sizeof it.data.normalMatrix);
    (billboard || m.color.a < 1 ? blended_ : opaque_).push_back(it);
  }
  // Opaque items by batch, and near to far inside one so hidden fragments fail the depth test early.
  std::sort(opaque_.begin(), opaque_.end(), [](const Item& a, const Item& b) {
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.texture != b.texture) return a.texture < b.texture;
    if (a.unlit != b.unlit) return a.unlit < b.unlit;
    if (a.lights != b.lights) return a.lights < b.lights;
    return a.depth < b.depth;
  });
  // Blended items far to near (view space looks along +z).
  std::stable_sort(blended_.begin(), blended_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
}

// Draws consecutive items sharing a mesh and texture as one instanced call, keeping their order. The
// call takes every point light reaching one of its items while the program has room for them: a light
// out of an item's range adds nothing to it, and one call costs far more than a few vertex instructions.
void SceneRenderer::drawRuns(std::vector<Item>& items, FrameStats& stats) {
  const int room = kMaxLights - static_cast<int>(directionalPos_.size());
  std::size_t i = 0;
  while (i < items.size()) {
    std::size_t j = i;
    std::uint64_t lights = 0;
    batch_.clear();
    while (j < items.size() && items[j].mesh == items[i].mesh && items[j].texture == items[i].texture &&
           items[j].unlit == items[i].unlit && (j == i || std::popcount(lights | items[j].lights) <= room)) {
      lights |= items[j].lights;
      batch_.push_back(items[j++].data);
    }
    const Item& first = items[i];
    Variant& v = variant(first.texture != 0, first.unlit);
    if (!v.program.ok()) {
      i = j;
      continue;
    }
    v.program.use();
    if (v.camera != camera_) {
      const CameraUniforms& u = cameraUniforms_;
      v.camera = camera_;
      v.program.set("uView", u.view);
      v.program.set("uProj", u.proj);
      v.program.set("uAmbient", u.ambient);
      v.program.set("uTexture", 0);
      v.program.set("uFogColor", u.fogColor);
      v.program.set("uFog", u.fog);
      v.lightsBound = false;  // the frame's lights may differ
    }
    setLights(v, lights);
    if (first.texture) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, first.texture);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(InstanceData)), batch_.data(),
                 GL_STREAM_DRAW);
    glBindVertexArray(first.mesh->vao.id());
    glDrawElementsInstanced(GL_TRIANGLES, first.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(batch_.size()));
    ++stats.drawCalls;
    stats.meshes += static_cast<int>(batch_.size());
    stats.triangles += static_cast<long>(first.mesh->indexCount / 3) * static_cast<long>(batch_.size());
    i = j;
  }
}

void SceneRenderer::drawOpaque(FrameStats& stats) {
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  drawRuns(opaque_, stats);
}

// After the opaque meshes (the ground they lie on) and before the blended ones (health bars, blood),
// which then draw over them.
void SceneRenderer::drawBlobShadows(const Camera& cam, FrameStats& stats) {
  const CameraUniforms& u = cameraUniforms_;
  blobBatch_.draw(blobShadows_, cam, {u.view, u.proj, u.fog, u.fogMode}, stats);
}

void SceneRenderer::drawBlended(std::vector<Item>& items, FrameStats& stats) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  drawRuns(items, stats);
  glDepthMask(GL_TRUE);
}

// A view that clears colour and depth, then a camera that only clears depth to draw over it (the
// weapon's): the common pair, drawn the cheap way below.
bool SceneRenderer::overlaysLast(const std::vector<Camera*>& cams) {
  if (cams.size() != 2) return false;
  const CameraClearFlags first = cams[0]->clearFlags;
  return (first == CameraClearFlags::Skybox || first == CameraClearFlags::SolidColor) &&
         cams[1]->clearFlags == CameraClearFlags::Depth;
}

// The overlay camera's opaque items go first, in a near slice of the depth range kept for them, and
// the view after them in the rest: the view's fragments behind the weapon then fail the depth test
// before they are shaded, instead of being shaded and covered after a depth clear. The overlay's
// blended items still go last, over everything. (A GL ES port calls glDepthRangef.)
void SceneRenderer::drawWithOverlayFirst(World& world, const Camera& view, const Camera& overlay,
                                         const std::vector<Renderer*>& renderers, FrameStats& stats) {
  constexpr double kOverlayDepth = 1.0 / 16;
  clearFor(view, world.renderSettings());
  glDepthRange(0, kOverlayDepth);
  collect(world, overlay, renderers);
  setCameraUniforms(world, overlay);
  drawOpaque(stats);
  std::swap(overlayBlended_, blended_);
  glDepthRange(kOverlayDepth, 1);
  collect(world, view, renderers);
  setCameraUniforms(world, view);
  drawOpaque(stats);
  drawBlobShadows(view, stats);
  drawBlended(blended_, stats);
  glDepthRange(0, kOverlayDepth);
  setCameraUniforms(world, overlay);
  drawBlended(overlayBlended_, stats);
  glDepthRange(0, 1);
  stats.cameras += 2;
}

void SceneRenderer::draw(World& world, int width, int height, FrameStats& stats, const std::optional<Vec4>& window) {
  const RenderSettings& rs = world.renderSettings();
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(rs.clearColor.r, rs.clearColor.g, rs.clearColor.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!ok()) return;

  const std::vector<Renderer*> renderers = world.findObjectsOfType<Renderer>();
  blobShadows_ = world.findObjectsOfType<BlobShadow>();
  collectLights(world);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the meshes wind clockwise seen from the front (left-handed world)
  // Under an opaque overlay with an opening (the scope) only the opening is drawn.
  if (window) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(std::floor(window->x)), static_cast<GLint>(std::floor(window->y)),
              static_cast<GLsizei>(std::ceil(window->z)) + 1, static_cast<GLsizei>(std::ceil(window->w)) + 1);
  }
  const std::vector<Camera*> cams = Camera::allCameras(world);
  for (Camera* cam : cams) cam->setViewport({0, 0, static_cast<float>(width), static_cast<float>(height)});
  if (overlaysLast(cams)) {
    drawWithOverlayFirst(world, *cams[0], *cams[1], renderers, stats);
  } else {
    for (Camera* cam : cams) {
      clearFor(*cam, rs);
      collect(world, *cam, renderers);
      setCameraUniforms(world, *cam);
      drawOpaque(stats);
      drawBlobShadows(*cam, stats);
      drawBlended(blended_, stats);
      ++stats.cameras;
    }
  }
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  // Meshes and textures whose sources were freed go now and then, not every frame.
  if (++frame_ % 120 == 0) {
    meshes_.sweep();
    textures_.sweep();
  }
}

}  // namespace ns
