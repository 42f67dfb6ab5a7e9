#pragma once
// The run loops: headless (a fixed frame time, as fast as it can, deterministic) and windowed (the
// real clock, or fixed steps for a script or the bot, drawn and shown every frame). Both feed the
// automation before every frame and take the screenshot asked for.
#include <filesystem>
#include <optional>

class Automation;

namespace ns {
class RenderSystem;
class World;
}  // namespace ns

struct RunConfig {
  double fps = 60;  ///< frame rate of fixed steps (headless or automated)
  std::optional<long> frames;
  std::optional<double> seconds;     ///< run time
  std::filesystem::path screenshot;  ///< empty: none
  double screenshotAt = 1;           ///< s of run time
  Automation* automation = nullptr;
  bool fixedSteps = false;  ///< windowed: step 1/fps frames (a script or the bot plays)
};

struct RunResult {
  long frames = 0;
  double runTime = 0;  ///< s, unscaled, while the game clock ran
  bool screenshotFailed = false;
  bool screenshotMissed = false;  ///< one was asked for, and the run ended before its time came
};

/// Steps with 1/fps until a limit, the automation is done or a quit is asked for. `shooter` draws
/// the screenshot's frame (a hidden renderer outside the world); null when none is asked for.
RunResult runHeadless(ns::World& world, const RunConfig& config, ns::RenderSystem* shooter);

/// Runs frames of the real clock (clamped) until the window closes; `render` is in the world. Losing
/// the window's focus stops the game clock until it returns. With `fixedSteps`, frames are steps of
/// 1/fps instead and focus does not stop the clock, so scripted and bot runs repeat.
RunResult runWindowed(ns::World& world, ns::RenderSystem& render, const RunConfig& config);
