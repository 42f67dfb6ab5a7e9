// The overlay's text textures: kept while drawn, dropped when stale, and held under a byte budget
// when a text changes every frame (a typed-out line, a counting score).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/render/RenderSystem.h"
#include "platform/render/detail/TextCache.h"

namespace {

class TextCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ns::WindowSettings s;
    s.width = 64;
    s.height = 64;
    s.hidden = true;
    s.vsync = false;
    render = ns::RenderSystem::create(s);  // makes its context current
    if (!render) GTEST_SKIP() << "no OpenGL 3.3 context can be created here";
    cache.emplace();
    if (!cache->get("probe", 20, 0, ns::TextJustify::Left)) GTEST_SKIP() << "no DejaVuSans.ttf here";
    cache->endFrame();
  }
  std::unique_ptr<ns::RenderSystem> render;
  std::optional<ns::TextCache> cache;
};

TEST_F(TextCacheTest, TypedOutLineStaysUnderTheBudgetWhileSteadyTextsAreKept) {
  const std::string line =
      "Hold your breath, wait for the shot, and aim for the head: the dead walk slowly but they never stop. "
      "Save the civilian before the wave reaches the fence, and keep an eye on your magazine.";
  const long before = cache->rendered();
  for (std::size_t n = 1; n <= line.size(); ++n) {
    ASSERT_NE(cache->get(line.substr(0, n), 40, 900, ns::TextJustify::Left), nullptr);
    ASSERT_NE(cache->get("Kills 3", 30, 0, ns::TextJustify::Center), nullptr);
    cache->endFrame();
    ASSERT_LE(cache->bytes(), ns::TextCache::budgetBytes()) << "after " << n << " letters";
  }
  // Every prefix once, the steady text once: nothing drawn this frame was evicted.
  EXPECT_EQ(cache->rendered() - before, static_cast<long>(line.size()) + 1);
  EXPECT_GT(cache->size(), 2u) << "recent prefixes stay while there is room";
}

TEST_F(TextCacheTest, TextsUnusedForAWhileAreDropped) {
  cache->get("Wave 1", 30, 0, ns::TextJustify::Center);
  for (int i = 0; i < 200; ++i) {
    cache->get("Kills 0", 30, 0, ns::TextJustify::Center);
    cache->endFrame();
  }
  EXPECT_EQ(cache->size(), 1u);
  const long before = cache->rendered();
  cache->get("Wave 1", 30, 0, ns::TextJustify::Center);
  EXPECT_EQ(cache->rendered(), before + 1) << "drawn again after it was dropped";
}

}  // namespace

namespace {

// One font serves every size: a text asked at another size is drawn at that size, also when sizes
// alternate (a text whose scale is animated).
TEST_F(TextCacheTest, EachPixelSizeIsDrawnAtThatSize) {
  const ns::TextImage* small = cache->get("Headshot", 20, 0, ns::TextJustify::Left);
  ASSERT_NE(small, nullptr);
  const float smallWidth = static_cast<float>(small->width), smallHeight = static_cast<float>(small->height);
  for (int px : {40, 60, 20, 40}) {
    const ns::TextImage* img = cache->get("Headshot x" + std::to_string(px), px, 0, ns::TextJustify::Left);
    ASSERT_NE(img, nullptr);
    const float k = static_cast<float>(px) / 20.0f;
    EXPECT_NEAR(img->height, smallHeight * k, smallHeight * k * 0.12f) << "new text at " << px << " px";
    const ns::TextImage* same = cache->get("Headshot", px, 0, ns::TextJustify::Left);
    ASSERT_NE(same, nullptr);
    EXPECT_NEAR(same->width, smallWidth * k, smallWidth * k * 0.12f) << px << " px";
    EXPECT_NEAR(same->height, smallHeight * k, smallHeight * k * 0.12f) << px << " px";
  }
}

}  // namespace
