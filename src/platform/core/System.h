#pragma once
// An engine service the world drives in its frame phases (input, physics, animation, drawing...).
#include <string>

namespace ns {

class World;

class System {
 public:
  virtual ~System() = default;
  /// Read input: first thing of the frame, with the real frame time.
  virtual void beginFrame(World&, float /*unscaledDt*/) {}
  /// One physics step of `dt` seconds, after the every-fixed-step hooks; then reports.
  virtual void fixedStep(World&, float /*dt*/) {}
  /// Animation and tweens, after routines, with the game frame time.
  virtual void animate(World&, float /*dt*/) {}
  /// After late update.
  virtual void draw(World&) {}
  /// After the new scene's objects were created and got on-create/on-enable.
  virtual void sceneLoaded(World&, const std::string& /*sceneName*/) {}
  /// Before the old scene's objects are destroyed.
  virtual void sceneUnloading(World&) {}
};

}  // namespace ns
