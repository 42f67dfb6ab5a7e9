// Camera projection: screen points and rays agree, the forward axis hits the screen centre, the
// field of view scales the picture, and the culling mask selects layers.
#include <gtest/gtest.h>

#include "support/TempPath.h"

#include <cmath>
#include <fstream>

#include "platform/core/SceneBuilder.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "support/TestWorld.h"

namespace {

using ns::Vec3;

// One camera with default fields in a world of its own. The expected centre (640, 360) in these
// tests comes from a default viewport of 1280 x 720 pixels.
struct CameraWorld {
  CameraWorld() : cam(tw.world.createObject("Cam").addComponent<ns::Camera>()) {}
  // Must stay above cam: members are built in declaration order, and cam's initialiser creates its
  // object in this world.
  nstest::TestWorld tw;
  ns::Camera& cam;
};

TEST(Camera, ForwardAxisProjectsToTheScreenCentre) {
  CameraWorld w;
  w.cam.transform().setPosition({1, 2, 3});
  w.cam.transform().setEulerAngles({10, 30, 0});
  // Seven units along the view axis whatever the pose, so x and y must be the middle of the
  // viewport and z the depth along forward in world units, not a normalised depth.
  const Vec3 p = w.cam.transform().position() + w.cam.transform().forward() * 7.0f;
  const Vec3 s = w.cam.worldToScreenPoint(p);
  EXPECT_NEAR(s.x, 640, 1e-2f);
  EXPECT_NEAR(s.y, 360, 1e-2f);
  EXPECT_NEAR(s.z, 7, 1e-4f);

  // Right of the camera is right on screen, up is up (origin bottom-left), behind has negative depth.
  w.cam.transform().setPosition({0, 0, 0});
  w.cam.transform().setEulerAngles({0, 0, 0});
  EXPECT_GT(w.cam.worldToScreenPoint({1, 0, 5}).x, 640);
  EXPECT_GT(w.cam.worldToScreenPoint({0, 1, 5}).y, 360);
  // Only the sign of z tells a point behind the camera from one in front, so x and y are not
  // checked here.
  EXPECT_LT(w.cam.worldToScreenPoint({0, 0, -5}).z, 0);
  // Turned to the right by 90 degrees it looks along +X.
  w.cam.transform().setEulerAngles({0, 90, 0});
  EXPECT_NEAR(w.cam.worldToScreenPoint({4, 0, 0}).x, 640, 1e-2f);
  EXPECT_NEAR(w.cam.worldToScreenPoint({4, 0, 0}).z, 4, 1e-4f);
}

TEST(Camera, ScreenPointsAndRaysRoundTrip) {
  CameraWorld w;
  w.cam.transform().setPosition({-3, 1.5f, 8});
  w.cam.transform().setEulerAngles({-15, 200, 5});
  w.cam.fieldOfView = 45;
  // x and y are pixels and z is a depth; the list takes in two opposite corners, the centre, and
  // depths from 0.5 to 300. The camera is pitched, yawed and rolled so that a mistake in one axis
  // cannot cancel out.
  const Vec3 screens[] = {{0, 0, 2}, {1280, 720, 50}, {100, 600, 10}, {640, 360, 0.5f}, {1000, 20, 300}};
  for (const Vec3& s : screens) {
    SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
    const ns::Ray ray = w.cam.screenPointToRay(s);
    EXPECT_NEAR(glm::length(ray.direction), 1, 1e-5f);
    // The ray starts on the near plane, not at the camera. The plane is flat, so the offset is
    // measured along forward; towards a corner the straight distance from the camera is longer.
    EXPECT_NEAR(glm::dot(ray.origin - w.cam.transform().position(), w.cam.transform().forward()), w.cam.nearClipPlane,
                1e-4f);
    // Here s.z is a length along the ray, which is not the depth away from the centre, so only x
    // and y are compared.
    const Vec3 back = w.cam.worldToScreenPoint(ray.point(s.z));
    EXPECT_NEAR(back.x, s.x, 0.02f);
    EXPECT_NEAR(back.y, s.y, 0.02f);
    const Vec3 world = w.cam.screenToWorldPoint(s);
    const Vec3 again = w.cam.worldToScreenPoint(world);
    EXPECT_NEAR(again.x, s.x, 0.02f);
    EXPECT_NEAR(again.y, s.y, 0.02f);
    // The tolerance grows with depth: 0.0005 at depth 0.5, 0.3 at depth 300.
    EXPECT_NEAR(again.z, s.z, 1e-3f * s.z);
  }
}

TEST(Camera, FieldOfViewAndViewportScaleTheProjection) {
  CameraWorld w;
  const Vec3 p(0, 1, 10);
  w.cam.fieldOfView = 60;
  const float wide = w.cam.worldToScreenPoint(p).y - 360;
  w.cam.fieldOfView = 30;  // a scope zooms in: the same point moves further from the centre
  const float narrow = w.cam.worldToScreenPoint(p).y - 360;
  // The offset from the centre goes with 1 / tan(half the angle). With p one up and ten ahead, 360
  // * 0.1 / tan 30 is about 62 pixels and 360 * 0.1 / tan 15 about 134, a ratio of about 2.15.
  EXPECT_NEAR(narrow / wide, std::tan(glm::radians(30.0f)) / std::tan(glm::radians(15.0f)), 1e-3f);
  EXPECT_NEAR(w.cam.projectionMatrix()[1][1], 1 / std::tan(glm::radians(15.0f)), 1e-4f);
  // Near and far map to the ends of the clip range.
  for (auto [depth, ndc] : {std::pair{w.cam.nearClipPlane, -1.0f}, {w.cam.farClipPlane, 1.0f}}) {
    // Camera space here looks along +Z, so the depth goes in unnegated; the division by w gives
    // the OpenGL range of -1 to 1.
    const glm::vec4 c = w.cam.projectionMatrix() * glm::vec4(0, 0, depth, 1);
    EXPECT_NEAR(c.z / c.w, ndc, 1e-4f);
  }
  // The field of view is vertical: the horizontal extent follows the aspect.
  const Vec3 side(1, 0, 10), up(0, 1, 10);
  // Equal offsets sideways and upwards must cover equal pixels: the aspect of 16/9 shrinks x, and
  // the wider half viewport restores it, 640 / (16/9) = 360.
  EXPECT_NEAR((w.cam.worldToScreenPoint(side).x - 640) / (w.cam.worldToScreenPoint(up).y - 360), 1, 1e-3f);
  // The viewport is x, y, width, height, and its corner is part of the screen point: 100 + 640/2 =
  // 420 and 50 + 360/2 = 230.
  w.cam.setViewport({100, 50, 640, 360});
  const Vec3 centre = w.cam.worldToScreenPoint({0, 0, 3});
  EXPECT_NEAR(centre.x, 420, 1e-3f);
  EXPECT_NEAR(centre.y, 230, 1e-3f);
}

TEST(Camera, CullingMaskSelectsLayers) {
  CameraWorld w;
  for (int layer = 0; layer < ns::kLayerCount; ++layer) EXPECT_TRUE(w.cam.drawsLayer(layer)) << layer;
  const int weapon = ns::layerFromName("Weapon");
  w.cam.cullingMask = ns::layerBit(weapon);  // the gun camera
  EXPECT_TRUE(w.cam.drawsLayer(weapon));
  EXPECT_FALSE(w.cam.drawsLayer(ns::kLayerDefault));
  w.cam.cullingMask = ~ns::layerBit(weapon);  // the world camera in the scope view
  EXPECT_FALSE(w.cam.drawsLayer(weapon));
  EXPECT_TRUE(w.cam.drawsLayer(ns::layerFromName("Enemy")));
}

TEST(Camera, MainCameraAndDrawOrder) {
  nstest::TestWorld tw;
  auto& a = tw.world.createObject("Gun").addComponent<ns::Camera>();
  auto& b = tw.world.createObject("World").addComponent<ns::Camera>();
  auto& c = tw.world.createObject("Off").addComponent<ns::Camera>();
  a.depth = 1;
  b.depth = -1;
  c.setEnabled(false);
  // Two cameras are enabled, yet none is the main one until an object carries the tag.
  EXPECT_EQ(ns::Camera::main(tw.world), nullptr);
  b.gameObject().setTag("MainCamera");
  EXPECT_EQ(ns::Camera::main(tw.world), &b);
  // Lowest depth first, although the camera with depth 1 was created first; the disabled camera is
  // left out.
  EXPECT_EQ(ns::Camera::allCameras(tw.world), (std::vector<ns::Camera*>{&b, &a}));
  // The tag alone is not enough: a disabled camera is no longer found as the main one.
  b.setEnabled(false);
  EXPECT_EQ(ns::Camera::main(tw.world), nullptr);
}

TEST(Camera, SceneFilesSetCameraAndLightFields) {
  nstest::TestWorld tw;
  const auto file = nstest::tempPath("ns_camera_scene.json");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the builder reads it. The mask 256 is 1 << 8, so layer 8 is drawn and layer 0 is
  // not. The sun gives no lightType, which makes it the check of the directional default.
  std::ofstream(file) << R"({"objects":[{"name":"Eye","tag":"MainCamera","components":[
      {"type":"Camera","fieldOfView":40,"nearClipPlane":0.1,"farClipPlane":500,"cullingMask":256,"depth":2,
       "clearFlags":"SolidColor","backgroundColor":"#000000"}]},
      {"name":"Sun","rotation":[50,30,0],"components":[{"type":"Light","color":"#ffeecc","intensity":1.5}]},
      {"name":"Lamp","components":[{"type":"Light","lightType":"Point","range":30}]}]})";
  ns::SceneBuilder ok(tw.world, file, "scenes/Eye.json");
  ASSERT_TRUE(ok.runAll()) << ok.error();
  auto roots = ok.takeRoots();
  // Roots come in the order of the file, and each is moved into the world; the search for the main
  // camera below relies on the eye being attached.
  auto& eye = tw.world.attach(std::move(roots.at(0)));
  auto& sun = tw.world.attach(std::move(roots.at(1)));
  auto& lamp = tw.world.attach(std::move(roots.at(2)));
  auto* cam = ns::Camera::main(tw.world);
  ASSERT_EQ(cam, eye.getComponent<ns::Camera>());
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
  EXPECT_FLOAT_EQ(cam->nearClipPlane, 0.1f);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 500);
  EXPECT_TRUE(cam->drawsLayer(8));
  EXPECT_FALSE(cam->drawsLayer(0));
  EXPECT_EQ(cam->clearFlags, ns::CameraClearFlags::SolidColor);
  EXPECT_EQ(cam->backgroundColor, (ns::Color{0, 0, 0, 1}));
  auto* light = sun.getComponent<ns::Light>();
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->type, ns::LightType::Directional);
  EXPECT_FLOAT_EQ(light->intensity, 1.5f);
  EXPECT_EQ(lamp.getComponent<ns::Light>()->type, ns::LightType::Point);
  EXPECT_FLOAT_EQ(lamp.getComponent<ns::Light>()->range, 30);
  const Vec3 d = light->direction();
  const Vec3 f = sun.transform().forward();
  EXPECT_NEAR(glm::distance(d, f), 0, 1e-6f);
  EXPECT_LT(d.y, 0);  // pitched down 50 degrees: the sun shines downwards
}

}  // namespace
