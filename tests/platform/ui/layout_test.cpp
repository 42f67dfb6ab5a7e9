// Canvas scaling, rectangle layout, the screen-to-local conversion and the fill amount.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiRig.h"

namespace {

using ns::Vec2;
using uitest::UiRig;

void expectRect(const ns::Rect& r, Vec2 min, Vec2 size) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3);
  EXPECT_NEAR(r.min.y, min.y, 1e-3);
  EXPECT_NEAR(r.size.x, size.x, 1e-3);
  EXPECT_NEAR(r.size.y, size.y, 1e-3);
}

// An expanding canvas takes the smaller scale whatever the match, so the 1280 x 720 reference fits.
TEST(Canvas, ScaleFollowsWidthOrHeightOrTheirLogBlend) {
  struct Case {
    Vec2 screen;
    float match;
    float scale;
    bool expand = false;
  };
  const Case cases[] = {{{1280, 720}, 0.5f, 1},
                        {{2560, 1440}, 0.5f, 2},
                        {{640, 360}, 0.f, 0.5f},
                        {{1280, 1440}, 0.f, 1},
                        {{1280, 1440}, 1.f, 2},
                        {{1280, 1440}, 0.5f, std::sqrt(2.f)},
                        {{2560, 720}, 0.25f, std::exp2(0.75f)},
                        {{2520, 1080}, 0.5f, 1.5f, true},
                        {{1024, 768}, 1.f, 0.8f, true},
                        {{2560, 1440}, 0.f, 2, true}};
  UiRig r;
  auto& c = *r.canvas.getComponent<ns::Canvas>();
  for (const Case& k : cases) {
    r.ui.setScreenSize(k.screen);
    c.matchWidthOrHeight = k.match;
    c.expand = k.expand;
    EXPECT_NEAR(c.scaleFactor(), k.scale, 1e-5)
        << k.screen.x << "x" << k.screen.y << " match " << k.match << (k.expand ? " expand" : "");
  }
}

TEST(RectTransform, AnchorsPivotAndSizeGiveTheScreenRectInPixels) {
  UiRig r;
  ns::GameObject& corner = r.box(r.canvas, "Corner", {10, 20}, {100, 50}, {0, 0});
  auto& crt = *corner.getComponent<ns::RectTransform>();
  crt.anchorMin = crt.anchorMax = Vec2(0, 0);
  ns::GameObject& fill = r.box(r.canvas, "Fill", {0, 0}, {-20, -20});
  auto& frt = *fill.getComponent<ns::RectTransform>();
  frt.anchorMin = Vec2(0);
  frt.anchorMax = Vec2(1);
  ns::GameObject& inner = r.box(fill, "Inner", {0, 0}, {40, 40}, {1, 0});
  auto& irt = *inner.getComponent<ns::RectTransform>();
  irt.anchorMin = irt.anchorMax = Vec2(1, 0);  // lower-right corner of Fill

  expectRect(crt.screenRect(), {10, 20}, {100, 50});
  expectRect(frt.screenRect(), {10, 10}, {1260, 700});
  expectRect(irt.screenRect(), {1230, 10}, {40, 40});
  EXPECT_EQ(Vec2(corner.transform().position()), Vec2(10, 20));  // world position = pixels

  // Twice the screen: the same layout, twice the pixels.
  r.ui.setScreenSize({2560, 1440});
  r.frame();
  expectRect(crt.screenRect(), {20, 40}, {200, 100});
  expectRect(irt.screenRect(), {2460, 20}, {80, 80});
  // Scaling an object to zero hides its subtree from the screen.
  fill.transform().setLocalScale(ns::Vec3(0));
  expectRect(irt.screenRect(), {1280, 720}, {0, 0});
}

TEST(RectTransform, MovingTheTransformMovesTheLayoutAndTheOtherWayRound) {
  UiRig r;
  ns::GameObject& panel = r.box(r.canvas, "Panel", {100, 0}, {200, 100});
  auto& rt = *panel.getComponent<ns::RectTransform>();
  EXPECT_FLOAT_EQ(panel.transform().position().x, 740);
  // A tween slides the panel in world x (pixels).
  ns::Vec3 p = panel.transform().position();
  p.x = -1000;
  panel.transform().setPosition(p);
  expectRect(rt.screenRect(), {-1100, 310}, {200, 100});
  EXPECT_FLOAT_EQ(rt.anchoredPosition.x, -1640);
  // Code sets the anchored position again.
  rt.anchoredPosition = Vec2(0, 50);
  expectRect(rt.screenRect(), {540, 360}, {200, 100});
  EXPECT_FLOAT_EQ(panel.transform().position().y, 410);
}

TEST(RectTransform, SettledFramesStillFollowLaterChangesOfParentScreenAndTransform) {
  UiRig r;
  ns::GameObject& panel = r.box(r.canvas, "Panel", {0, 0}, {200, 100});
  ns::GameObject& bar = r.box(panel, "Bar", {0, 0}, {0, 10}, {0.5f, 1});
  auto& brt = *bar.getComponent<ns::RectTransform>();
  brt.anchorMin = Vec2(0, 1);
  brt.anchorMax = Vec2(1, 1);  // stretched along the panel's top edge
  r.frame(3);
  EXPECT_EQ(Vec2(bar.transform().position()), Vec2(640, 410));

  // Only frames run between the changes and the checks: the layout walk must pick each one up.
  panel.getComponent<ns::RectTransform>()->sizeDelta = Vec2(400, 300);
  r.frame();
  EXPECT_EQ(Vec2(bar.transform().position()), Vec2(640, 510));
  r.ui.setScreenSize({2560, 1440});
  r.frame();
  EXPECT_EQ(Vec2(bar.transform().position()), Vec2(1280, 1020));
  EXPECT_EQ(r.canvas.transform().localScale(), ns::Vec3(2, 2, 1));
  // Something moved the canvas itself: the next frame puts it back at the screen's centre.
  r.canvas.transform().setLocalPosition(ns::Vec3(5, 5, 0));
  r.frame();
  EXPECT_EQ(r.canvas.transform().localPosition(), ns::Vec3(1280, 720, 0));
  // A tween moves the bar: the layout takes the new place over instead of snapping it back.
  bar.transform().setLocalPosition(ns::Vec3(30, 150, 0));
  r.frame(2);
  EXPECT_EQ(brt.anchoredPosition, Vec2(30, 0));
  EXPECT_EQ(Vec2(bar.transform().localPosition()), Vec2(30, 150));
}

// Code that places a copy under the canvas by its local position measures from the screen's centre.
TEST(RectTransform, LocalPositionUnderTheCanvasIsFromTheScreenCentre) {
  UiRig r;
  r.ui.setScreenSize({2560, 1440});  // canvas scale 2
  ns::GameObject& label = r.box(r.canvas, "KillText", {0, 0}, {200, 50});
  r.frame();
  label.transform().setLocalPosition(ns::Vec3(0, 88, 0));
  r.frame();
  EXPECT_EQ(Vec2(label.transform().position()), Vec2(1280, 720 + 2 * 88));
  EXPECT_EQ(label.getComponent<ns::RectTransform>()->anchoredPosition, Vec2(0, 88));
}

// The joystick's background: pivot at its lower-right corner, 200x100 at the canvas's lower right.
TEST(ScreenToLocal, RectangleWithLowerRightPivot) {
  UiRig r;
  r.ui.setScreenSize({2560, 1440});  // canvas scale 2: local units are half the pixels
  ns::GameObject& bg = r.box(r.canvas, "JoystickBg", {-50, 50}, {200, 100}, {1, 0});
  auto& rt = *bg.getComponent<ns::RectTransform>();
  rt.anchorMin = rt.anchorMax = Vec2(1, 0);
  r.frame();
  const ns::Rect screen = rt.screenRect();
  expectRect(screen, {2060, 100}, {400, 200});

  struct Case {
    Vec2 screenPoint;
    Vec2 local;
    Vec2 joystick;  // (2 p.x / w + 1, 2 p.y / h - 1)
  };
  const Case cases[] = {
      {{2260, 200}, {-100, 50}, {0, 0}},    // the centre reads zero
      {{2460, 100}, {0, 0}, {1, -1}},       // the pivot itself
      {{2060, 300}, {-200, 100}, {-1, 1}},  // upper-left corner
      {{2560, 200}, {50, 50}, {1.5f, 0}},   // beyond the right edge
  };
  for (const Case& c : cases) {
    Vec2 local;
    ASSERT_TRUE(ns::screenPointToLocalPointInRectangle(rt, c.screenPoint, nullptr, local));
    EXPECT_NEAR(local.x, c.local.x, 1e-3) << c.screenPoint.x;
    EXPECT_NEAR(local.y, c.local.y, 1e-3) << c.screenPoint.y;
    const ns::Rect lr = rt.rect();
    EXPECT_NEAR(2 * local.x / lr.size.x + 1, c.joystick.x, 1e-4);
    EXPECT_NEAR(2 * local.y / lr.size.y - 1, c.joystick.y, 1e-4);
  }
  EXPECT_TRUE(ns::rectangleContainsScreenPoint(rt, {2100, 150}));
  EXPECT_FALSE(ns::rectangleContainsScreenPoint(rt, {2000, 150}));

  bg.transform().setLocalScale(ns::Vec3(0));
  Vec2 out;
  EXPECT_FALSE(ns::screenPointToLocalPointInRectangle(rt, {2260, 200}, nullptr, out));
}

TEST(UIImage, FillAmountIsAlwaysWithinZeroAndOne) {
  struct Case {
    float set, read;
  };
  const Case cases[] = {{0.3f, 0.3f},
                        {-0.5f, 0},
                        {1.7f, 1},
                        {0, 0},
                        {1, 1},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {std::numeric_limits<float>::infinity(), 1}};
  ns::UIImage img;
  for (const Case& c : cases) {
    img.fillAmount = c.set;
    EXPECT_FLOAT_EQ(img.fillAmount, c.read) << c.set;
  }
  img.fillAmount = 70 / 100.0f;
  EXPECT_FLOAT_EQ(img.fillAmount - 0.7f, 0);
}

TEST(UIImage, SceneFileValuesAreClampedAndSpritesLoaded) {
  UiRig r;
  ASSERT_TRUE(r.world.scenes().loadNow("Buttons"));
  const ns::GameObject* fire = r.world.find("Canvas/Fire");
  ASSERT_NE(fire, nullptr);
  const auto* img = fire->getComponent<ns::UIImage>();
  EXPECT_FLOAT_EQ(img->fillAmount, 1.0f);
  EXPECT_EQ(img->imageType, ns::ImageType::Filled);
  ASSERT_TRUE(img->sprite);
  EXPECT_EQ(img->sprite->width(), 2);
  EXPECT_EQ(img->sprite->height(), 3);
}

}  // namespace
