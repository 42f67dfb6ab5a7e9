/*
 * Turns controller JSON into parameters, states and transitions that refer to each other by index
 * instead of by name. fromJson reads parameters, then states, then the default state and
 * transitions, because each later part looks names up in the lists already filled. The indices are
 * positions in those vectors, so reordering or removing entries afterwards would break them.
 * Errors go through fail with the path of the element, and one bad element rejects the whole
 * controller.
 */
#include "platform/anim/AnimatorController.h"

#include <cmath>

#include "platform/anim/JsonRead.h"
#include "platform/core/Assets.h"

namespace ns {

using namespace animjson;

namespace {

ParamType typeNamed(const std::string& name, const std::string& where) {
  if (name == "trigger") return ParamType::Trigger;
  if (name == "bool") return ParamType::Bool;
  if (name == "int") return ParamType::Int;
  if (name == "float") return ParamType::Float;
  fail(where, "unknown parameter type '" + name + "' (trigger, bool, int or float)");
}

ConditionOp opNamed(const std::string& name, const std::string& where) {
  if (name == "set") return ConditionOp::Set;
  if (name == "equals") return ConditionOp::Equals;
  if (name == "notEquals") return ConditionOp::NotEquals;
  if (name == "greater") return ConditionOp::Greater;
  if (name == "less") return ConditionOp::Less;
  fail(where, "unknown condition '" + name + "' (set, equals, notEquals, greater or less)");
}

// Bools can only be compared for equality, and floats only by greater or less, so an exact match
// on a float cannot be asked for. Ints take everything but Set, which belongs to triggers.
bool opFits(ParamType type, ConditionOp op) {
  switch (type) {
    case ParamType::Trigger:
      return op == ConditionOp::Set;
    case ParamType::Bool:
      return op == ConditionOp::Equals || op == ConditionOp::NotEquals;
    case ParamType::Int:
      return op != ConditionOp::Set;
    case ParamType::Float:
      return op == ConditionOp::Greater || op == ConditionOp::Less;
  }
  return false;
}

// Every type ends up as a float because Animator keeps one float per parameter. True becomes 1 and
// false 0, the same values setBool stores, so Equals compares like with like.
float valueOf(const nlohmann::json& j, ParamType type, const std::string& where) {
  switch (type) {
    case ParamType::Trigger:
    case ParamType::Bool:
      return flag(j, where) ? 1.0f : 0.0f;
    case ParamType::Int:
      // A number written as 2.0 is refused too, since JSON parsing stores it as floating point.
      if (!j.is_number_integer()) fail(where, "expected a whole number");
      return static_cast<float>(j.get<int>());
    case ParamType::Float:
      return number(j, where);
  }
  return 0;
}

AnimatorParam readParam(const nlohmann::json& j, const std::string& where) {
  onlyKeys(j, where, {"name", "type", "default"});
  AnimatorParam p;
  p.name = text(required(j, where, "name"), at(where, "name"));
  p.type = typeNamed(text(required(j, where, "type"), at(where, "type")), at(where, "type"));
  // The type must be known by now, as valueOf uses it to decide which JSON values are acceptable.
  if (auto it = j.find("default"); it != j.end()) {
    if (p.type == ParamType::Trigger) fail(at(where, "default"), "a trigger has no default");
    p.defaultValue = valueOf(*it, p.type, at(where, "default"));
  }
  return p;
}

AnimatorState readState(const nlohmann::json& j, const std::string& where, Assets* assets) {
  onlyKeys(j, where, {"name", "clip", "speed", "loop"});
  AnimatorState s;
  s.name = text(required(j, where, "name"), at(where, "name"));
  if (auto it = j.find("clip"); it != j.end()) {
    s.clipPath = text(*it, at(where, "clip"));
    // Without an assets store only the path is kept and the clip stays unset, so the rest of the
    // controller can still be read.
    if (assets) {
      try {
        s.clip = assets->load<AnimationClip>(s.clipPath);
      } catch (const std::exception& e) {
        // Thrown again so that the message names the state whose clip failed as well as the
        // reason.
        fail(at(where, "clip"), e.what());
      }
    }
  }
  if (auto it = j.find("speed"); it != j.end()) s.speed = number(*it, at(where, "speed"));
  // The clip's wrap mode sets the default and an explicit "loop" then overrides it, so the order
  // matters. Only Loop counts: a state with a pingPong clip gets false, and Animator::tick then
  // clamps its time at the end.
  s.loop = s.clip && s.clip->wrap == WrapMode::Loop;
  if (auto it = j.find("loop"); it != j.end()) s.loop = flag(*it, at(where, "loop"));
  return s;
}

int stateRef(const AnimatorController& c, const nlohmann::json& j, const std::string& where, bool allowAny) {
  const std::string name = text(j, where);
  // Tested before the lookup, where -1 would mean not found. As a source, "any" therefore wins
  // over a state of that name. In tryTransitions a negative from matches every current state
  // except the target itself.
  if (allowAny && name == "any") return -1;
  const int i = c.stateIndex(name);
  if (i < 0) fail(where, "no state named '" + name + "'");
  return i;
}

TransitionCondition readCondition(const AnimatorController& c, const nlohmann::json& j, const std::string& where) {
  onlyKeys(j, where, {"param", "op", "value"});
  const std::string name = text(required(j, where, "param"), at(where, "param"));
  TransitionCondition cond;
  cond.param = c.paramIndex(name);
  if (cond.param < 0) fail(at(where, "param"), "no parameter named '" + name + "'");
  const ParamType type = c.params[static_cast<std::size_t>(cond.param)].type;
  // The default depends on the type, so an omitted "op" works for triggers, bools and ints. A
  // float condition must name greater or less, because the Equals it gets here fails opFits below.
  cond.op = type == ParamType::Trigger ? ConditionOp::Set : ConditionOp::Equals;
  if (auto it = j.find("op"); it != j.end()) cond.op = opNamed(text(*it, at(where, "op")), at(where, "op"));
  if (!opFits(type, cond.op)) fail(at(where, "op"), "this condition does not apply to the parameter '" + name + "'");
  // Every type but a trigger must give a value, read by the parameter's own type: a bool condition
  // takes true or false, not 1.
  if (type != ParamType::Trigger) cond.value = valueOf(required(j, where, "value"), type, at(where, "value"));
  return cond;
}

AnimatorTransition readTransition(const AnimatorController& c, const nlohmann::json& j, const std::string& where) {
  onlyKeys(j, where, {"from", "to", "exitTime", "conditions"});
  AnimatorTransition t;
  t.from = stateRef(c, required(j, where, "from"), at(where, "from"), true);
  t.to = stateRef(c, required(j, where, "to"), at(where, "to"), false);
  // Compared with normalizedTime, so 1 is one full pass of the state and 0.5 is halfway through.
  if (auto it = j.find("exitTime"); it != j.end()) t.exitTime = number(*it, at(where, "exitTime"));
  if (auto it = j.find("conditions"); it != j.end()) {
    const auto& conds = list(*it, at(where, "conditions"));
    for (std::size_t i = 0; i < conds.size(); ++i)
      t.conditions.push_back(readCondition(c, conds[i], at(at(where, "conditions"), i)));
  }
  // An empty condition list counts as holding, so without an exit time such a transition would
  // fire at the first look. With only an exit time it fires once the state has played that far.
  if (t.conditions.empty() && !t.exitTime) fail(where, "a transition needs conditions or an exit time");
  return t;
}

}  // namespace

// A linear search returning the first match or -1. Callers must test for -1 before using the
// result as an index.
int AnimatorController::paramIndex(std::string_view name) const {
  for (std::size_t i = 0; i < params.size(); ++i)
    if (params[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::stateIndex(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

AnimatorController AnimatorController::fromJson(const nlohmann::json& j, Assets* assets) {
  onlyKeys(j, "", {"parameters", "states", "defaultState", "transitions"});
  AnimatorController c;
  if (auto it = j.find("parameters"); it != j.end()) {
    const auto& params = list(*it, "parameters");
    for (std::size_t i = 0; i < params.size(); ++i) {
      AnimatorParam p = readParam(params[i], at("parameters", i));
      // Checked before the push, or the parameter would match itself. With two equal names
      // paramIndex would find only the first, leaving the second out of reach.
      if (c.paramIndex(p.name) >= 0) fail(at(at("parameters", i), "name"), "'" + p.name + "' is used twice");
      c.params.push_back(std::move(p));
    }
  }
  const auto& states = list(required(j, "", "states"), "states");
  // Animator::ready enters the default state without checking its index, so there has to be a
  // state to enter.
  if (states.empty()) fail("states", "a controller needs at least one state");
  for (std::size_t i = 0; i < states.size(); ++i) {
    AnimatorState s = readState(states[i], at("states", i), assets);
    if (c.stateIndex(s.name) >= 0) fail(at(at("states", i), "name"), "'" + s.name + "' is used twice");
    c.states.push_back(std::move(s));
  }
  // Resolved only after all states are in the list, so it may name any of them; "any" has no
  // special meaning here.
  if (auto it = j.find("defaultState"); it != j.end()) c.defaultState = stateRef(c, *it, "defaultState", false);
  // File order is kept because tryTransitions fires the first transition that can go. Reading
  // after the states also lets a transition point to a state listed later.
  if (auto it = j.find("transitions"); it != j.end()) {
    const auto& transitions = list(*it, "transitions");
    for (std::size_t i = 0; i < transitions.size(); ++i)
      c.transitions.push_back(readTransition(c, transitions[i], at("transitions", i)));
  }
  return c;
}

// With assets given, the clips of all states are loaded during this call, so a clip that cannot be
// loaded makes the controller fail here and not during play.
std::shared_ptr<const AnimatorController> AnimatorController::load(const std::filesystem::path& file, Assets* assets) {
  return std::make_shared<const AnimatorController>(fromJson(readFile(file), assets));
}

}  // namespace ns
