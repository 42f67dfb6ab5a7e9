#pragma once
// An engine service the world drives in its frame phases (input, physics, animation, drawing...).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/SliceBudget.h"

namespace ns {

class GameObject;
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
  /// Heavy work for a scene an asynchronous load has built but not switched to (its `roots` not yet
  /// live), done a slice at a time: called once a frame until it returns 1; the value is how much of
  /// the work is done (0..1). A fixed `budget` asks for the service's own fixed amount of work, a timed
  /// one for what fits (SliceBudget::allows). sceneLoaded may then use what was prepared. Synchronous
  /// loads skip it.
  virtual float prepareScene(World&, const std::string& /*sceneName*/,
                             const std::vector<std::unique_ptr<GameObject>>& /*roots*/, const SliceBudget& /*budget*/) {
    return 1;
  }
  /// After the new scene's objects were created and got on-create/on-enable.
  virtual void sceneLoaded(World&, const std::string& /*sceneName*/) {}
  /// Before the old scene's objects are destroyed.
  virtual void sceneUnloading(World&) {}
};

}  // namespace ns
