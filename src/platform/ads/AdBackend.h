#pragma once
// The ad networks' back-end seam (copied from docs/templates/ServiceBackend.h).
//
// Implemented features:
//   - decide: whether a load fills, after how many seconds of real time, or why it fails. The
//     service runs the load, the overlay and the events itself, so every back end shows the same
//     ads the same way; only the outcome of a load comes from here.
//   - simulated back end (makeSimulatedAds): fill, load time and failure rate from the settings file
//     (ads.json in the profile folder; defaults: always fills, loads in 1 s), drawn from its own
//     seeded generator, so a seeded run repeats byte for byte.
//   - scripted back end (ScriptedAds.h): outcomes queued by tests, one per load, in order.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ns {

/// The three kinds of ad the networks show.
enum class AdKind { Interstitial, Video, RewardedVideo };

/// How one load ends.
struct AdFill {
  bool filled = true;
  float seconds = 1;  ///< real time until the load ends
  std::string error;  ///< why it did not fill ("no fill", "network error")
};

/// ads.json: { "fillRate": 0..1, "loadSeconds": s, "failureRate": 0..1 }.
struct AdSettings {
  float fillRate = 1;     ///< share of loads that fill
  float loadSeconds = 1;  ///< seconds from load to loaded (or failed)
  float failureRate = 0;  ///< share of loads that fail with a network error (before the fill)
  /// Reads `file`; a missing file gives the defaults. Bad values are logged (naming the file and the
  /// key), appended to `problems` when given, and their defaults kept.
  static AdSettings load(const std::filesystem::path& file, std::vector<std::string>* problems = nullptr);
};

class AdBackend {
 public:
  virtual ~AdBackend() = default;
  /// The outcome of a load of `kind` starting now.
  virtual AdFill decide(AdKind kind) = 0;
};

std::unique_ptr<AdBackend> makeSimulatedAds(AdSettings settings, std::uint64_t seed);

}  // namespace ns
