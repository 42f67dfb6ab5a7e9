#include "Runner.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>

#include "automation/Automation.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/os/Desktop.h"
#include "platform/render/RenderSystem.h"

namespace {

// A frame longer than this (a stall, a breakpoint) is run as this long.
constexpr double kMaxRealFrame = 0.1;
constexpr double kEpsilon = 1e-9;

class Loop {
 public:
  Loop(ns::World& world, const RunConfig& config) : world_(world), config_(config) {}

  bool finished() const {
    if (config_.frames && result_.frames >= *config_.frames) return true;
    if (config_.seconds && result_.runTime + kEpsilon >= *config_.seconds) return true;
    if (config_.automation && config_.automation->done()) return true;
    if (const ns::Desktop* desktop = world_.system<ns::Desktop>(); desktop && desktop->quitRequested()) return true;
    const ns::Input* input = world_.system<ns::Input>();
    return input && input->quitRequested();
  }

  /// One frame of `dt` s; it counts as run time while the game clock runs.
  void step(double dt, bool clockRunning = true) {
    if (config_.automation) config_.automation->beforeFrame(world_, result_.runTime);
    world_.step(static_cast<float>(dt));
    ++result_.frames;
    if (clockRunning) result_.runTime += dt;
  }

  /// The screenshot is due after this frame.
  bool screenshotDue() const {
    return !config_.screenshot.empty() && !shot_ && result_.runTime + kEpsilon >= config_.screenshotAt;
  }
  void saved(bool ok) {
    shot_ = true;
    if (ok) {
      spdlog::info("screenshot at {:.2f} s written to {}", result_.runTime, config_.screenshot.string());
    } else {
      result_.screenshotFailed = true;
    }
  }
  /// The run's figures, once it has ended.
  RunResult result() const {
    RunResult r = result_;
    r.screenshotMissed = !config_.screenshot.empty() && !shot_;
    return r;
  }

 private:
  ns::World& world_;
  const RunConfig& config_;
  RunResult result_;
  bool shot_ = false;
};

}  // namespace

RunResult runHeadless(ns::World& world, const RunConfig& config, ns::RenderSystem* shooter) {
  const double dt = 1.0 / config.fps;
  Loop loop(world, config);
  while (!loop.finished()) {
    loop.step(dt);
    if (!loop.screenshotDue()) continue;
    bool ok = false;
    if (shooter) {
      shooter->beginFrame(world, 0);
      shooter->draw(world);
      ok = shooter->saveScreenshot(config.screenshot);
    }
    loop.saved(ok);
  }
  return loop.result();
}

RunResult runWindowed(ns::World& world, ns::RenderSystem& render, const RunConfig& config) {
  using Clock = std::chrono::steady_clock;
  Loop loop(world, config);
  auto last = Clock::now();
  const ns::Input* input = world.system<ns::Input>();
  // A script or the bot steps fixed frames of 1/fps whatever the real clock and the focus do, so an
  // automated run repeats exactly (and matches the same run headless); vsync or the frame cap
  // still pace the frames shown.
  while (!loop.finished()) {
    if (config.fixedSteps) {
      loop.step(1.0 / config.fps);
    } else {
      const auto now = Clock::now();
      const double real = std::clamp(std::chrono::duration<double>(now - last).count(), 0.0, kMaxRealFrame);
      last = now;
      // Away from the window the game stands still; the time scale the game set is left alone.
      const bool focused = !input || input->hasFocus();
      world.setClockRunning(focused);
      loop.step(real, focused);
    }
    render.present();
    if (loop.screenshotDue()) loop.saved(render.saveScreenshot(config.screenshot));
  }
  world.setClockRunning(true);
  return loop.result();
}
