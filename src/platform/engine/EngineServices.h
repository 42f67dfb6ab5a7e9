#pragma once
// Adds every engine service to a world, in the order their frame phases need: input before the
// UI's pointer delivery, physics, navigation, animation and tweens, audio; then downloads, the ad
// networks and the desktop bridge.
#include <cstdint>
#include <filesystem>

#include "platform/ads/AdBackend.h"

namespace ns {

class World;

struct EngineOptions {
  bool sdlInput = false;              ///< read the SDL window's events; otherwise the scripted back end
  bool audioDevice = false;           ///< play through the sound device; otherwise the silent back end
  std::filesystem::path navCacheDir;  ///< built navigation meshes are cached here (empty: no cache)
  /// Downloads answer from the files of this folder (by an address's last path segment) instead of
  /// the network: a deterministic run. Empty: the curl back end.
  std::filesystem::path netFolder;
  bool offline = false;      ///< the network reads unreachable (--offline)
  int netFramePacingMs = 0;  ///< headless: ms each frame may wait for a download in flight
  bool realDesktop = false;  ///< pages open in the browser (xdg-open); otherwise they are recorded
  AdSettings ads;            ///< fill, load time and failure rate of the simulated ad networks
  std::uint64_t adSeed = 1;  ///< seed of the simulated ad networks' draws
};

/// Adds input, UI, physics, navigation, animation, tweens and audio to `world`.
void installEngineServices(World& world, const EngineOptions& options = {});

}  // namespace ns
