/*
 * Keeps GPU copies of meshes and pictures so that each is uploaded on a miss and only looked up
 * afterwards. Entries follow two schemes: those keyed by an object's address also hold a weak
 * pointer that proves the object is still the same one, while those keyed by value (shape and
 * size, or path) need no such check and outlive sweep(). Mesh lookups return references into the
 * maps; these stay valid while other entries are added, but not once sweep() erases theirs.
 * Uploading needs a current GL context.
 */
#include "platform/render/detail/GpuCache.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <exception>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Log.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Sprite.h"

namespace ns {
namespace {

GpuMesh upload(const Mesh& m, unsigned instanceBuffer) {
  GpuMesh g;
  std::vector<float> interleaved;
  interleaved.reserve(m.positions.size() * 8);
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    // Normals and uvs may be shorter than the positions: missing ones become straight up and zero,
    // so each vertex still fills eight floats.
    const Vec3 n = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
    const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
    interleaved.insert(interleaved.end(),
                       {m.positions[i].x, m.positions[i].y, m.positions[i].z, n.x, n.y, n.z, uv.x, uv.y});
  }
  g.vao = GlHandle::create(GlKind::VertexArray);
  g.vertices = GlHandle::create(GlKind::Buffer);
  g.indices = GlHandle::create(GlKind::Buffer);
  g.indexCount = static_cast<int>(m.indices.size());
  // Starting from a real vertex keeps the origin out of the box unless the mesh reaches it.
  if (!m.positions.empty()) g.bounds = {m.positions[0], m.positions[0]};
  for (const Vec3& p : m.positions) g.bounds = {glm::min(g.bounds.min, p), glm::max(g.bounds.max, p)};
  glBindVertexArray(g.vao.id());
  glBindBuffer(GL_ARRAY_BUFFER, g.vertices.id());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)), interleaved.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  // The vertex array records this binding, so it must be made while g.vao is bound. The array
  // buffer is instead captured by each glVertexAttribPointer call, which is why it can be switched
  // below.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.id());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)),
               m.indices.data(), GL_STATIC_DRAW);
  // Per-instance attributes: the model matrix's four columns, the colour, the emission, the normal matrix.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  const GLsizei istride = sizeof(InstanceData);
  for (GLuint a = 3; a <= 11; ++a) {
    glEnableVertexAttribArray(a);
    const bool normal = a >= 9;  // three columns of three after six columns of four
    // Offsets follow InstanceData: attribute 7 (colour) starts at 16 floats, 8 (emission) at 20,
    // and 9 to 11 at 24, 27 and 30. A change to that struct or to the shader's locations must be
    // matched here.
    const std::size_t offset = normal ? (24 + (a - 9) * 3) * sizeof(float) : (a - 3) * 4 * sizeof(float);
    glVertexAttribPointer(a, normal ? 3 : 4, GL_FLOAT, GL_FALSE, istride, reinterpret_cast<void*>(offset));
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return g;
}

}  // namespace

const GpuMesh& MeshCache::get(const std::shared_ptr<const Mesh>& mesh) {
  auto it = meshes_.find(mesh.get());
  // An expired source locks to null and fails the comparison, so a new mesh at a reused address is
  // uploaded again. Only identity is compared: edits to a mesh already uploaded go unnoticed.
  if (it != meshes_.end() && it->second.source.lock() == mesh) return it->second;
  GpuMesh g = upload(*mesh, instanceBuffer_);
  g.source = mesh;
  return meshes_.insert_or_assign(mesh.get(), std::move(g)).first->second;
}

bool MeshCache::ShapeKey::operator<(const ShapeKey& o) const {
  if (shape != o.shape) return shape < o.shape;
  if (split != o.split) return split < o.split;
  if (size.x != o.size.x) return size.x < o.size.x;
  if (size.y != o.size.y) return size.y < o.size.y;
  return size.z < o.size.z;
}

const GpuMesh& MeshCache::shape(MeshShape shape, const Vec3& size, const std::shared_ptr<const Mesh>& mesh,
                                bool split) {
  // Cleared before the key is built, so a split request for another shape finds its ordinary entry
  // instead of uploading a duplicate.
  split = split && (shape == MeshShape::Box || shape == MeshShape::Plane);  // the others have inner vertices
  const ShapeKey key{shape, size, split};
  auto it = shapes_.find(key);
  if (it != shapes_.end()) return it->second;
  GpuMesh g = split ? upload(Mesh::make(shape, size, kLitCell), instanceBuffer_) : upload(*mesh, instanceBuffer_);
  return shapes_.emplace(key, std::move(g)).first->second;
}

const GpuMesh& MeshCache::unitBox() {
  const ShapeKey key{MeshShape::Box, Vec3(1), false};
  auto it = shapes_.find(key);
  if (it != shapes_.end()) return it->second;
  return shapes_.emplace(key, upload(Mesh::make(MeshShape::Box, Vec3(1)), instanceBuffer_)).first->second;
}

void MeshCache::sweep() {
  // Only meshes_ is swept: entries in shapes_ never get a source, so this test would drop them
  // all.
  std::erase_if(meshes_, [](const auto& kv) { return kv.second.source.expired(); });
}

unsigned TextureCache::byPath(const Assets& assets, const std::string& path, std::string_view user) {
  auto it = paths_.find(path);
  if (it != paths_.end()) return it->second.id();
  GlHandle tex;
  try {
    const auto sprite = Sprite::load(assets.resolve(path));
    // The calls below act on the bound texture, so they rely on uploadTexture leaving the new one
    // bound.
    tex = uploadTexture(sprite->width(), sprite->height(), sprite->pixels().data());
    // Level surfaces tile and are seen at a slant: repeat and mipmap them.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  } catch (const std::exception& e) {
    logSystem(LogLevel::Error, "render", "material texture of '" + std::string(user) + "' not drawn: " + e.what());
  }
  // Reached after a failure too: storing the empty handle stops later calls from reading and
  // logging the same path again.
  return paths_.emplace(path, std::move(tex)).first->second.id();
}

unsigned TextureCache::bySprite(const std::shared_ptr<const Sprite>& sprite) {
  auto it = sprites_.find(sprite.get());
  if (it != sprites_.end() && it->second.source.lock() == sprite) return it->second.texture.id();
  SpriteTexture t{uploadTexture(sprite->width(), sprite->height(), sprite->pixels().data()), sprite};
  // Replaces a stale entry left under this address, where emplace would keep the old texture.
  return sprites_.insert_or_assign(sprite.get(), std::move(t)).first->second.texture.id();
}

void TextureCache::sweep() {
  std::erase_if(sprites_, [](const auto& kv) { return kv.second.source.expired(); });
}

}  // namespace ns
