#pragma once
// Plays the states of an animator controller on its object's children, driven by named parameters.
// Ticked by the AnimationSystem in the animate phase with the game frame time. A trigger stays set
// until a transition that tests it fires; then it is consumed. Unknown parameter names (and calls of
// the wrong type) are logged once per name and ignored.
//
// The transitions are looked at only when one could fire: after a parameter changed, after a state
// was entered, or once the state has played as far as the nearest exit time that holds a transition
// whose conditions are met. In between they would give the same answer (nothing fires), so a
// steady animator costs a comparison a step however many transitions its controller has.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"

namespace ns {

class Animator : public Component {
 public:
  Asset<AnimatorController> controller;
  float speed = 1;  ///< playback speed of every state

  void setTrigger(std::string name);
  void resetTrigger(std::string name);
  /// True while the trigger is set and not yet consumed.
  bool isTriggerSet(std::string_view name);
  void setBool(const std::string& name, bool value);
  bool getBool(std::string_view name);
  void setInteger(const std::string& name, int value);
  int getInteger(std::string_view name);
  void setFloat(const std::string& name, float value);
  /// Moves the float towards `target` with critical damping: `dampTime` s to settle, over a step of `dt` s.
  void setFloat(const std::string& name, float target, float dampTime, float dt);
  float getFloat(std::string_view name);

  /// Switches to the named state at once, from its start.
  void play(std::string stateName);
  /// The current state's name ("" without a controller).
  const std::string& currentStateName();
  bool isInState(std::string_view stateName) { return currentStateName() == stateName; }
  /// Seconds of the current state played (scaled by the speeds).
  float stateTime() const { return stateTime_; }
  /// Passes through the current state: 0 at its start, 1 at its end, beyond 1 for a looping state.
  float normalizedTime();

  /// One animation step of `dt` seconds of game time (the animation service calls it).
  void tick(float dt);

  void onCreate() override;
  void onEnable() override;

 private:
  friend class AnimationSystem;
  struct Value {
    float value = 0;
    float velocity = 0;  // of damped floats
  };
  bool ready();
  Value* param(std::string_view name, ParamType type);
  void assign(Value& v, float value);
  void enter(int state);
  bool conditionsHold(const AnimatorTransition& t) const;
  bool tryTransitions();

  const AnimatorController* boundTo_ = nullptr;
  std::vector<Value> values_;
  int state_ = -1;
  float stateTime_ = 0;
  long enteredFrame_ = -1;
  bool recheck_ = true;  // a parameter or the state changed since the transitions were last looked at
  float heldUntil_ = 0;  // normalized time at which an exit time next lets a held transition fire
  ClipBinding binding_;
  std::unordered_set<std::string> reported_;
  bool registered_ = false;
};

}  // namespace ns
