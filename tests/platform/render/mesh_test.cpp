// Procedural meshes: counts, bounds that match the size, unit outward normals and consistent winding.
#include <gtest/gtest.h>

#include "support/TempPath.h"

#include <fstream>

#include "platform/core/SceneBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "support/TestWorld.h"

namespace {

using ns::Mesh;
using ns::Vec3;

// Compares axis by axis, so a failure shows which component is off; eps is an absolute tolerance.
void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Every triangle has an area and faces the way its vertex normals point; normals are unit.
void expectWellFormed(const Mesh& m) {
  // The loops below index these arrays in parallel, so a size mismatch must stop here. An ASSERT
  // leaves only this helper: the calling test goes on with its next check.
  ASSERT_EQ(m.normals.size(), m.positions.size());
  ASSERT_EQ(m.uvs.size(), m.positions.size());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (const Vec3& n : m.normals) EXPECT_NEAR(glm::length(n), 1, 1e-4f);
  for (const auto& uv : m.uvs) {
    EXPECT_GE(std::min(uv.x, uv.y), 0);
    EXPECT_LE(std::max(uv.x, uv.y), 1);
  }
  int wrong = 0;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    const auto a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    // Checked before the positions are read, as a bad index would read past the end of the array.
    ASSERT_LT(std::max({a, b, c}), m.positions.size());
    // The length of this vector is twice the triangle's area, and its direction is set by the
    // order of the corners; swapping two of them flips it.
    const Vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    EXPECT_GT(glm::length(face), 1e-8f) << "degenerate triangle " << t / 3;
    // The three normals are summed because on a round shape none of them need match the flat face.
    // Bad triangles are counted, so a mesh wound the wrong way gives one failure instead of
    // hundreds.
    if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) <= 0) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "triangles wound against their normals";
}

TEST(Mesh, ShapesHaveTheirCountsBoundsAndOutwardNormals) {
  struct Case {
    const char* name;
    Mesh mesh;
    std::size_t vertices, triangles;
    Vec3 size;
    bool closed;  // normals point away from the centre
  };
  // The counts are spelt out as products to show the layout. Box faces share no vertices, as their
  // normals differ: 6 * 4 = 24. A sphere of 16 segments and 8 bands has 9 rows of 17 vertices, one
  // column more than its segments, and 16 * (2 * 8 - 2) triangles, since the bands at the poles
  // have one triangle per segment. A cylinder of 12 segments has 2 * 13 side vertices and, with a
  // centre for each cap, 2 * 14 cap vertices.
  const Case cases[] = {
      {"box", Mesh::box({1, 2, 3}), 24, 12, {1, 2, 3}, true},
      {"large box", Mesh::box({10, 1, 6}), 24, 12, {10, 1, 6}, true},
      // Faces split into cells of at most 4 m: 3 along x, 1 along y, 2 along z.
      {"split box",
       Mesh::box({10, 1, 6}, 4),
       2 * 4 * 2 + 2 * 3 * 2 + 2 * 4 * 3,
       2 * 3 * 2 + 2 * 2 * 2 + 2 * 6 * 2,
       {10, 1, 6},
       true},
      // At most 16 cells along a side, however large the face.
      {"split ground box",
       Mesh::box({400, 1, 280}, 4),
       2 * 17 * 17 + 4 * 17 * 2,
       4 * 16 * 16 + 4 * 16 * 2,
       {400, 1, 280},
       true},
      {"sphere", Mesh::sphere({2, 2, 2}), 9 * 17, 16 * 14, {2, 2, 2}, true},
      {"ellipsoid", Mesh::sphere({1, 2, 3}, 8, 4), 5 * 9, 8 * 6, {1, 2, 3}, true},
      // By kind, small round parts get fewer segments: 8 under 0.25 m, 12 under 1 m.
      {"small sphere", Mesh::make(ns::MeshShape::Sphere, {0.1f, 0.1f, 0.1f}), 5 * 9, 8 * 6, {0.1f, 0.1f, 0.1f}, true},
      {"mid capsule",
       Mesh::make(ns::MeshShape::Capsule, {0.3f, 0.9f, 0.3f}),
       8 * 13,
       12 * 12,
       {0.3f, 0.9f, 0.3f},
       true},
      {"small cylinder",
       Mesh::make(ns::MeshShape::Cylinder, {0.05f, 0.2f, 0.05f}),
       2 * 9 + 2 * 10,
       4 * 8,
       {0.05f, 0.2f, 0.05f},
       true},
      {"capsule", Mesh::capsule({1, 2, 1}), 10 * 17, 16 * 16, {1, 2, 1}, true},
      {"short capsule", Mesh::capsule({1, 0.5f, 1}), 9 * 17, 16 * 14, {1, 1, 1}, true},  // at least a sphere
      {"cylinder", Mesh::cylinder({1, 2, 1}), 2 * 13 + 2 * 14, 4 * 12, {1, 2, 1}, true},
      {"flat cylinder", Mesh::cylinder({2, 0.5f, 1}, 8), 2 * 9 + 2 * 10, 4 * 8, {2, 0.5f, 1}, true},
      {"plane", Mesh::plane({10, 0, 6}), 121, 200, {10, 0, 6}, false},
      {"quad", Mesh::quad({2, 3, 0}), 4, 2, {2, 3, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.mesh.vertexCount(), c.vertices);
    EXPECT_EQ(c.mesh.triangleCount(), c.triangles);
    expectNear(c.mesh.bounds.size(), c.size);
    expectNear(c.mesh.bounds.center(), {0, 0, 0});
    expectWellFormed(c.mesh);
    // The plane and the quad pass through the origin, where the dot product of normal and position
    // is 0, so the outward test below would fail for them.
    if (!c.closed) continue;
    for (std::size_t i = 0; i < c.mesh.positions.size(); ++i)
      EXPECT_GT(glm::dot(c.mesh.normals[i], c.mesh.positions[i]), 0) << "vertex " << i;
  }
  // The inner vertices of a split face lie on that face.
  const Vec3 half(5, 0.5f, 3);
  const Mesh split = Mesh::box(half * 2.0f, 4);
  // Box normals lie along one axis, so the dot product picks out the vertex's distance to its
  // face: on top, with normal (0, 1, 0), it must be 0.5, and on the +X side 5. The right-hand side
  // selects the matching half extent.
  for (std::size_t i = 0; i < split.positions.size(); ++i)
    EXPECT_NEAR(glm::dot(split.positions[i], split.normals[i]), glm::dot(glm::abs(split.normals[i]), half), 1e-4f)
        << "vertex " << i;
  for (const Vec3& n : Mesh::plane({1, 0, 1}).normals) expectNear(n, {0, 1, 0});
  for (const Vec3& n : Mesh::quad({1, 1, 0}).normals) expectNear(n, {0, 0, -1});  // faces a camera looking +Z
}

TEST(Mesh, EllipsoidNormalsArePerpendicularToTheSurface) {
  // On an ellipsoid x²/a² + y²/b² + z²/c² = 1 the normal is along (x/a², y/b², z/c²).
  const Vec3 half(0.5f, 1, 1.5f);
  const Mesh m = Mesh::sphere(half * 2.0f);
  for (std::size_t i = 0; i < m.positions.size(); ++i) {
    // Normals stretched like the positions would be wrong here. At x = 0.354, y = 0.707, z = 0 the
    // position leans towards y, but dividing by (0.25, 1, 2.25) gives about (1.41, 0.71, 0), which
    // leans towards the short x axis.
    const Vec3 g = m.positions[i] / (half * half);
    // A cosine of 0.9999 allows an error of about 0.8 degrees.
    EXPECT_GT(glm::dot(glm::normalize(g), m.normals[i]), 0.9999f) << i;
  }
}

TEST(MeshRenderer, BuildsItsShapeFromTheFieldsAndFollowsChanges) {
  nstest::TestWorld tw;
  auto& obj = tw.world.createObject("Crate");
  auto& r = obj.addComponent<ns::MeshRenderer>();
  EXPECT_EQ(r.mesh()->triangleCount(), 12u);  // a unit box by default
  // The fields are set directly with no call to rebuild; the next mesh() has to notice the change
  // by itself.
  r.shape = ns::MeshShape::Sphere;
  r.size = {2, 2, 2};
  expectNear(r.mesh()->bounds.size(), {2, 2, 2});
  // Comparing addresses shows that the mesh is reused; equal contents would not tell it from a
  // rebuilt one.
  const auto* same = r.mesh().get();
  EXPECT_EQ(r.mesh().get(), same);  // built once while the fields stay

  obj.transform().setPosition({10, 0, 0});
  obj.transform().setLocalScale({1, 3, 1});
  // World bounds combine the size field, the scale and the position: 2 * 3 = 6 along y, around x =
  // 10.
  const ns::Bounds wb = r.worldBounds();
  expectNear(wb.center(), {10, 0, 0});
  expectNear(wb.size(), {2, 6, 2});

  auto custom = std::make_shared<const Mesh>(Mesh::quad({1, 1, 0}));
  r.setMesh(custom);
  EXPECT_EQ(r.mesh(), custom);
  // A null mesh drops the custom one and returns to the fields, which still describe the sphere,
  // hence its 9 rows of 17 vertices.
  r.setMesh(nullptr);
  EXPECT_EQ(r.mesh()->vertexCount(), 9u * 17u);
  EXPECT_TRUE(r.visible());
  r.setEnabled(false);
  EXPECT_FALSE(r.visible());
}

TEST(MeshRenderer, SceneFilesSetShapeSizeAndMaterial) {
  nstest::TestWorld tw;
  const auto file = nstest::tempPath("ns_render_scene.json");
  // The second component is disabled in the file, to show that the flag is read for a renderer
  // too. The emission has three numbers; its alpha is expected to come out as 1.
  std::ofstream(file) << R"({"objects":[{"name":"Wall","components":[
      {"type":"MeshRenderer","shape":"box","size":[1,2,1],
       "material":{"color":"#ff0000","texture":"pictures/brick.png","emission":[0,0.5,0],"unlit":true}},
      {"type":"SkinnedMeshRenderer","enabled":false,"shape":"capsule","size":[0.6,1.8,0.6]}]}]})";
  ns::SceneBuilder b(tw.world, file, "scenes/Wall.json");
  ASSERT_TRUE(b.runAll()) << b.error();
  auto roots = b.takeRoots();
  auto& obj = tw.world.attach(std::move(roots.at(0)));
  auto* r = obj.getComponent<ns::MeshRenderer>();
  ASSERT_NE(r, nullptr);
  expectNear(r->mesh()->bounds.size(), {1, 2, 1});
  EXPECT_EQ(r->material.color, (ns::Color{1, 0, 0, 1}));
  EXPECT_EQ(r->material.texture, "pictures/brick.png");
  EXPECT_EQ(r->material.emission, (ns::Color{0, 0.5f, 0, 1}));
  EXPECT_TRUE(r->material.unlit);
  auto* skin = obj.getComponent<ns::SkinnedMeshRenderer>();
  ASSERT_NE(skin, nullptr);
  EXPECT_FALSE(skin->visible());
  // Being disabled hides the renderer but does not stop it from building its mesh.
  expectNear(skin->mesh()->bounds.size(), {0.6f, 1.8f, 0.6f});

  // Opening the stream again truncates the file, so nothing of the first scene is left; a new
  // builder then reads the unknown shape.
  std::ofstream(file) << R"({"objects":[{"name":"W","components":[{"type":"MeshRenderer","shape":"torus"}]}]})";
  ns::SceneBuilder bad(tw.world, file, "scenes/Wall.json");
  EXPECT_FALSE(bad.runAll());
  // The error must name the offending field, so that whoever wrote the scene can find it.
  EXPECT_NE(bad.error().find("field 'shape'"), std::string::npos) << bad.error();
}

}  // namespace
