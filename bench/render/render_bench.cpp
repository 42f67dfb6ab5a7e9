// Frames per second of the renderer at 1280x720 on a hidden surface: lit boxes with fog seen by a
// main camera, with a blob shadow under each or a small overlay of images and texts on top. Each frame ends with a
// glFinish so the figure counts the drawing, not just the queueing of commands.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/core/World.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/UIText.h"
#include "support/TestWorld.h"

namespace {

struct Scene {
  explicit Scene(int boxes, bool overlay, bool blobs = false) {
    ns::WindowSettings s;
    s.width = 1280;
    s.height = 720;
    s.hidden = true;
    s.vsync = false;
    auto r = ns::RenderSystem::create(s);
    if (!r) return;
    tw.world.addSystem(std::make_unique<ns::UISystem>(tw.world));
    render = &tw.world.addSystem(std::move(r));
    ns::RenderSettings& rs = tw.world.renderSettings();
    rs.fog = true;
    rs.fogMode = ns::FogMode::ExponentialSquared;
    rs.fogDensity = 0.02f;
    auto& cam = tw.world.createObject("Cam").addComponent<ns::Camera>();
    cam.transform().setPosition({0, 8, -10});
    cam.transform().setEulerAngles({20, 0, 0});
    tw.world.createObject("Sun").transform().setEulerAngles({50, 30, 0});
    tw.world.find("Sun")->addComponent<ns::Light>();
    auto& lamp = tw.world.createObject("Lamp");
    lamp.transform().setPosition({0, 3, 20});
    auto& point = lamp.addComponent<ns::Light>();
    point.type = ns::LightType::Point;
    point.range = 30;
    // A grid of boxes in front of the camera, 50 across.
    for (int i = 0; i < boxes; ++i) {
      auto& o = tw.world.createObject("Box");
      o.transform().setPosition({static_cast<float>(i % 50 - 25) * 1.5f, 0, 5 + static_cast<float>(i / 50) * 1.5f});
      o.transform().setEulerAngles({0, static_cast<float>(i * 7 % 360), 0});
      auto& mr = o.addComponent<ns::MeshRenderer>();
      mr.material.color = {0.3f + static_cast<float>(i % 7) * 0.1f, 0.5f, 0.4f, 1};
      if (blobs) o.addComponent<ns::BlobShadow>();
    }
    if (overlay) addOverlay();
  }

  void addOverlay() {
    auto& canvasObj = tw.world.createObject("Canvas");
    canvasObj.addComponent<ns::Canvas>();
    canvasObj.addComponent<ns::RectTransform>();
    for (int i = 0; i < 10; ++i) {
      auto& img = tw.world.createObject("Bar", &canvasObj);
      auto& rt = img.addComponent<ns::RectTransform>();
      rt.anchoredPosition = {-500 + i * 100, 300};
      auto& ui = img.addComponent<ns::UIImage>();
      ui.color = {1, 0, 0, 0.8f};
      ui.imageType = ns::ImageType::Filled;
      ui.fillAmount = 0.1f * static_cast<float>(i);
      auto& txt = tw.world.createObject("Label", &canvasObj);
      txt.addComponent<ns::RectTransform>().anchoredPosition = {-500 + i * 100, 200};
      auto& t = txt.addComponent<ns::UIText>();
      t.text = "Score " + std::to_string(i * 100);
      t.fontSize = 20;
    }
  }

  nstest::TestWorld tw;
  ns::RenderSystem* render = nullptr;
};

void drawFrames(benchmark::State& state, bool overlay, bool blobs = false) {
  Scene scene(static_cast<int>(state.range(0)), overlay, blobs);
  if (!scene.render) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  scene.tw.frames(2);  // first uploads
  for (auto _ : state) {
    scene.render->draw(scene.tw.world);
    scene.render->finish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = scene.render->stats().drawCalls;
}

void BM_LitBoxesWithFog(benchmark::State& state) { drawFrames(state, false); }
void BM_LitBoxesWithFogAndOverlay(benchmark::State& state) { drawFrames(state, true); }
// The same boxes each with a blob shadow: every blob in one more draw call, beside BM_LitBoxesWithFog.
void BM_LitBoxesWithFogAndBlobShadows(benchmark::State& state) { drawFrames(state, false, true); }

// A whole world frame: the update passes and the UI service around the drawing, then the copy to
// the window and the swap (vsync off).
void BM_WorldFrame(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), true);
  if (!scene.render) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  for (auto _ : state) {
    scene.tw.world.step(1.0f / 60);
    scene.render->present();
    scene.render->finish();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_LitBoxesWithFog)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LitBoxesWithFogAndBlobShadows)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LitBoxesWithFogAndOverlay)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WorldFrame)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
