#pragma once
// The executable's command-line flags.
#include <cstdint>
#include <optional>
#include <string>

struct Options {
  bool headless = false;
  std::string profileDir;  ///< empty: the XDG data folder
  std::string assetsDir;   ///< empty: the built-in assets folder
  std::uint64_t seed = 1;
  double fps = 60;                ///< frame rate of fixed steps (headless, or a script or the bot)
  std::optional<long> frames;     ///< stop after this many frames
  std::optional<double> seconds;  ///< stop after this much run time
  std::string scene;              ///< start in this scene instead of the start-up scene
  std::string logLevel = "info";
  bool mute = false;       ///< no sound device
  std::string screenshot;  ///< PNG written at screenshotAt seconds of run time
  double screenshotAt = 1;
  std::optional<int> level;  ///< 1-based level of the game scene
  std::optional<int> gun;    ///< 1-based gun of the game scene
  std::string script;        ///< JSON steps to play
  bool autoplay = false;
  int missions = 1;    ///< missions the autoplay bot plays
  std::string report;  ///< JSON report written at exit
  int width = 0;       ///< --size: window or frame size for this run; 0: the settings' (1280x720 headless)
  int height = 0;
  std::string configUrl;  ///< address of the remote configuration document (over settings.json)
  bool offline = false;   ///< the network reads unreachable
  std::string netFolder;  ///< downloads answer from this folder's files (deterministic runs)
  bool checkContent = false;  ///< build every scene and resource, report the errors, and exit
};

/// Parses argv; returns an exit code when the program should stop (help, bad flags).
std::optional<int> parseOptions(int argc, char** argv, Options& out);
