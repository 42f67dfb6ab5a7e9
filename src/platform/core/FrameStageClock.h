#pragma once
// Timing of a frame's stages for profiling tools (mission_profile): the world tells the clock each
// time one of the stages of `World::step` ends. With none set the frame reads no clock.
#include <string_view>

namespace ns {

class System;

class FrameStageClock {
 public:
  /// The stages of a frame, in the order `World::step` runs them (World.h's frame, steps 1 to 11).
  enum class Stage {
    Input,       ///< step 1: System::beginFrame of every system
    FixedSteps,  ///< step 2
    Update,      ///< step 3, with the pending on-start calls
    TimedCalls,  ///< steps 4 and 5: timed calls, routines and a slice of an asynchronous load
    Animate,     ///< step 6, once for each system (`system` says which)
    LateUpdate,  ///< step 7
    Rest,        ///< steps 8 to 11: drawing, end-of-frame routines, destruction, the scene change
  };
  static std::string_view name(Stage s) {
    constexpr std::string_view names[] = {"input",       "fixed steps",         "update", "timed calls", "animate",
                                          "late update", "drawing and the rest"};
    return names[static_cast<int>(s)];
  }

  virtual ~FrameStageClock() = default;
  /// Called as a frame begins, before its first stage.
  virtual void frameBegins() = 0;
  /// Called as `stage` ends; `system` is the animated system for Stage::Animate, else null.
  virtual void stageEnded(Stage stage, const System* system) = 0;
};

}  // namespace ns
