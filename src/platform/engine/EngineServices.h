#pragma once
// Adds every engine service to a world, in the order their frame phases need: input before the
// UI's pointer delivery, physics, navigation, animation and tweens, audio.
#include <filesystem>

namespace ns {

class World;

struct EngineOptions {
  bool sdlInput = false;      ///< read the SDL window's events; otherwise the scripted back end
  bool audioDevice = false;   ///< play through the sound device; otherwise the silent back end
  std::filesystem::path navCacheDir;  ///< built navigation meshes are cached here (empty: no cache)
};

/// Adds input, UI, physics, navigation, animation, tweens and audio to `world`.
void installEngineServices(World& world, const EngineOptions& options = {});

}  // namespace ns
