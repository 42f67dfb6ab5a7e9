#pragma once
// The animation service: loads animator controllers and clips (JSON assets) and ticks every enabled
// Animator and ClipPlayer in the animate phase with the game frame time.
#include <memory>

#include "platform/core/System.h"

namespace ns {

class World;
class Animator;
class ClipPlayer;

class AnimationSystem : public System {
 public:
  AnimationSystem();
  ~AnimationSystem() override;
  /// Adds the service to `world` (once) and registers the controller and clip loaders with its assets.
  static AnimationSystem& install(World& world);

  void add(Animator& a);
  void add(ClipPlayer& p);
  void animate(World& world, float dt) override;

  struct Impl;  // opaque: the registered components

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ns
