// The HUD on window shapes from 4:3 to 21:9 and sizes from 1024x576 up: in play, through the scope
// and on the result page, every shown control and text lies inside the window, the scope's mask
// covers the whole window, and the panels sit in its middle; the corner panels, the pause button
// and a rescue level's civilian panel keep clear of each other, and the ammo count's longest texts
// stay on one line beside their label. Each case also writes a screenshot to the test artifacts,
// for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "missions/GameController.h"
#include "missions/GameUiManager.h"
#include "platform/engine/EngineServices.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/detail/TextCache.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIGraphic.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UIText.h"
#include "player/CharacterController.h"
#include "support/MissionDriver.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;

struct Shape {
  int width, height;
  const char* name;
};

void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

const Shape kShapes[] = {{1024, 768, "4x3"}, {1024, 576, "16x9_small"}, {1920, 1080, "16x9"}, {2520, 1080, "21x9"}};

bool overlap(const ns::Rect& a, const ns::Rect& b) {
  return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
}

/// Every shown picture and text under `path` that lies wholly outside or partly outside a window of
/// `size` pixels.
std::string clippedUnder(const ns::World& world, const std::string& path, ns::Vec2 size) {
  std::string out;
  const ns::GameObject* root = world.find(path);
  if (!root) return "no " + path;
  for (const ns::UIGraphic* g : root->getComponentsInChildren<ns::UIGraphic>()) {
    const ns::RectTransform* rect = g->rectTransform();
    if (!g->enabled() || !rect || g->drawColor().a <= 0.01f) continue;
    const ns::Rect r = rect->screenRect();
    if (r.min.x < -0.5f || r.min.y < -0.5f || r.max().x > size.x + 0.5f || r.max().y > size.y + 0.5f)
      out += " " + g->gameObject().name();
  }
  return out;
}

/// The game scene at one level in a hidden window of one shape, its HUD laid out for that shape.
struct HudWorld {
  void load(const Shape& s, int level) {
    shape = s;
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
    tw.world.scenes().setPrepareHook([level](const std::string&, std::vector<std::unique_ptr<ns::GameObject>>& roots) {
      for (auto& r : roots)
        if (auto* p = r->getComponent<CharacterController>()) p->myLevel = level, p->myGun = 1;
    });
    ASSERT_TRUE(tw.world.scenes().loadBuildList() && tw.world.scenes().loadNow("GameScene"));
    driver = std::make_unique<nstest::MissionDriver>(tw);
  }

  std::string clipped(const char* path) const { return clippedUnder(tw.world, path, size); }
  ns::Vec2 centreOf(const char* path) const { return driver->centreOf(path); }
  ns::Rect rectOf(const ns::GameObject& obj) const { return obj.getComponent<ns::RectTransform>()->screenRect(); }

  void shoot(const std::string& what) {
    if (!render) return;
    render->beginFrame(tw.world, 0);
    render->draw(tw.world);
    const fs::path dir = fs::path(NS_ARTIFACTS_DIR) / "layout";
    fs::create_directories(dir);
    EXPECT_TRUE(render->saveScreenshot(dir / (what + "_" + shape.name + ".png")));
  }

  nstest::TestWorld tw{nstest::gameAssets(), 3};
  std::unique_ptr<ns::RenderSystem> render;
  std::unique_ptr<nstest::MissionDriver> driver;
  Shape shape{};
  ns::Vec2 size{0};
};

struct Layout : ::testing::TestWithParam<Shape>, HudWorld {
  void SetUp() override { load(GetParam(), 1); }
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

// Where a text's letters are drawn, in screen pixels, as the overlay lays it out: at the text's
// pixel size, wrapped at its rectangle's width and justified in it by its alignment. A wrapped
// picture spans the whole width, so the letters' own width is that of the text drawn unwrapped.
struct DrawnText {
  ns::Rect letters;
  bool oneLine = false;
};
DrawnText drawnText(ns::TextCache& cache, const ns::UIText& text) {
  const ns::Rect r = text.rectTransform()->screenRect();
  const float scale = text.gameObject().getComponentInParent<ns::Canvas>()->scaleFactor();
  const int column = static_cast<int>(text.alignment) % 3;
  const auto justify = static_cast<ns::TextJustify>(column);
  const int px = static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale));
  const ns::TextImage* natural = cache.get(text.text, px, 0, justify);
  if (!natural) return {};
  const int naturalHeight = natural->height;
  const ns::Vec2 size(static_cast<float>(natural->width), static_cast<float>(natural->height));
  const ns::TextImage* wrapped = cache.get(text.text, px, static_cast<int>(std::lround(r.size.x)), justify);
  const float x = column == 0 ? r.min.x : column == 1 ? r.center().x - size.x * 0.5f : r.max().x - size.x;
  return {{{x, r.center().y - size.y * 0.5f}, size}, wrapped && wrapped->height == naturalHeight};
}

// The magazine and reserve of the guns with the most rounds: every count fits beside its label, on
// one line, inside its panel.
TEST_P(Layout, AmmoCountFitsBesideItsLabel) {
  if (!render) GTEST_SKIP() << "no OpenGL context";
  ns::TextCache cache;
  ns::GameObject* panel = tw.world.find("Canvas/Controls/AmmoPanel");
  ASSERT_NE(panel, nullptr);
  auto* label = panel->find("Label")->getComponent<ns::UIText>();
  auto* count = panel->find("Count")->getComponent<ns::UIText>();
  const ns::Rect box = rectOf(*panel);
  const DrawnText labelText = drawnText(cache, *label);
  if (labelText.letters.size.x <= 0) GTEST_SKIP() << "no font here";
  EXPECT_TRUE(labelText.oneLine);
  for (const char* shown : {"7 / 140", "10 / 60", "30 / 300"}) {
    count->text = shown;
    const DrawnText c = drawnText(cache, *count);
    EXPECT_TRUE(c.oneLine) << shown;
    EXPECT_FALSE(overlap(c.letters, labelText.letters)) << shown << ": clear of \"" << label->text << "\"";
    EXPECT_GE(c.letters.min.x, box.min.x) << shown;
    EXPECT_LE(c.letters.max().x, box.max().x) << shown << ": inside the panel";
  }
  count->text = "30 / 300";
  shoot("ammo");
}

// The pause menu's settings page, laid out whole at 1280 x 720, fits the window (at 4:3 its sides
// and at 21:9 its title and back button were cut off before the game's canvases expanded).
TEST_P(Layout, ThePauseMenusSettingsPageFitsTheWindow) {
  tw.seconds(1.3f);
  driver->tap("Canvas/Briefing/StartButton");
  tw.seconds(1.5f);
  driver->tap("Canvas/Controls/PauseButton");
  tw.frames(3);
  driver->tap("Canvas/PausePage/SettingsButton");
  tw.frames(3);
  ASSERT_TRUE(tw.world.find("Canvas/PausePage/Settings")->activeInHierarchy());
  EXPECT_EQ(clipped("Canvas/PausePage"), "");
  shoot("pause_settings");
}

INSTANTIATE_TEST_SUITE_P(Shapes, Layout, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

// The menu's pages are laid out at 1280 x 720 and shown whole on every window shape: nothing of any
// page lies outside the window (at 21:9 its bottom row and coins panel did, at 4:3 its sides), nor
// of the promotion layer's pop-ups over it (at 21:9 the exit pop-up's panel did).
struct MenuLayout : ::testing::TestWithParam<Shape> {};

TEST_P(MenuLayout, EveryPageLiesInsideTheWindow) {
  const ns::Vec2 size(static_cast<float>(GetParam().width), static_cast<float>(GetParam().height));
  nstest::TestWorld tw{nstest::gameAssets(), 3};
  tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::EngineOptions options;
  options.navCacheDir = nstest::tempPath("menu-layout-nav");
  ns::installEngineServices(tw.world, options);
  tw.world.system<ns::UISystem>()->setScreenSize(size);
  // The start-up scene's root, with the promotion layer's pop-ups, stays into the menu.
  ASSERT_TRUE(tw.world.scenes().loadBuildList() && tw.world.scenes().loadNow("StartScene"));
  ASSERT_TRUE(tw.world.scenes().loadNow("MenuScene"));
  for (const char* popup : {"MenuAd", "ExitPopUp", "RatePopUp", "SharePopUp", "MoreGamesPopup", "FreeGift"}) {
    const std::string path = std::string("StartUp/PromoCanvas/") + popup;
    ns::GameObject* obj = tw.world.find(path);
    ASSERT_NE(obj, nullptr) << path;
    obj->setActive(true);
    tw.frames(1);
    EXPECT_EQ(clippedUnder(tw.world, path, size), "") << popup;
    obj->setActive(false);
  }
  const char* const pages[] = {"MainMenuPage", "SettingsPage", "StorePage", "GunPage", "MissionPage"};
  for (const char* page : pages) {
    for (const char* other : pages) {
      ns::GameObject* obj = tw.world.find(std::string("Canvas/") + other);
      ASSERT_NE(obj, nullptr) << other;
      obj->setActive(other == page);
    }
    tw.frames(2);
    EXPECT_EQ(clippedUnder(tw.world, std::string("Canvas/") + page, size), "") << page;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, MenuLayout, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

// The rescue levels show the civilian's health panel at the top middle: it, the pause button and
// the corner panels never cover each other, and a tap on the pause button reaches it.
struct RescueLevel : ::testing::TestWithParam<std::tuple<Shape, int>>, HudWorld {
  void SetUp() override { load(std::get<0>(GetParam()), std::get<1>(GetParam())); }
};

TEST_P(RescueLevel, CivilianPanelLeavesThePauseButtonAndTheCornerPanelsClear) {
  tw.seconds(1.3f);
  driver->tap("Canvas/Briefing/StartButton");
  tw.seconds(1.5f);
  ASSERT_TRUE(GameController::instance->isGameStarted);
  const ns::GameObject* civilian = nullptr;
  for (const ns::RectTransform* r : tw.world.findObjectsOfType<ns::RectTransform>())
    if (r->gameObject().name() == "CivilianPanel") civilian = &r->gameObject();
  ASSERT_NE(civilian, nullptr) << "the level shows a civilian panel";
  const ns::Rect panel = rectOf(*civilian);
  for (const char* other : {"PauseButton", "HealthPanel", "TargetPanel", "AmmoPanel"}) {
    const ns::GameObject* obj = tw.world.find((std::string("Canvas/Controls/") + other).c_str());
    ASSERT_NE(obj, nullptr) << other;
    EXPECT_FALSE(overlap(panel, rectOf(*obj))) << other;
  }
  EXPECT_EQ(clipped("Canvas/Controls"), "");
  const ns::Vec2 pause = centreOf("Canvas/Controls/PauseButton");
  const auto hits = tw.world.system<ns::UISystem>()->raycastAll(pause);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.front().gameObject->name(), "PauseButton") << "the top-most under a tap";
  shoot("civilian_level" + std::to_string(std::get<1>(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(ShapesAndLevels, RescueLevel,
                         ::testing::Combine(::testing::Values(kShapes[0], kShapes[2], kShapes[3]),
                                            ::testing::Values(3, 10)),
                         [](const ::testing::TestParamInfo<std::tuple<Shape, int>>& p) {
                           return std::string(std::get<0>(p.param).name) + "_level" +
                                  std::to_string(std::get<1>(p.param));
                         });

}  // namespace
