// The missions benchmark's scene, run for a while and timed a second at a time, for profiling:
//   mission_profile [zombies=1000] [seconds=10]
// prints the mean frame cost of each second of the chase, then what each stage of the frame cost
// over all the measured seconds (a frame and a zombie; the animation stage system by system), from
// the world's stage clock. `measureSecond` holds only the measured frames, so an instruction count
// can be limited to them:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='measureSecond*' mission_profile 1000 1
#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "enemies/ZombieBehaviour.h"
#include "platform/core/FrameStageClock.h"
#include "support/MissionChase.h"

namespace {

// Adds up the time between the world's stage marks, by stage and, while animating, by system.
class StageTimes final : public ns::FrameStageClock {
 public:
  void frameBegins() override { last_ = Clock::now(); }
  void stageEnded(Stage stage, const ns::System* system) override {
    const Clock::time_point now = Clock::now();
    entry(stage, system).seconds += std::chrono::duration<double>(now - last_).count();
    last_ = now;
  }
  void print(int frames, std::size_t zombies) const {
    for (const Entry& e : entries_) {
      const double us = e.seconds * 1e6 / frames;
      std::printf("  %-40s %9.2f us a frame, %.3f us a zombie\n", e.label.c_str(), us, us / double(zombies));
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Entry {
    Stage stage;
    const ns::System* system;
    std::string label;
    double seconds = 0;
  };
  Entry& entry(Stage stage, const ns::System* system) {
    for (Entry& e : entries_)
      if (e.stage == stage && e.system == system) return e;
    std::string label(name(stage));
    if (system) label += ": " + className(*system);
    return entries_.emplace_back(Entry{stage, system, label});
  }
  static std::string className(const ns::System& s) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(typeid(s).name(), nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 ? readable.get() : typeid(s).name();
  }
  std::vector<Entry> entries_;
  Clock::time_point last_;
};

}  // namespace

__attribute__((noinline)) void measureSecond(nstest::TestWorld& tw) {
  for (int f = 0; f < 60; ++f) tw.world.step(1.0f / 60.0f);
}

int main(int argc, char** argv) {
  const int zombies = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 10;
  auto tw = nsbench::missionChase(zombies);
  StageTimes stages;
  tw->world.setStageClock(&stages);
  std::size_t live = 0;
  for (int s = 0; s < seconds; ++s) {
    const auto t0 = std::chrono::steady_clock::now();
    measureSecond(*tw);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / 60;
    live = tw->world.findObjectsOfType<ZombieBehaviour>().size();
    std::printf("%3d s: %.3f ms a frame, %zu zombies\n", s + 7, ms, live);
  }
  tw->world.setStageClock(nullptr);
  std::printf("stages over the %d s:\n", seconds);
  if (seconds > 0) stages.print(60 * seconds, live);
}
