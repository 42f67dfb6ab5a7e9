#pragma once
// An animator controller asset: parameters, states playing clips, and transitions between them.
//
//   { "parameters": [ {"name": "Run", "type": "trigger"}, {"name": "speed", "type": "float", "default": 0},
//                     {"name": "grounded", "type": "bool", "default": true}, {"name": "AnimCount", "type": "int"} ],
//     "states": [ {"name": "Idle", "clip": "anim/idle.json", "speed": 1, "loop": true}, {"name": "Run", ...} ],
//     "defaultState": "Idle",
//     "transitions": [ {"from": "any", "to": "Run", "conditions": [ {"param": "Run"} ]},
//                      {"from": "Run", "to": "Idle", "exitTime": 1,
//                       "conditions": [ {"param": "speed", "op": "less", "value": 0.1} ]} ] }
//
// Conditions: a trigger is set ("op" "set", the default for triggers); a bool "equals" a value (the
// default op for bools); an int "equals", "notEquals", "greater" or "less" than a value; a float
// "greater" or "less". "exitTime" (normalized) holds a transition back until the state has played
// that far. "from": "any" leaves every state but the target. "clip" is an asset path; "loop" defaults
// to the clip's own wrap mode; "defaultState" to the first state.
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace ns {

class Assets;

enum class ParamType { Trigger, Bool, Int, Float };

struct AnimatorParam {
  std::string name;
  ParamType type = ParamType::Float;
  float defaultValue = 0;  ///< bools and triggers as 0 / 1, ints as whole numbers
};

struct AnimatorState {
  std::string name;
  std::string clipPath;
  std::shared_ptr<const AnimationClip> clip;  ///< null for a state without a clip
  float speed = 1;
  bool loop = false;
  /// Seconds of one pass through the state: the clip's length, or 1 without a clip.
  float length() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
};

enum class ConditionOp { Set, Equals, NotEquals, Greater, Less };

struct TransitionCondition {
  int param = 0;  ///< index into the controller's parameters
  ConditionOp op = ConditionOp::Set;
  float value = 0;
};

struct AnimatorTransition {
  int from = -1;  ///< state index, -1 for any state
  int to = 0;
  std::optional<float> exitTime;  ///< normalized time of the source state
  std::vector<TransitionCondition> conditions;
};

struct AnimatorController {
  std::vector<AnimatorParam> params;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int paramIndex(std::string_view name) const;
  int stateIndex(std::string_view name) const;
  /// Reads a controller; clips load through `assets` (null: clips are not loaded). Throws
  /// std::runtime_error naming the element that is wrong ("transitions[1].conditions[0].param: ...").
  static AnimatorController fromJson(const nlohmann::json& j, Assets* assets);
  static std::shared_ptr<const AnimatorController> load(const std::filesystem::path& file, Assets* assets);
};

}  // namespace ns
