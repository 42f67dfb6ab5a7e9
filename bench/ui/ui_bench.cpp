// Cost of the overlay hit test (run per touch per frame by the look camera) and of a UI frame.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"

namespace {

// Both benchmarks build a Scene, whose constructor steps the world once so that this first frame
// stays outside the timing. One then calls the hit test directly at a fixed point, while the other
// moves a scripted finger and steps the whole world.
constexpr float kDt = 1.0f / 60.0f;

// A HUD of `panels` panels with 10 images each, beside `levelObjects` plain 3D objects.
struct Scene {
  explicit Scene(int panels, int levelObjects) {
    world.addSystem(std::make_unique<ns::Input>());
    ui = &world.addSystem(std::make_unique<ns::UISystem>(world));
    for (int i = 0; i < levelObjects; ++i) world.createObject("Level");
    ns::GameObject& canvas = world.createObject("Canvas");
    canvas.addComponent<ns::Canvas>();
    for (int p = 0; p < panels; ++p) {
      ns::GameObject& panel = world.createObject("Panel", &canvas);
      auto& prt = panel.addComponent<ns::RectTransform>();
      prt.sizeDelta = ns::Vec2(400, 300);
      // Offsets repeat every five panels: -80, -40, 0, 40, 80, so 20 panels put four on each spot.
      prt.anchoredPosition = ns::Vec2(static_cast<float>(p % 5) * 40 - 80, 0);
      for (int i = 0; i < 10; ++i) {
        ns::GameObject& o = world.createObject("Image", &panel);
        auto& rt = o.addComponent<ns::RectTransform>();
        rt.sizeDelta = ns::Vec2(60, 60);
        // Centres run from -150 to 120 in steps of 30, half an image's width, so neighbours
        // overlap.
        rt.anchoredPosition = ns::Vec2(static_cast<float>(i) * 30 - 150, 0);
        o.addComponent<ns::UIImage>();
      }
    }
    world.step(kDt);
  }
  ns::World world;
  ns::UISystem* ui = nullptr;
};

void BM_RaycastAll(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  std::size_t hits = 0;
  for (auto _ : state) {
    hits = s.ui->raycastAll({640, 360}).size();
    benchmark::DoNotOptimize(hits);
  }
  state.counters["graphics"] = static_cast<double>(state.range(0) * 11);
  state.counters["hits"] = static_cast<double>(hits);
}
// Arguments are panels, then plain objects; the last pair repeats the second with 2000 objects
// added, showing what they cost the hit test.
BENCHMARK(BM_RaycastAll)->Args({5, 0})->Args({20, 0})->Args({20, 2000});

void BM_FrameWithTwoFingers(benchmark::State& state) {
  Scene s(20, 2000);
  auto& script = *s.world.system<ns::Input>()->scripted();
  script.press(0, {640, 360});
  script.press(1, {100, 100});
  float x = 640;
  for (auto _ : state) {
    // The finger climbs to 701, then jumps back to 600, so its position changes on every frame;
    // the second finger stays still.
    x = x > 700 ? 600 : x + 1;
    script.move(0, {x, 360});
    s.world.step(kDt);
  }
  state.SetLabel("time = one world frame: layout sync, pointer delivery");
}
BENCHMARK(BM_FrameWithTwoFingers);

}  // namespace

BENCHMARK_MAIN();
