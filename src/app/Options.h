#pragma once
// The executable's command-line flags.
#include <cstdint>
#include <optional>
#include <string>

struct Options {
  bool headless = false;
  std::string profileDir;        ///< empty: the XDG data folder
  std::string assetsDir;         ///< empty: the built-in assets folder
  std::uint64_t seed = 1;
  double fps = 60;               ///< headless frame rate
  std::optional<long> frames;    ///< stop after this many frames
  std::optional<double> seconds; ///< stop after this much run time
  std::string scene;             ///< start in this scene instead of build index 0
  std::string logLevel = "info";
};

/// Parses argv; returns an exit code when the program should stop (help, bad flags).
std::optional<int> parseOptions(int argc, char** argv, Options& out);
