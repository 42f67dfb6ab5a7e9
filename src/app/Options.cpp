#include "Options.h"

#include <CLI/CLI.hpp>

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  CLI::App app{"Nightscope: a first-person zombie sniper game", "nightscope"};
  app.add_flag("--headless", o.headless, "Run without a window, stepping frames as fast as possible");
  app.add_option("--profile-dir", o.profileDir, "Folder of the player's profile (default: XDG data folder)");
  app.add_option("--assets", o.assetsDir, "Folder of the game's assets");
  app.add_option("--seed", o.seed, "Seed of the run's random numbers");
  app.add_option("--fps", o.fps, "Headless frame rate")->check(CLI::Range(1.0, 10000.0));
  app.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
  app.add_option("--seconds", o.seconds, "Stop after this many seconds of run time")->check(CLI::NonNegativeNumber);
  app.add_option("--scene", o.scene, "Start in this scene instead of the start-up scene");
  app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  return std::nullopt;
}
