/*
 * Binds each flag to a field of the options struct through CLI11, so parsing writes straight into
 * it and an absent flag keeps the field's default. Checks attached to a flag judge its text during
 * the parse; the window size is held as text and split afterwards, and the screenshot time is
 * compared with the run length last. An empty result means carry on, while a number is the exit
 * code to stop with. When a number comes back, some fields may already have been written.
 */
#include "Options.h"

#include <cstdio>

#include <CLI/CLI.hpp>
#include <cmath>
#include <string>

namespace {

// A finite number within [lo, hi]: CLI11's own range checks let NaN through (every comparison with
// it is false), and a clock of NaN or infinite seconds never runs out.
CLI::Validator finiteIn(double lo, double hi) {
  // A CLI11 validator answers with an empty string to accept the text and with a message to refuse
  // it.
  return CLI::Validator(
      [lo, hi](std::string& text) -> std::string {
        double v = 0;
        try {
          std::size_t used = 0;
          // The conversion stops at the first character that is no part of a number, so "60fps"
          // uses 2 of its 5 characters and is refused by the length test.
          v = std::stod(text, &used);
          if (used != text.size()) return "'" + text + "' is not a number";
        } catch (const std::exception&) {
          // Text with no leading number throws, and so does a value too large for a double, such
          // as 1e999.
          return "'" + text + "' is not a number";
        }
        if (!std::isfinite(v) || v < lo || v > hi)
          return "'" + text + "' is outside " + CLI::detail::to_string(lo) + " to " + CLI::detail::to_string(hi);
        return {};
      },
      "NUMBER in [" + CLI::detail::to_string(lo) + " - " + CLI::detail::to_string(hi) + "]");
}

// Run times and screenshot times: a week of run time at most.
constexpr double kMaxSeconds = 7 * 24 * 3600.0;

}  // namespace

#include "platform/net/Downloads.h"

std::optional<int> parseOptions(int argc, char** argv, Options& o) {
  CLI::App app{"Nightscope: a first-person zombie sniper game", "nightscope"};
  app.add_flag("--headless", o.headless, "Run without a window, stepping frames as fast as possible");
  app.add_option("--profile-dir", o.profileDir,
                 "Folder of the player's profile and settings (default: XDG data folder)");
  app.add_option("--assets", o.assetsDir, "Folder of the game's assets");
  app.add_option("--seed", o.seed, "Seed of the run's random numbers");
  // The lower bound keeps zero out of the frame time 1/fps, which runs from 1 s down to 0.1 ms.
  app.add_option("--fps", o.fps, "Frame rate of fixed steps (headless, or a script or the bot in a window)")
      ->check(finiteIn(1.0, 10000.0));
  app.add_option("--frames", o.frames, "Stop after this many frames")->check(CLI::Range(0L, 1000000000L));
  app.add_option("--seconds", o.seconds, "Stop after this many seconds of run time")->check(finiteIn(0, kMaxSeconds));
  app.add_option("--scene", o.scene, "Start in this scene instead of the start-up scene (which opens the menu)");
  // Level and gun have no range check here, because their upper bounds are the scene's own counts;
  // applyLevelChoice tests them against those.
  app.add_option("--level", o.level, "Start the game scene at this level (1-based)");
  app.add_option("--gun", o.gun, "Start the game scene with this gun (1-based)");
  app.add_flag("--mute", o.mute, "No sound");
  app.add_option("--screenshot", o.screenshot, "Write the frame at --screenshot-at seconds to this PNG file");
  app.add_option("--screenshot-at", o.screenshotAt, "Run time of the screenshot in seconds (default 1)")
      ->check(finiteIn(0, kMaxSeconds));
  app.add_option("--script", o.script, "Play the timed steps of this JSON file");
  app.add_flag("--autoplay", o.autoplay, "A bot plays the missions through the same inputs as a person");
  app.add_option("--missions", o.missions, "Missions the autoplay bot plays (default 1)")->check(CLI::Range(1, 100000));
  app.add_option("--report", o.report, "Write a JSON report of the run to this file at exit");
  app.add_option("--config-url", o.configUrl, "Address of the remote configuration document (http or https)")
      ->check([](const std::string& url) {
        return ns::Downloads::isWebAddress(url) ? std::string() : "must be an http:// or https:// address";
      });
  app.add_flag("--offline", o.offline, "Start as if no network were reachable");
  app.add_option("--net-folder", o.netFolder,
                 "Answer every download from the file of this folder named by the address's last part")
      ->check(CLI::ExistingDirectory);
  // The parser keeps a reference to this string, so it must outlive the parse.
  std::string size;
  app.add_option("--size", size, "Window (or headless frame) size WIDTHxHEIGHT for this run, each from 320 to 7680")
      ->check(CLI::Validator(
          [](std::string& v) -> std::string {
            int w = 0, h = 0;
            char x = 0, rest = 0;
            // The fourth conversion is there to catch trailing text: "1280x720" fills three values
            // and passes, "1280x720p" fills four and "1280" only one, so both are refused.
            if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 320 || h < 320 ||
                w > 7680 || h > 7680)
              return "expected WIDTHxHEIGHT with each from 320 to 7680, got '" + v + "'";
            return {};
          },
          "WIDTHxHEIGHT"));
  app.add_flag("--check-content", o.checkContent,
               "Build every scene and resource file as the game loads them, print their errors and exit "
               "(1 when there are any)");
  app.add_option("--log-level", o.logLevel, "trace, debug, info, warn, error or off")
      ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "critical", "off"}));
  // CLI11 throws for --help as well as for bad flags, so both leave through the catch below, where
  // exit prints the text. The screenshot test counts the default time too: with --seconds 0.5 and
  // no --screenshot-at, the default of 1 is refused, while equal times pass.
  try {
    app.parse(argc, argv);
    // The check has already accepted this text, so both numbers are filled; without the flag they
    // stay 0.
    if (!size.empty()) std::sscanf(size.c_str(), "%dx%d", &o.width, &o.height);
    // A screenshot after the run's last second would silently never be taken.
    if (!o.screenshot.empty() && o.seconds && o.screenshotAt > *o.seconds)
      throw CLI::ValidationError("--screenshot-at", CLI::detail::to_string(o.screenshotAt) +
                                                        " is after the end of the run (--seconds " +
                                                        CLI::detail::to_string(*o.seconds) + ")");
  } catch (const CLI::ParseError& e) {
    // --help and --version end with 0; every usage error is exit code 2, whatever CLI11 numbers it.
    return app.exit(e) == 0 ? 0 : 2;
  }
  return std::nullopt;
}
