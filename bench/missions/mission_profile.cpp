// The missions benchmark's scene, run for a while and timed a second at a time, for profiling:
//   mission_profile [zombies=1000] [seconds=10]
// prints the mean frame cost of each second of the chase. `measureSecond` holds only the measured
// frames, so an instruction count can be limited to them:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='measureSecond*' mission_profile 1000 1
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "enemies/ZombieBehaviour.h"
#include "support/MissionChase.h"

__attribute__((noinline)) void measureSecond(nstest::TestWorld& tw) {
  for (int f = 0; f < 60; ++f) tw.world.step(1.0f / 60.0f);
}

int main(int argc, char** argv) {
  const int zombies = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  auto tw = nsbench::missionChase(zombies);
  for (int s = 0; s < seconds; ++s) {
    const auto t0 = std::chrono::steady_clock::now();
    measureSecond(*tw);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 60;
    std::printf("%3d s: %.3f ms a frame, %zu zombies\n", s + 7, ms,
                tw->world.findObjectsOfType<ZombieBehaviour>().size());
  }
}
