// The OpenGL renderer, drawn offscreen and read back: clears, lit meshes and winding, culling masks,
// a depth-only camera over the main one, fog, blended billboards, overlay fills and text, screenshots.
#include <gtest/gtest.h>

#include "support/TempPath.h"

#include <filesystem>

#include "platform/render/Billboard.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UIText.h"
#include "support/HiddenRenderer.h"
#include "support/TestWorld.h"

namespace {

using ns::Color;
using ns::Vec3;

constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr int kW = 160, kH = 120;

void expectColor(const Color& got, const Color& want, float tol, const char* what) {
  EXPECT_NEAR(got.r, want.r, tol) << what;
  EXPECT_NEAR(got.g, want.g, tol) << what;
  EXPECT_NEAR(got.b, want.b, tol) << what;
}

class Renderer : public ::testing::Test {
 protected:
  void SetUp() override {
    render = nstest::addHiddenRenderer(tw.world, kW, kH, kBlue);
    if (!render) GTEST_SKIP() << "no OpenGL 3.3 context can be created here";
  }

  // A camera at the origin looking along +Z; its clear colour is the scene's.
  ns::Camera& camera(float depth = 0, ns::CameraClearFlags clear = ns::CameraClearFlags::Skybox) {
    auto& cam = tw.world.createObject("Cam").addComponent<ns::Camera>();
    cam.depth = depth;
    cam.clearFlags = clear;
    return cam;
  }
  // A lit box facing the camera, with a sun shining along +Z on its near face.
  ns::MeshRenderer& box(const Vec3& at, const Color& color, int layer = 0) {
    if (!sun_) {
      sun_ = &tw.world.createObject("Sun").addComponent<ns::Light>();
      tw.world.renderSettings().ambientLight = {0.1f, 0.1f, 0.1f, 1};
    }
    auto& obj = tw.world.createObject("Box");
    obj.setLayer(layer);
    obj.transform().setPosition(at);
    auto& r = obj.addComponent<ns::MeshRenderer>();
    r.material.color = color;
    return r;
  }
  ns::FrameImage frame() {
    tw.frames(1);
    return render->readFrame();
  }
  Color centre(const ns::FrameImage& f) { return f.pixel(kW / 2, kH / 2); }

  nstest::TestWorld tw;
  ns::RenderSystem* render = nullptr;
  ns::Light* sun_ = nullptr;
};

TEST_F(Renderer, LitBoxOverTheClearColourAndSizesFollowTheWindow) {
  ns::Camera& cam = camera();
  box({0, 0, 5}, kRed);
  const ns::FrameImage f = frame();
  ASSERT_EQ(f.width, kW);
  ASSERT_EQ(f.height, kH);
  // Fully lit red: the near face is drawn (clockwise fronts), not the unlit inside of the far face.
  expectColor(centre(f), kRed, 0.05f, "centre");
  expectColor(f.pixel(1, 1), kBlue, 0.02f, "corner");
  expectColor(f.pixel(kW - 2, kH - 2), kBlue, 0.02f, "opposite corner");
  EXPECT_EQ(cam.viewport().width, kW);
  EXPECT_EQ(cam.viewport().height, kH);
  EXPECT_EQ(tw.world.system<ns::UISystem>()->screenSize(), ns::Vec2(kW, kH));

  // A resized window: the frame, the cameras and the overlay's screen follow the drawable size.
  render->window().setSize(200, 100);
  const ns::FrameImage resized = frame();
  EXPECT_EQ(resized.width, 200);
  EXPECT_EQ(resized.height, 100);
  EXPECT_EQ(cam.viewport().width, 200);
  EXPECT_EQ(tw.world.system<ns::UISystem>()->screenSize(), ns::Vec2(200, 100));
  expectColor(resized.pixel(100, 50), kRed, 0.05f, "centre after resize");
  expectColor(resized.pixel(198, 98), kBlue, 0.02f, "corner after resize");
  render->window().setSize(kW, kH);

  // A solid-colour camera clears to its own background.
  cam.clearFlags = ns::CameraClearFlags::SolidColor;
  cam.backgroundColor = kGreen;
  expectColor(frame().pixel(1, 1), kGreen, 0.02f, "solid colour clear");
}

// Boxes of every size share one batch (the unit box scaled) and still show their own size and light.
TEST_F(Renderer, BoxesOfDifferentSizesDrawInOneCall) {
  camera();
  box({-1.2f, 0, 5}, kRed);
  frame();
  const int oneBox = render->stats().drawCalls;
  ns::MeshRenderer& tall = box({1.2f, 0, 5}, kRed);
  tall.size = {0.5f, 2.5f, 1};
  tall.transform().setRotation(ns::quatFromEuler({0, 30, 0}));
  const ns::FrameImage f = frame();
  EXPECT_EQ(render->stats().drawCalls, oneBox);
  // 104 px per unit of x/z (60 degree field of view, 120 px high). The tall box's near face (centre
  // 0.95 m right, 4.57 m deep) reaches 1.25 m up, above the cube's top (0.5 m): 28 against 11 px.
  const Color turned{0.1f + std::cos(glm::radians(30.0f)), 0, 0, 1};  // ambient + sun at 30 degrees
  expectColor(f.pixel(kW / 2 + 21, kH / 2 + 18), turned, 0.06f, "tall box, high up");
  expectColor(f.pixel(kW / 2 - 21, kH / 2 + 18), kBlue, 0.02f, "above the cube");
  expectColor(f.pixel(kW / 2 - 26, kH / 2), kRed, 0.05f, "the cube's face");
}

TEST_F(Renderer, CullingMaskSelectsLayers) {
  const int enemy = ns::layerFromName("Enemy");
  ns::Camera& cam = camera();
  box({0, 0, 5}, kRed, enemy);
  cam.cullingMask = ~ns::layerBit(enemy);
  expectColor(centre(frame()), kBlue, 0.02f, "enemy layer hidden");
  cam.cullingMask = ns::layerBit(enemy);
  expectColor(centre(frame()), kRed, 0.05f, "enemy layer drawn");
}

TEST_F(Renderer, DepthOnlyCameraDrawsOverTheMainView) {
  const int weapon = ns::layerFromName("Weapon");
  ns::Camera& main = camera(0);
  main.cullingMask = ~ns::layerBit(weapon);
  ns::Camera& gun = camera(1, ns::CameraClearFlags::Depth);
  gun.cullingMask = ns::layerBit(weapon);
  box({0, 0, 5}, kRed);
  ns::MeshRenderer& sight = box({0, 0, 8}, kGreen, weapon);  // behind the red box, but drawn by the later camera
  // The depth-only camera keeps the main view's colours around its own objects.
  const ns::FrameImage f = frame();
  expectColor(centre(f), kGreen, 0.05f, "weapon over the scene");
  expectColor(f.pixel(1, 1), kBlue, 0.02f, "main view kept");
  // Its see-through parts blend over the finished view.
  sight.material.color.a = 0.5f;
  expectColor(centre(frame()), Color{0.5f, 0.5f, 0, 1}, 0.06f, "half-transparent weapon over the red box");
  sight.material.color.a = 1;
  // Without clearing the depth the scene's nearer box still hides it.
  gun.clearFlags = ns::CameraClearFlags::Nothing;
  expectColor(centre(frame()), kRed, 0.05f, "depth kept");
  // Order is by depth, not creation: the gun camera drawn first is cleared over by the main one.
  gun.clearFlags = ns::CameraClearFlags::Depth;
  gun.depth = -1;
  expectColor(centre(frame()), kRed, 0.05f, "main camera on top");
}

TEST_F(Renderer, FogPullsFarObjectsToTheFogColour) {
  camera();
  ns::RenderSettings& rs = tw.world.renderSettings();
  rs.fog = true;
  rs.fogColor = {0.5f, 0.5f, 0.5f, 1};
  rs.fogStart = 0;
  rs.fogEnd = 100;
  rs.fogDensity = 0.05f;
  ns::MeshRenderer& near = box({0, 0, 3}, kRed);
  ns::MeshRenderer& far = box({0, 0, 300}, kRed);
  far.size = Vec3(200);  // fills the view at that distance
  for (ns::FogMode mode : {ns::FogMode::Linear, ns::FogMode::Exponential, ns::FogMode::ExponentialSquared}) {
    rs.fogMode = mode;
    near.setEnabled(true);
    expectColor(centre(frame()), kRed, 0.15f, "near box barely fogged");
    near.setEnabled(false);
    expectColor(centre(frame()), rs.fogColor, 0.05f, "far box in the fog");
  }
  rs.fog = false;
  expectColor(centre(frame()), kRed, 0.05f, "fog off");
}

TEST_F(Renderer, PointLightsPoolOnALargeFace) {
  camera();
  tw.world.renderSettings().ambientLight = {0.1f, 0.1f, 0.1f, 1};
  // A 40 m wall 20 m ahead, lit only by point lights 3 m in front of it.
  auto& wall = tw.world.createObject("Wall");
  wall.transform().setPosition({0, 0, 20});
  auto& r = wall.addComponent<ns::MeshRenderer>();
  r.size = {40, 40, 1};
  const auto lamp = [&](float x) {
    auto& obj = tw.world.createObject("Lamp");
    obj.transform().setPosition({x, 0, 17});
    auto& l = obj.addComponent<ns::Light>();
    l.type = ns::LightType::Point;
    l.intensity = 3;
    l.range = 8;
  };
  // Screen points in front of x = -10, 0 and +10 m on the wall.
  const auto at = [](const ns::FrameImage& f, float x) {
    return f.pixel(static_cast<int>(kW * (0.5f + x / 30.0f)), kH / 2);
  };
  lamp(-10);
  ns::FrameImage f = frame();
  const float pool = at(f, -10).r;
  EXPECT_GT(pool, 0.5f) << "under the lamp";
  EXPECT_NEAR(at(f, 10).r, 0.1f, 0.03f) << "out of its range: ambient only";
  EXPECT_LT(at(f, 0).r, pool - 0.2f) << "fading with distance";
  // Three lights on one face: the one on the right lights its side and the others change nothing on the left.
  lamp(10);
  lamp(24);  // reaches the wall's edge only
  f = frame();
  EXPECT_NEAR(at(f, -10).r, pool, 0.05f);
  EXPECT_NEAR(at(f, 10).r, pool, 0.05f);
}

TEST_F(Renderer, BillboardTurnsToTheCameraAndBlends) {
  camera();
  auto& obj = tw.world.createObject("Blood");
  obj.transform().setPosition({0, 0, 4});
  obj.transform().setEulerAngles({0, 180, 0});  // its quad would face away and be culled
  auto& r = obj.addComponent<ns::MeshRenderer>();
  r.shape = ns::MeshShape::Quad;
  r.material.color = {1, 0, 0, 0.5f};
  expectColor(centre(frame()), kBlue, 0.02f, "back face culled");
  obj.addComponent<ns::Billboard>();
  // Unlit and half transparent over the blue clear.
  expectColor(centre(frame()), Color{0.5f, 0, 0.5f, 1}, 0.05f, "blended billboard");
}

// A full-canvas white image on a 160x120 canvas (reference resolution = window: one unit per pixel).
class Overlay : public Renderer {
 protected:
  void SetUp() override {
    Renderer::SetUp();
    if (!render) return;
    auto& canvasObj = tw.world.createObject("Canvas");
    auto& canvas = canvasObj.addComponent<ns::Canvas>();
    canvas.referenceResolution = {kW, kH};
    canvasObj.addComponent<ns::RectTransform>();
    auto& imgObj = tw.world.createObject("Image", &canvasObj);
    auto& rt = imgObj.addComponent<ns::RectTransform>();
    rt.anchorMin = ns::Vec2(0);
    rt.anchorMax = ns::Vec2(1);
    rt.sizeDelta = ns::Vec2(0);
    image = &imgObj.addComponent<ns::UIImage>();
    image->color = {1, 1, 1, 1};
    textObj = &tw.world.createObject("Text", &canvasObj);
    auto& trt = textObj->addComponent<ns::RectTransform>();
    trt.sizeDelta = {kW, kH};
  }
  bool white(const ns::FrameImage& f, float fx, float fy) {
    const Color c = f.pixel(static_cast<int>(fx * kW), static_cast<int>(fy * kH));
    return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
  }
  ns::UIImage* image = nullptr;
  ns::GameObject* textObj = nullptr;
};

TEST_F(Overlay, FilledImagesCoverTheirFraction) {
  struct Case {
    ns::FillMethod method;
    int origin;
    bool clockwise;
    float fill;
    ns::Vec2 inside, outside;  // fractions of the screen
  };
  using M = ns::FillMethod;
  const Case cases[] = {
      {M::Horizontal, 0, true, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}},
      {M::Horizontal, 1, true, 0.5f, {0.75f, 0.5f}, {0.25f, 0.5f}},
      {M::Vertical, 0, true, 0.3f, {0.5f, 0.2f}, {0.5f, 0.4f}},
      {M::Vertical, 1, true, 0.3f, {0.5f, 0.8f}, {0.5f, 0.6f}},
      // From the bottom a clockwise quarter covers the lower left, an anticlockwise one the lower right.
      {M::Radial360, 0, true, 0.25f, {0.3f, 0.3f}, {0.7f, 0.3f}},
      {M::Radial360, 0, false, 0.25f, {0.7f, 0.3f}, {0.3f, 0.3f}},
      // From the top, clockwise: the upper right, and three quarters leave only the upper left empty.
      {M::Radial360, 2, true, 0.25f, {0.7f, 0.7f}, {0.3f, 0.7f}},
      {M::Radial360, 2, true, 0.75f, {0.3f, 0.3f}, {0.3f, 0.7f}},
  };
  image->imageType = ns::ImageType::Filled;
  for (const Case& c : cases) {
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->fillAmount = c.fill;
    const ns::FrameImage f = frame();
    const std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " origin " +
                             std::to_string(c.origin) + " fill " + std::to_string(c.fill);
    EXPECT_TRUE(white(f, c.inside.x, c.inside.y)) << what;
    EXPECT_FALSE(white(f, c.outside.x, c.outside.y)) << what;
  }
  image->fillAmount = 0;
  EXPECT_FALSE(white(frame(), 0.01f, 0.01f)) << "empty fill draws nothing";
  image->imageType = ns::ImageType::Simple;
  EXPECT_TRUE(white(frame(), 0.99f, 0.99f)) << "simple image covers its rect";
}

TEST_F(Overlay, ImageColourSpriteAndAlpha) {
  image->color = {0, 1, 0, 0.5f};
  expectColor(centre(frame()), Color{0, 0.5f, 0.5f, 1}, 0.03f, "half green over blue");
  // A 2x1 sprite, red on the left, white on the right, tinted by the colour.
  image->color = {1, 1, 1, 1};
  image->sprite.ptr =
      std::make_shared<const ns::Sprite>(2, 1, std::vector<std::uint8_t>{255, 0, 0, 255, 255, 255, 255, 255}, "test");
  const ns::FrameImage f = frame();
  expectColor(f.pixel(5, kH / 2), kRed, 0.05f, "sprite left");
  expectColor(f.pixel(kW - 5, kH / 2), Color{1, 1, 1, 1}, 0.05f, "sprite right");
  image->setEnabled(false);
  expectColor(centre(frame()), kBlue, 0.02f, "disabled image");
}

// An opaque picture over the whole screen with a see-through opening (a scope): the scene is drawn
// for the opening alone, and still shows through all of it.
TEST_F(Overlay, SceneShowsThroughTheOpeningOfAnOpaqueFullScreenPicture) {
  camera();
  box({0, 0, 2}, kRed).size = {10, 10, 1};  // fills the view
  // 16 x 8 pixels, black, with a clear 4 x 2 opening at columns 2-5, rows 1-2 (rows from the top):
  // on the 160 x 120 screen x 20-60 and, counted from the bottom, y 75-105.
  std::vector<std::uint8_t> px(16 * 8 * 4, 0);
  for (int i = 3; i < 16 * 8 * 4; i += 4) px[static_cast<std::size_t>(i)] = 255;
  for (int r = 1; r <= 2; ++r)
    for (int c = 2; c <= 5; ++c) px[static_cast<std::size_t>((r * 16 + c) * 4 + 3)] = 0;
  image->sprite.ptr = std::make_shared<const ns::Sprite>(16, 8, std::move(px), "scope");
  const ns::FrameImage f = frame();
  // Filtering blends the opening's edge over half a picture pixel: look inside that.
  for (auto [x, y] : {std::pair{40, 90}, {27, 84}, {53, 96}, {27, 96}, {53, 84}})
    expectColor(f.pixel(x, y), kRed, 0.1f, "scene through the opening");
  for (auto [x, y] : {std::pair{40, 60}, {100, 90}, {5, 5}, {150, 115}})
    expectColor(f.pixel(x, y), Color{0, 0, 0, 1}, 0.02f, "the picture's opaque part");
  // A see-through tint: the whole scene shows.
  image->color.a = 0.5f;
  expectColor(frame().pixel(100, 30), Color{0.5f, 0, 0, 1}, 0.08f, "scene under a half-clear picture");
}

TEST_F(Overlay, CanvasesDrawBySortingOrder) {
  auto& otherObj = tw.world.createObject("Popup");
  auto& other = otherObj.addComponent<ns::Canvas>();
  other.referenceResolution = {kW, kH};
  auto& cover = tw.world.createObject("Cover", &otherObj);
  auto& rt = cover.addComponent<ns::RectTransform>();
  rt.sizeDelta = {kW, kH};
  cover.addComponent<ns::UIImage>().color = kRed;
  other.sortingOrder = -1;
  EXPECT_TRUE(white(frame(), 0.5f, 0.5f)) << "lower order below";
  other.sortingOrder = 1;
  expectColor(centre(frame()), kRed, 0.02f, "higher order on top");
  // Within a canvas a child draws over its parent.
  auto& child = tw.world.createObject("Child", &cover);
  child.addComponent<ns::RectTransform>().sizeDelta = {20, 20};
  child.addComponent<ns::UIImage>().color = kGreen;
  expectColor(centre(frame()), kGreen, 0.02f, "child over parent");
}

// A label typed out letter by letter, given its whole text, shows each beginning in the place the
// whole text has it: no lit pixel goes dark as letters are added (a re-centred line or a word that
// jumps to the next line would move them), each step shows as much ink as its letters laid out
// alone, and the last step as much as the whole text laid out by the font library alone.
TEST_F(Overlay, ATypedTextKeepsEachLetterWhereTheWholeTextHasIt) {
  image->setEnabled(false);
  auto& text = textObj->addComponent<ns::UIText>();
  text.fontSize = 14;
  text.color = {1, 1, 1, 1};
  struct Shot {
    std::vector<char> lit;
    double ink = 0;  // the red summed over the frame: kept when a block is filtered across pixels
  };
  const auto shot = [&] {
    const ns::FrameImage f = frame();
    Shot out;
    out.lit.resize(static_cast<std::size_t>(kW * kH));
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const float r = f.pixel(x, y).r;
        out.lit[static_cast<std::size_t>(y * kW + x)] = r > 0.5f;
        out.ink += r;
      }
    return out;
  };
  const auto alone = [&](const std::string& s) {  // the letters laid out by themselves
    text.fullText.clear();
    text.text = s;
    return shot();
  };
  struct Case {
    ns::TextAnchor alignment;
    const char* whole;
  };
  const Case cases[] = {
      {ns::TextAnchor::MiddleCenter, "Shoot every one of them before they reach the fence."},
      {ns::TextAnchor::UpperRight, "Level 1: Open ground.\nThe dead are crossing the field."},
      {ns::TextAnchor::LowerLeft, "Save the civilian, then hold the gate"},
  };
  for (const Case& c : cases) {
    const std::string whole = c.whole;
    text.alignment = c.alignment;
    const Shot all = alone(whole);
    ASSERT_GT(all.ink, 100) << whole;
    std::vector<char> before(all.lit.size(), 0);
    double ink = 0;
    for (std::size_t n = 1; n <= whole.size(); ++n) {
      const double letters = alone(whole.substr(0, n)).ink;
      text.fullText = whole;
      const Shot now = shot();
      long moved = 0;
      for (std::size_t i = 0; i < now.lit.size(); ++i) moved += before[i] && !now.lit[i];
      ASSERT_EQ(moved, 0) << "pixels gone dark at " << n << " letters of: " << whole;
      ASSERT_NEAR(now.ink, letters, 2 + letters * 0.02) << n << " letters of: " << whole;
      before = now.lit;
      ink = now.ink;
    }
    EXPECT_NEAR(ink, all.ink, all.ink * 0.02) << "typed to the end: " << whole;
  }
}

TEST_F(Overlay, TextDrawsGlyphsAlignedInItsRect) {
  image->setEnabled(false);
  auto& text = textObj->addComponent<ns::UIText>();
  text.text = "HELLO";
  text.fontSize = 30;
  text.color = {1, 1, 1, 1};
  const auto litColumns = [&](const ns::FrameImage& f, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = x0; x < x1; ++x) n += f.pixel(x, y).r > 0.5f ? 1 : 0;
    return n;
  };
  text.alignment = ns::TextAnchor::UpperLeft;
  ns::FrameImage f = frame();
  EXPECT_GT(litColumns(f, 0, kW / 2), 50) << "glyphs on the left";
  EXPECT_EQ(litColumns(f, kW * 3 / 4, kW), 0) << "nothing on the far right";
  text.alignment = ns::TextAnchor::MiddleRight;
  f = frame();
  EXPECT_GT(litColumns(f, kW / 2, kW), 50) << "glyphs on the right";
  EXPECT_EQ(litColumns(f, 0, kW / 4), 0) << "nothing on the far left";
  text.text.clear();
  EXPECT_EQ(litColumns(frame(), 0, kW), 0) << "empty text";
}

TEST_F(Renderer, MaterialTextureMultipliesTheColour) {
  ns::Camera& cam = camera(0, ns::CameraClearFlags::SolidColor);
  cam.backgroundColor = {0, 1, 1, 1};
  tw.frames(1);
  const std::filesystem::path dir = nstest::tempPath("ns_render_texture_test");
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(render->saveScreenshot(dir / "cyan.png"));  // a picture of plain cyan
  cam.clearFlags = ns::CameraClearFlags::Skybox;
  ns::MeshRenderer& r = box({0, 0, 5}, {1, 1, 0, 1});
  r.material.unlit = true;
  // An absolute path stands outside the assets folder; yellow x cyan is green.
  r.material.texture = (dir / "cyan.png").string();
  expectColor(centre(frame()), kGreen, 0.05f, "textured");
  r.material.texture = "no/such/picture.png";
  expectColor(centre(frame()), Color{1, 1, 0, 1}, 0.05f, "missing texture: plain colour");
  std::filesystem::remove_all(dir);
}

// A shown window draws straight into its back buffer: its frame reads the same before and after
// present(), whose swap leaves the back buffer undefined.
TEST(ShownWindow, ReadsTheFrameBeforeAndAfterPresent) {
  nstest::TestWorld tw;
  auto r = ns::RenderSystem::create({.width = kW, .height = kH, .vsync = false});
  if (!r) GTEST_SKIP() << "no OpenGL 3.3 context can be created here";
  ns::RenderSystem& render = tw.world.addSystem(std::move(r));
  tw.world.renderSettings().clearColor = kBlue;
  tw.world.createObject("Cam").addComponent<ns::Camera>();
  auto& box = tw.world.createObject("Box");
  box.transform().setPosition({0, 0, 5});
  auto& mr = box.addComponent<ns::MeshRenderer>();
  mr.material.color = kRed;
  mr.material.unlit = true;
  EXPECT_TRUE(render.readFrame().rgba.empty()) << "nothing drawn yet";
  tw.frames(1);
  for (const char* when : {"before present", "after present"}) {
    const ns::FrameImage f = render.readFrame();
    ASSERT_EQ(f.width, kW) << when;
    expectColor(f.pixel(kW / 2, kH / 2), kRed, 0.02f, when);
    expectColor(f.pixel(1, 1), kBlue, 0.02f, when);
    render.present();
  }
}

TEST_F(Renderer, ScreenshotIsAPngOfTheFrame) {
  camera();
  box({0, 0, 5}, kRed);
  tw.frames(1);
  const std::filesystem::path dir = nstest::tempPath("ns_render_test");
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(render->saveScreenshot(dir / "shot.png"));
  const auto shot = ns::Sprite::load(dir / "shot.png");
  ASSERT_EQ(shot->width(), kW);
  ASSERT_EQ(shot->height(), kH);
  // Top-left pixel is the clear colour, the centre is the box (rows from the top in the file).
  const auto px = [&](int x, int y) { return &shot->pixels()[(static_cast<std::size_t>(y) * kW + x) * 4]; };
  EXPECT_EQ(px(0, 0)[2], 255);
  EXPECT_GT(px(kW / 2, kH / 2)[0], 200);
  EXPECT_LT(px(kW / 2, kH / 2)[2], 50);

  // The headless helper draws the same world into its own hidden frame of another size.
  ASSERT_TRUE(ns::drawWorldToPng(tw.world, dir / "headless.png", 64, 48));
  const auto headless = ns::Sprite::load(dir / "headless.png");
  EXPECT_EQ(headless->width(), 64);
  EXPECT_EQ(headless->height(), 48);
  EXPECT_GT(headless->pixels()[(24 * 64 + 32) * 4], 200);
  EXPECT_FALSE(render->saveScreenshot(dir / "missing-folder" / "x.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
