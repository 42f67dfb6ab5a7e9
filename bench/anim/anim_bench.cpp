// Frame cost of tweens and animation: many running tweens, many animators and clip players.
#include <benchmark/benchmark.h>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "support/TestWorld.h"

namespace {

// Builds a world, fills it with as many objects as the benchmark argument asks for, then times
// single calls to step at a fixed sixtieth of a second. Setup and one warm-up step stay outside
// the timed loop, so the figures describe a running scene.
constexpr float kDt = 1.0f / 60.0f;

void BM_PingPongTweens(benchmark::State& state) {
  ns::World world;
  world.addSystem(std::make_unique<ns::Tweens>());
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto& o = world.createObject("Pulse");
    ns::tween::scaleTo(
        o, {{"x", 0.8f}, {"y", 0.8f}, {"time", 0.5f}, {"easetype", "easeInElastic"}, {"looptype", "pingPong"}});
  }
  // Any work done only on the first step lands here, ahead of the measured frames.
  world.step(kDt);
  for (auto _ : state) world.step(kDt);
  state.SetLabel("time = cost of one frame");
}
// One iteration advances all 1000 tweens, so a result of 500 us means 0.5 us a tween.
BENCHMARK(BM_PingPongTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Each rig: an animator playing a two-track clip on its children, and a clip player.
void BM_AnimatorsAndClipPlayers(benchmark::State& state) {
  ns::World world({nstest::fixtures(), 1});
  ns::AnimationSystem::install(world);
  // Both assets are loaded once, before the loop, and assigned to every rig, so file loading stays
  // out of the timing.
  const ns::Asset<ns::AnimatorController> controller{
      "anim/Example.controller.json", world.assets().load<ns::AnimatorController>("anim/Example.controller.json")};
  const ns::Asset<ns::AnimationClip> wave{"anim/Wave.json", world.assets().load<ns::AnimationClip>("anim/Wave.json")};
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto& rig = world.createObject("Rig");
    // The inner call runs first, giving the chain Rig, Arm, Hand.
    world.createObject("Hand", &world.createObject("Arm", &rig));
    auto& a = rig.addComponent<ns::Animator>();
    a.controller = controller;
    auto& p = rig.addComponent<ns::ClipPlayer>();
    p.clips = {wave};
    p.play("Wave");
  }
  world.step(kDt);
  for (auto _ : state) world.step(kDt);
  state.SetLabel("time = cost of one frame");
}
BENCHMARK(BM_AnimatorsAndClipPlayers)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
