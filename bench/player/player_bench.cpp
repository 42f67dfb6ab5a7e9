// Shot resolution against scenery (ray cast plus the pooled impact lookup) and a look-camera frame
// with two fingers down over an overlay.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"
#include "player/CamController.h"
#include "player/raycastfire.h"
#include "support/TestWorld.h"

namespace {

/// One shot on a wall among 200 other boxes; after ten shots both impact pools are exhausted, so
/// every shot scans them to the end.
void BM_SceneryShot(benchmark::State& state) {
  nstest::TestWorld tw;
  tw.world.addSystem(std::make_unique<ns::PhysicsWorld>());
  for (int i = 0; i < 200; ++i) {
    ns::GameObject& o = tw.world.createObject("Crate");
    o.transform().setPosition({static_cast<float>(i % 20) * 3 - 30, 0, static_cast<float>(i / 20) * 3 + 5});
    o.addComponent<ns::BoxCollider>();
  }
  ns::GameObject& wall = tw.world.createObject("Wall");
  wall.transform().setPosition({0, 5, 20});
  wall.addComponent<ns::BoxCollider>().size = {40, 4, 1};
  auto mark = tw.world.createDetached("Mark");
  auto spark = tw.world.createDetached("Spark");
  ns::GameObject& aim = tw.world.createObject("AimPoint");
  aim.transform().setPosition({0, 5, 0});
  auto& resolver = aim.addComponent<raycastfire>();
  resolver.impactnormal = mark.get();
  resolver.impactnormalparticle = spark.get();
  tw.frames(1);
  for (auto _ : state) aim.sendMessage("fire");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SceneryShot);

/// One frame of the look camera with two fingers moving over a HUD of 40 pictures.
void BM_LookFrame(benchmark::State& state) {
  nstest::TestWorld tw;
  ns::Input& input = tw.world.addSystem(std::make_unique<ns::Input>());
  tw.world.addSystem(std::make_unique<ns::UISystem>(tw.world));
  ns::GameObject& canvas = tw.world.createObject("Canvas");
  canvas.addComponent<ns::Canvas>();
  for (int i = 0; i < 40; ++i) {
    ns::GameObject& o = tw.world.createObject(i == 0 ? "JoystickBg" : "Icon", &canvas);
    auto& rt = o.addComponent<ns::RectTransform>();
    rt.anchorMin = rt.anchorMax = ns::Vec2(0);
    rt.anchoredPosition = {static_cast<float>(i % 10) * 120 + 60, static_cast<float>(i / 10) * 160 + 80};
    rt.sizeDelta = {100, 100};
    o.addComponent<ns::UIImage>();
  }
  ns::GameObject& view = tw.world.createObject("MainCamera");
  view.addComponent<ns::Camera>();
  view.addComponent<CamController>();
  ns::ScriptedInput& script = *input.scripted();
  script.press(0, {300, 300});
  script.press(1, {900, 400});
  tw.frames(1);
  float x = 0;
  for (auto _ : state) {
    x = x > 200 ? 0 : x + 1;
    script.move(0, {300 + x, 300});
    script.move(1, {900 - x, 400});
    tw.world.step(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookFrame);

}  // namespace

BENCHMARK_MAIN();
