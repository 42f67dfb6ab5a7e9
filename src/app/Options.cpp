#include "Options.h"

#include <CLI/CLI.hpp>

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  CLI::App app{"Nightscope: a first-person zombie sniper game", "nightscope"};
  app.add_flag("--headless", o.headless, "Run without a window, stepping frames as fast as possible");
  app.add_option("--profile-dir", o.profileDir,
                 "Folder of the player's profile and settings (default: XDG data folder)");
  app.add_option("--assets", o.assetsDir, "Folder of the game's assets");
  app.add_option("--seed", o.seed, "Seed of the run's random numbers");
  app.add_option("--fps", o.fps, "Frame rate of fixed steps (headless, or a script or the bot in a window)")
      ->check(CLI::Range(1.0, 10000.0));
  app.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  app.add_option("--seconds", o.seconds, "Stop after this many seconds of run time")->check(CLI::NonNegativeNumber);
  app.add_option("--scene", o.scene, "Start in this scene instead of the start-up scene (which opens the menu)");
  app.add_option("--level", o.level, "Start the game scene at this level (1-based)");
  app.add_option("--gun", o.gun, "Start the game scene with this gun (1-based)");
  app.add_flag("--mute", o.mute, "No sound");
  app.add_option("--screenshot", o.screenshot, "Write the frame at --screenshot-at seconds to this PNG file");
  app.add_option("--screenshot-at", o.screenshotAt, "Run time of the screenshot in seconds (default 1)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--script", o.script, "Play the timed steps of this JSON file");
  app.add_flag("--autoplay", o.autoplay, "A bot plays the missions through the same inputs as a person");
  app.add_option("--missions", o.missions, "Missions the autoplay bot plays (default 1)")->check(CLI::PositiveNumber);
  app.add_option("--report", o.report, "Write a JSON report of the run to this file at exit");
  app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return std::nullopt;
}
