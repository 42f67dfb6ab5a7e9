// Figures of the whole game: frames per second of each level drawn at 1280x720 (run it under
// `xvfb-run -a` for Xvfb's software GL, or with no display for the offscreen driver; pin it to two
// cores with `taskset -c 0,1` to see a small machine), the headless speed of an autoplay mission as
// a multiple of real time, and the peak memory of the process once every level was played in a
// window (each in play after the start button, half of its frames through the scope).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "missions/GameUiManager.h"
#include "missions/LevelManager.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/KeyValueStore.h"
#include "support/AutoplayMission.h"

namespace {

using Clock = std::chrono::steady_clock;
using nsbench::kDt;
using nsbench::loadLevel;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

/// Frames per second of a level in play, drawn and shown every frame; 0 when no window opens.
double levelFps(int level) {
  ns::World world({NS_ASSETS_DIR, 1});
  world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::installEngineServices(world);
  ns::WindowSettings ws;
  ws.vsync = false;
  auto render = ns::RenderSystem::create(ws);
  if (!render) return 0;
  ns::RenderSystem& rs = world.addSystem(std::move(render));
  loadLevel(world, level);
  for (int i = 0; i < 60; ++i) world.step(kDt);
  // The briefing's start button, as a player presses it: the panel slides away, the controls show
  // and the zombies walk. The frames measured are those of the mission in play.
  if (GameUiManager::instance) GameUiManager::instance->StartTheGame();
  for (int i = 0; i < 90; ++i) world.step(kDt), rs.present();
  rs.finish();
  // Six slices of 60 frames; the median slice gives the rate, so one stall of the machine does not.
  constexpr int kSlices = 6, kSliceFrames = 60, frames = kSlices * kSliceFrames;
  std::vector<double> sliceSeconds;
  long draws = 0, triangles = 0, blobs = 0;
  for (int s = 0; s < kSlices; ++s) {
    // The second half through the scope, as a sniper plays much of a mission.
    if (s == kSlices / 2 && GameUiManager::instance) GameUiManager::instance->CheckZoomstatus();
    const auto t0 = Clock::now();
    // Paced as in the game: the renderer keeps at most one frame queued behind the one it builds,
    // and the slice ends when its last frame is finished, so only finished frames are counted.
    for (int i = 0; i < kSliceFrames; ++i) {
      world.step(kDt);
      rs.present();
      draws += rs.stats().drawCalls;
      triangles += rs.stats().triangles;
      blobs += rs.stats().blobShadows;
    }
    rs.finish();
    sliceSeconds.push_back(seconds(t0));
  }
  const double fps = kSliceFrames / median(sliceSeconds);
  std::fprintf(stderr, "level %d: %ld draw calls, %ld scene triangles, %ld blob shadows (one call) a frame\n", level,
               draws / frames, triangles / frames, blobs / frames);
  return fps;
}

/// A mission takes some 50 ms: the median of five, so one stall of the machine does not decide it.
double autoplaySpeed() {
  std::vector<double> speeds;
  for (int i = 0; i < 5; ++i) {
    const nsbench::Mission m = nsbench::autoplayMission();
    speeds.push_back(m.wallTime > 0 ? m.runTime / m.wallTime : 0);
  }
  return median(speeds);
}

long peakMemoryKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

constexpr int kLevels = 10;  // the shipped game scene's levels

}  // namespace

// With level numbers as arguments only those levels are drawn (for profiling one of them).
int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) std::printf("level %s: %.1f fps\n", argv[i], levelFps(std::atoi(argv[i])));
    return 0;
  }
  std::printf("%-8s %10s\n", "level", "fps (median of 6 slices of 60 frames, 3 of them scoped)");
  for (int level = 1; level <= kLevels; ++level) std::printf("%-8d %10.1f\n", level, levelFps(level));
  // Each level is a windowed mission in play, half of it scoped: the process's peak is the largest.
  std::printf("peak memory of a windowed mission: %.1f MB\n", static_cast<double>(peakMemoryKb()) / 1024.0);
  std::printf("headless autoplay mission: %.0f times real time (median of 5)\n", autoplaySpeed());
  return 0;
}
