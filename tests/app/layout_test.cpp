// The HUD on window shapes from 4:3 to 21:9 and sizes from 1024x576 up: in play, through the scope
// and on the result page, every shown control and text lies inside the window, the scope's mask
// covers the whole window, and the panels sit in its middle. Each case also writes a screenshot to
// the test artifacts, for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "missions/GameController.h"
#include "missions/GameUiManager.h"
#include "platform/engine/EngineServices.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"
#include "player/CharacterController.h"
#include "support/MissionDriver.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;

struct Shape {
  int width, height;
  const char* name;
};

struct Layout : ::testing::TestWithParam<Shape> {
  void SetUp() override {
    const Shape s = GetParam();
    size = ns::Vec2(static_cast<float>(s.width), static_cast<float>(s.height));
    GameController::isLevelComplete = GameController::isLevelFail = false;
    tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
    ns::EngineOptions options;
    options.navCacheDir = nstest::tempPath("layout-nav");
    ns::installEngineServices(tw.world, options);
    tw.world.system<ns::UISystem>()->setScreenSize(size);
    ns::WindowSettings window;
    window.width = s.width;
    window.height = s.height;
    window.hidden = true;
    render = ns::RenderSystem::create(window);
    tw.world.scenes().setPrepareHook([](const std::string&, std::vector<std::unique_ptr<ns::GameObject>>& roots) {
      for (auto& r : roots)
        if (auto* p = r->getComponent<CharacterController>()) p->myLevel = 1, p->myGun = 1;
    });
    ASSERT_TRUE(tw.world.scenes().loadBuildList() && tw.world.scenes().loadNow("GameScene"));
    driver = std::make_unique<nstest::MissionDriver>(tw);
  }

  /// Every shown picture and text under `path` that lies wholly outside or partly outside the window.
  std::string clipped(const char* path) const {
    std::string out;
    const ns::GameObject* root = tw.world.find(path);
    if (!root) return std::string("no ") + path;
    for (const ns::UIGraphic* g : root->getComponentsInChildren<ns::UIGraphic>()) {
      const ns::RectTransform* rect = g->rectTransform();
      if (!g->enabled() || !rect || g->drawColor().a <= 0.01f) continue;
      const ns::Rect r = rect->screenRect();
      if (r.min.x < -0.5f || r.min.y < -0.5f || r.max().x > size.x + 0.5f || r.max().y > size.y + 0.5f)
        out += " " + g->gameObject().name();
    }
    return out;
  }
  ns::Vec2 centreOf(const char* path) const { return driver->centreOf(path); }

  void shoot(const std::string& what) {
    if (!render) return;
    render->beginFrame(tw.world, 0);
    render->draw(tw.world);
    const fs::path dir = fs::path(NS_ARTIFACTS_DIR) / "layout";
    fs::create_directories(dir);
    EXPECT_TRUE(render->saveScreenshot(dir / (what + "_" + GetParam().name + ".png")));
  }

  nstest::TestWorld tw{nstest::gameAssets(), 3};
  std::unique_ptr<ns::RenderSystem> render;
  std::unique_ptr<nstest::MissionDriver> driver;
  ns::Vec2 size{0};
};

TEST_P(Layout, NothingIsClippedInPlayThroughTheScopeOrOnTheResultPage) {
  tw.seconds(1.3f);
  EXPECT_NEAR(centreOf("Canvas/Briefing").x, size.x / 2, 1.0f) << "the briefing in the middle";
  shoot("briefing");
  tw.seconds(0.5f);
  driver->tap("Canvas/Briefing/StartButton");
  tw.seconds(1.5f);
  ASSERT_TRUE(GameController::instance->isGameStarted);
  EXPECT_EQ(clipped("Canvas/Controls"), "");
  shoot("play");

  GameUiManager::instance->CheckZoomstatus();
  tw.seconds(0.5f);
  const ns::UIImage& scope = *GameUiManager::instance->Sniperscope;
  ASSERT_TRUE(scope.enabled());
  // The picture spans the window's height; with the bars beside it, its width and more.
  const ns::Rect lens = scope.rectTransform()->screenRect();
  EXPECT_LE(lens.min.y, 0.5f);
  EXPECT_GE(lens.max().y, size.y - 0.5f);
  float left = lens.min.x, right = lens.max().x;
  for (const auto& child : scope.gameObject().children()) {
    const auto* bar = child->getComponent<ns::UIImage>();
    ASSERT_TRUE(bar && bar->enabled()) << child->name() << " shows with the scope";
    left = std::min(left, bar->rectTransform()->screenRect().min.x);
    right = std::max(right, bar->rectTransform()->screenRect().max().x);
  }
  EXPECT_LE(left, 0.5f) << "no strip of the scene on the left";
  EXPECT_GE(right, size.x - 0.5f) << "nor on the right";
  shoot("scope");

  GameController::isLevelFail = true;
  GameUiManager::instance->ShowResultPage();
  tw.seconds(0.5f);
  EXPECT_EQ(clipped("Canvas/ResultPage"), "");
  EXPECT_NEAR(centreOf("Canvas/ResultPage").x, size.x / 2, 1.0f);
  EXPECT_NEAR(centreOf("Canvas/ResultPage").y, size.y / 2, 1.0f);
  EXPECT_FALSE(scope.enabled()) << "the scope drops behind the result page";
  shoot("result");
}

INSTANTIATE_TEST_SUITE_P(Shapes, Layout,
                         ::testing::Values(Shape{1024, 768, "4x3"}, Shape{1024, 576, "16x9_small"},
                                           Shape{1920, 1080, "16x9"}, Shape{2520, 1080, "21x9"}),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

}  // namespace
