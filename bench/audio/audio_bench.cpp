// Cost of the audio service per frame with many playing sources, and of decoding a game sound.
#include <benchmark/benchmark.h>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "support/TestWorld.h"

namespace {

// One frame of a world whose only work is N looping sources (clock advance and device sync).
void BM_FrameWithPlayingSources(benchmark::State& state) {
  nstest::TestWorld tw(nstest::gameAssets());
  ns::AudioSystem::install(tw.world);
  const ns::Asset<ns::AudioClip> clip{"sounds/groan1.ogg", tw.world.assets().load<ns::AudioClip>("sounds/groan1.ogg")};
  for (int i = 0; i < state.range(0); ++i) {
    auto& s = tw.world.createObject("Speaker").addComponent<ns::AudioSource>();
    s.clip = clip;
    s.loop = true;
    s.play();
  }
  for (auto _ : state) tw.world.step(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithPlayingSources)->Arg(100)->Arg(1000);

void BM_DecodeGameSound(benchmark::State& state) {
  const auto file = nstest::gameAssets() / "sounds" / "ambience_night.ogg";
  float seconds = 0;
  for (auto _ : state) seconds = ns::AudioClip::load(file)->length();
  state.counters["clip_s"] = seconds;
}
BENCHMARK(BM_DecodeGameSound)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
