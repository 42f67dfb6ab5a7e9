// A world-space bar's mesh follows the fill of its image: scaled along the fill axis with the edge
// at the fill origin kept in place, hidden when empty, left alone when the image is not filled.
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/MeshFill.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UIImage.h"
#include "support/TestWorld.h"

namespace {

struct Bar {
  nstest::TestWorld tw;
  ns::GameObject* obj = nullptr;
  ns::UIImage* image = nullptr;
  ns::MeshRenderer* mesh = nullptr;

  explicit Bar(ns::FillMethod method, int origin = 0, ns::ImageType type = ns::ImageType::Filled) {
    auto d = tw.world.createDetached("Fill");
    d->transform().setLocalPosition({1, 2, 3});
    d->transform().setLocalScale({2, 1, 1});
    image = &d->addComponent<ns::UIImage>();
    image->imageType = type;
    image->fillMethod = method;
    image->fillOrigin = origin;
    mesh = &d->addComponent<ns::MeshRenderer>();
    mesh->size = {0.5f, 0.1f, 0.01f};
    d->addComponent<ns::MeshFill>();
    obj = &tw.world.attach(std::move(d));
    tw.frames(1);
  }
  void fill(float f) {
    image->fillAmount = f;
    tw.frames(1);
  }
  ns::Vec3 scale() const { return obj->transform().localScale(); }
  ns::Vec3 position() const { return obj->transform().localPosition(); }
};

}  // namespace

// The bar is 0.5 * 2 = 1 unit wide and 0.1 tall in its parent's space.
TEST(MeshFill, ScalesAlongTheFillAxisKeepingTheOriginEdge) {
  const struct {
    ns::FillMethod method;
    int origin;
    ns::Vec3 scale, position;
  } rows[] = {
      {ns::FillMethod::Horizontal, 0, {0.5f, 1, 1}, {0.625f, 2, 3}},  // left end stays at x 0.5
      {ns::FillMethod::Horizontal, 1, {0.5f, 1, 1}, {1.375f, 2, 3}},  // right end stays at x 1.5
      {ns::FillMethod::Vertical, 0, {2, 0.25f, 1}, {1, 1.9625f, 3}},  // bottom stays at y 1.95
      {ns::FillMethod::Vertical, 1, {2, 0.25f, 1}, {1, 2.0375f, 3}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(r.method) << " origin " << r.origin);
    Bar bar(r.method, r.origin);
    EXPECT_EQ(bar.scale(), ns::Vec3(2, 1, 1)) << "full: as designed";
    bar.fill(0.25f);
    EXPECT_NEAR(bar.scale().x, r.scale.x, 1e-5f);
    EXPECT_NEAR(bar.scale().y, r.scale.y, 1e-5f);
    EXPECT_NEAR(bar.position().x, r.position.x, 1e-5f);
    EXPECT_NEAR(bar.position().y, r.position.y, 1e-5f);
    EXPECT_EQ(bar.position().z, 3);
    bar.fill(1);
    EXPECT_EQ(bar.scale(), ns::Vec3(2, 1, 1)) << "refilled";
    EXPECT_EQ(bar.position(), ns::Vec3(1, 2, 3));
  }
}

TEST(MeshFill, AnEmptyBarHidesItsMeshUntilItFillsAgain) {
  Bar bar(ns::FillMethod::Horizontal);
  bar.fill(0);
  EXPECT_FALSE(bar.mesh->visible());
  bar.fill(0.5f);
  EXPECT_TRUE(bar.mesh->visible());
  EXPECT_NEAR(bar.scale().x, 1, 1e-5f);
  bar.mesh->setEnabled(false);  // hidden by someone else: a fill does not show it
  bar.fill(0.4f);
  bar.fill(0);
  bar.fill(0.3f);
  EXPECT_FALSE(bar.mesh->visible());
}

TEST(MeshFill, ASimpleImageOrARadialFillLeavesTheMeshAsDesigned) {
  Bar simple(ns::FillMethod::Horizontal, 0, ns::ImageType::Simple);
  simple.fill(0.3f);
  EXPECT_EQ(simple.scale(), ns::Vec3(2, 1, 1));
  Bar radial(ns::FillMethod::Radial360);
  radial.fill(0.3f);
  EXPECT_EQ(radial.scale(), ns::Vec3(2, 1, 1));
  EXPECT_EQ(radial.position(), ns::Vec3(1, 2, 3));
}
