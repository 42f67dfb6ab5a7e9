// Blob shadows: drawn offscreen and read back, a blob darkens the ground at an object's feet and
// nothing in front of it; every blob of a frame costs one draw call.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UISystem.h"
#include "support/HiddenRenderer.h"
#include "support/TestWorld.h"

namespace {

using ns::Color;
using ns::Vec3;

constexpr int kW = 320, kH = 240;
constexpr Color kGround{0.6f, 0.6f, 0.6f, 1};

class BlobShadows : public ::testing::Test {
 protected:
  void SetUp() override {
    render = nstest::addHiddenRenderer(tw.world, kW, kH, {0, 0, 1, 1});
    if (!render) GTEST_SKIP() << "no OpenGL 3.3 context can be created here";
    // 3 m up and 4 m back, looking down at the origin (37 degrees).
    auto& camObj = tw.world.createObject("Cam");
    camObj.transform().setPosition({0, 3, -4});
    camObj.transform().setEulerAngles({36.87f, 0, 0});
    cam = &camObj.addComponent<ns::Camera>();
    // Unlit ground, so a pixel's darkening is the blob's alone; its top face at y = 0.
    ns::MeshRenderer& ground = box(nullptr, {0, -0.1f, 0}, {30, 0.2f, 30}, kGround);
    ground.gameObject().setLayer(ns::layerFromName("Level"));
  }

  ns::MeshRenderer& box(ns::GameObject* parent, const Vec3& at, const Vec3& size, const Color& color) {
    auto& obj = tw.world.createObject("Box", parent);
    obj.transform().setLocalPosition(at);
    auto& r = obj.addComponent<ns::MeshRenderer>();
    r.size = size;
    r.material.color = color;
    r.material.unlit = true;
    return r;
  }
  // A person-sized figure standing at `at`: its root at its feet, its body a child box.
  ns::BlobShadow& walker(const Vec3& at) {
    auto& obj = tw.world.createObject("Walker");
    obj.setLayer(ns::layerFromName("Enemy"));
    obj.transform().setPosition(at);
    ns::MeshRenderer& body = box(&obj, {0, 0.9f, 0}, {0.5f, 1.8f, 0.3f}, {0.8f, 0.1f, 0.1f, 1});
    body.material.unlit = false;
    auto& blob = obj.addComponent<ns::BlobShadow>();
    blob.opacity = 1;
    return blob;
  }
  Color at(const ns::FrameImage& f, const Vec3& world) const {
    const Vec3 p = cam->worldToScreenPoint(world);
    return f.pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  ns::FrameImage frame() {
    tw.frames(1);
    return render->readFrame();
  }

  nstest::TestWorld tw;
  ns::RenderSystem* render = nullptr;
  ns::Camera* cam = nullptr;
};

TEST_F(BlobShadows, DarkenTheGroundAtTheFeetAndNothingInFrontOfThem) {
  ns::BlobShadow& blob = walker({0, 0, 0});
  const float y = 0;
  const Vec3 feet{0, y, -0.17f}, beside{1.5f, y, -0.17f}, side{0.3f, y, 0};
  ns::FrameImage f = frame();
  EXPECT_NEAR(at(f, beside).r, kGround.r, 0.02f) << "the ground away from the walker";
  EXPECT_LT(at(f, feet).r, kGround.r - 0.15f) << "in front of the feet";
  EXPECT_LT(at(f, side).r, kGround.r - 0.08f) << "beside the body";
  EXPECT_LT(at(f, feet).r, at(f, side).r) << "darker towards the middle";
  const float under = at(f, feet).r;

  // Soft: lighter towards the rim, and past it the ground is untouched.
  EXPECT_NEAR(at(f, Vec3{0.6f, y, 0}).r, kGround.r, 0.02f) << "past the rim";

  blob.setEnabled(false);
  f = frame();
  EXPECT_NEAR(at(f, feet).r, kGround.r, 0.02f) << "turned off";
  EXPECT_EQ(render->stats().blobShadows, 0);
  blob.setEnabled(true);
  blob.opacity = 0.5f;
  f = frame();
  EXPECT_GT(at(f, feet).r, under + 0.05f) << "lighter at half the opacity";
  EXPECT_LT(at(f, feet).r, kGround.r - 0.05f);

  // A mat drawn a few centimetres over the ground the walker stands on (as a level's field is over
  // its collider) still shows the blob: under its clearance.
  ns::MeshRenderer& mat = box(nullptr, {0, 0.025f, 0}, {3, 0.05f, 3}, {0.5f, 0.5f, 0.5f, 1});
  f = frame();
  EXPECT_NEAR(at(f, beside).r, 0.5f, 0.02f) << "the mat";
  EXPECT_LT(at(f, feet).r, 0.5f - 0.1f) << "the blob over the mat";
  mat.setEnabled(false);

  // A post between the camera and the feet hides the blob there: depth-tested, not drawn over.
  box(nullptr, {0, 0.65f, -1}, {0.3f, 0.3f, 0.05f}, {0, 1, 0, 1});
  f = frame();
  const Color post = at(f, feet);
  EXPECT_NEAR(post.g, 1, 0.02f);
  EXPECT_NEAR(post.r, 0, 0.02f);
}

// A prop lying on its side (a log turned a quarter about the view's axis, as the hay bales are)
// has its blob flat on the ground under it, long along the log, as a log built lying would.
TEST_F(BlobShadows, APropLyingOnItsSideHasItsBlobFlatUnderIt) {
  const Vec3 front{0, 0, -0.45f}, end{0.95f, 0, -0.3f}, beyond{0, 0, -1.2f};
  for (const bool tilted : {true, false}) {
    auto& log = tw.world.createObject("Log");
    log.setLayer(ns::layerFromName("Enemy"));
    log.transform().setPosition({0, 0.3f, 0});
    if (tilted) log.transform().setEulerAngles({0, 0, 90});
    const Vec3 size = tilted ? Vec3{0.6f, 2, 0.6f} : Vec3{2, 0.6f, 0.6f};
    box(&log, {0, 0, 0}, size, {0.8f, 0.1f, 0.1f, 1}).material.unlit = false;
    auto& blob = log.addComponent<ns::BlobShadow>();
    blob.opacity = 1;
    const ns::BlobShadow::Footprint fp = blob.footprint();
    EXPECT_NEAR(fp.ground, -0.3f, 1e-4f) << "its lowest point, " << (tilted ? "tilted" : "built lying");
    EXPECT_NEAR(fp.halfExtents.x, 1.35f, 1e-4f) << "a metre each way and the rim";
    EXPECT_NEAR(fp.halfExtents.y, 0.85f, 1e-4f) << "rounded towards the longer side";

    const ns::FrameImage f = frame();
    EXPECT_LT(at(f, front).r, kGround.r - 0.15f) << "in front of the middle, " << (tilted ? "tilted" : "built lying");
    EXPECT_LT(at(f, end).r, kGround.r - 0.03f) << "by the end";
    EXPECT_NEAR(at(f, beyond).r, kGround.r, 0.02f) << "past the rim";
    EXPECT_EQ(render->stats().blobShadows, 1);
    tw.world.destroy(log);
    tw.frames(1);
  }
}

// A blob keeps its first measure while the figure's limbs move, unless it follows the pose.
TEST_F(BlobShadows, OnlyABlobThatFollowsThePoseIsMeasuredAgain) {
  for (const bool follows : {false, true}) {
    ns::BlobShadow& blob = walker({0, 0, 0});
    blob.followsPose = follows;
    const ns::BlobShadow::Footprint standing = blob.footprint();
    ns::Transform& body = blob.gameObject().child(0)->transform();
    body.setLocalPosition({0, 0.25f, 1.0f});  // fallen: lying a metre ahead
    body.setLocalEulerAngles({90, 0, 0});
    const ns::BlobShadow::Footprint now = blob.footprint();
    if (!follows) {
      EXPECT_EQ(now.centre, standing.centre);
      EXPECT_EQ(now.halfExtents, standing.halfExtents);
    } else {
      EXPECT_NEAR(now.centre.y, 1.0f, 1e-4f) << "under the body where it lies";
      EXPECT_GT(now.halfExtents.y, 2 * standing.halfExtents.y) << "as long as the body";
      EXPECT_EQ(now.ground, standing.ground) << "the ground stays where the feet stood";
    }
    tw.world.destroy(blob.gameObject());
    tw.frames(1);
  }
}

TEST_F(BlobShadows, EveryBlobOfAFrameIsOneDrawCall) {
  std::vector<ns::BlobShadow*> blobs;
  for (int i = 0; i < 12; ++i) blobs.push_back(&walker({-3.3f + 0.6f * static_cast<float>(i), 0, 1.0f}));
  // A depth-only camera over the view, as the rifle's: it draws none of the walkers' layer.
  auto& gunCam = tw.world.createObject("GunCam").addComponent<ns::Camera>();
  gunCam.depth = 1;
  gunCam.clearFlags = ns::CameraClearFlags::Depth;
  gunCam.cullingMask = ns::layerBit(ns::layerFromName("Weapon"));

  for (ns::BlobShadow* b : blobs) b->setEnabled(false);
  frame();
  const int without = render->stats().drawCalls;
  for (ns::BlobShadow* b : blobs) b->setEnabled(true);
  frame();
  EXPECT_EQ(render->stats().blobShadows, 12);
  EXPECT_EQ(render->stats().drawCalls, without + 1);

  // Blobs out of the view are not sent; a blob whose object is on a layer the camera leaves out is not drawn.
  blobs[0]->transform().setPosition({0, 0, -30});
  blobs[1]->gameObject().setLayer(ns::layerFromName("Weapon"));
  cam->cullingMask = ~ns::layerBit(ns::layerFromName("Weapon"));
  frame();
  EXPECT_EQ(render->stats().blobShadows, 10);
  EXPECT_EQ(render->stats().drawCalls, without + 1);
}

}  // namespace
