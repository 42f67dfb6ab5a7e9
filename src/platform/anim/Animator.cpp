#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/anim/AnimationSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ns {

NS_REGISTER_COMPONENT(Animator) {
  t.field("controller", &Animator::controller);
  t.field("speed", &Animator::speed);
  t.op("setTrigger", &Animator::setTrigger);
  t.op("resetTrigger", &Animator::resetTrigger);
  t.op("play", &Animator::play);
}

namespace {
// Frame times summed in floats fall a hair short of a whole pass; this much counts as reached.
constexpr float kExitSlack = 1e-4f;

std::string_view typeName(ParamType t) {
  switch (t) {
    case ParamType::Trigger:
      return "trigger";
    case ParamType::Bool:
      return "bool";
    case ParamType::Int:
      return "int";
    case ParamType::Float:
      return "float";
  }
  return "?";
}
}  // namespace

void Animator::onCreate() { ready(); }

void Animator::onEnable() {
  if (registered_) return;
  if (AnimationSystem* s = world().system<AnimationSystem>()) {
    s->add(*this);
  } else if (reported_.insert("#service").second) {
    logWarn("no animation service in this world; the animator stands still");
  }
}

// (Re)starts from the controller's defaults whenever the controller asset changes.
bool Animator::ready() {
  const AnimatorController* c = controller.get();
  if (c == boundTo_) return c != nullptr;
  boundTo_ = c;
  values_.clear();
  state_ = -1;
  recheck_ = true;
  if (!c) return false;
  for (const AnimatorParam& p : c->params) values_.push_back({p.defaultValue, 0});
  enter(c->defaultState);
  enteredFrame_ = -1;  // the default state plays from the first animation step on
  return true;
}

Animator::Value* Animator::param(std::string_view name, ParamType type) {
  if (!ready()) {
    if (reported_.insert("#controller").second) logWarn("no controller; parameter '{}' ignored", name);
    return nullptr;
  }
  const int i = boundTo_->paramIndex(name);
  if (i < 0) {
    if (reported_.insert(std::string(name)).second) logWarn("unknown animator parameter '{}' ignored", name);
    return nullptr;
  }
  const ParamType actual = boundTo_->params[static_cast<std::size_t>(i)].type;
  if (actual != type) {
    if (reported_.insert(std::string(name)).second)
      logWarn("animator parameter '{}' has type {}, not {}; ignored", name, typeName(actual), typeName(type));
    return nullptr;
  }
  return &values_[static_cast<std::size_t>(i)];
}

// Every parameter write goes through here, so a changed value has the transitions looked at again.
void Animator::assign(Value& v, float value) {
  if (v.value == value) return;
  v.value = value;
  recheck_ = true;
}

void Animator::setTrigger(std::string name) {
  if (Value* v = param(name, ParamType::Trigger)) assign(*v, 1);
}
void Animator::resetTrigger(std::string name) {
  if (Value* v = param(name, ParamType::Trigger)) assign(*v, 0);
}
bool Animator::isTriggerSet(std::string_view name) {
  const Value* v = param(name, ParamType::Trigger);
  return v && v->value != 0;
}
void Animator::setBool(const std::string& name, bool value) {
  if (Value* v = param(name, ParamType::Bool)) assign(*v, value ? 1.0f : 0.0f);
}
bool Animator::getBool(std::string_view name) {
  const Value* v = param(name, ParamType::Bool);
  return v && v->value != 0;
}
void Animator::setInteger(const std::string& name, int value) {
  if (Value* v = param(name, ParamType::Int)) assign(*v, static_cast<float>(value));
}
int Animator::getInteger(std::string_view name) {
  const Value* v = param(name, ParamType::Int);
  return v ? static_cast<int>(v->value) : 0;
}
void Animator::setFloat(const std::string& name, float value) {
  if (Value* v = param(name, ParamType::Float)) {
    assign(*v, value);
    v->velocity = 0;
  }
}
void Animator::setFloat(const std::string& name, float target, float dampTime, float dt) {
  if (Value* v = param(name, ParamType::Float)) assign(*v, smoothDamp(v->value, target, v->velocity, dampTime, dt));
}
float Animator::getFloat(std::string_view name) {
  const Value* v = param(name, ParamType::Float);
  return v ? v->value : 0.0f;
}

void Animator::play(std::string stateName) {
  if (!ready()) return;
  const int i = boundTo_->stateIndex(stateName);
  if (i < 0) {
    if (reported_.insert("#state " + stateName).second) logWarn("no animator state named '{}'", stateName);
    return;
  }
  enter(i);
}

const std::string& Animator::currentStateName() {
  static const std::string kNone;
  if (!ready() || state_ < 0) return kNone;
  return boundTo_->states[static_cast<std::size_t>(state_)].name;
}

float Animator::normalizedTime() {
  if (!ready() || state_ < 0) return 0;
  return stateTime_ / boundTo_->states[static_cast<std::size_t>(state_)].length();
}

void Animator::enter(int state) {
  state_ = state;
  stateTime_ = 0;
  recheck_ = true;
  enteredFrame_ = world().frameCount();
  const AnimatorState& s = boundTo_->states[static_cast<std::size_t>(state)];
  binding_ = {};
  if (!s.clip) return;
  for (const std::string& path : binding_.bind(gameObject(), *s.clip))
    if (reported_.insert("#path " + path).second)
      logWarn("clip '{}' of state '{}' animates '{}', which is not under this object", s.clip->name, s.name, path);
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
  for (const TransitionCondition& c : t.conditions) {
    const float v = values_[static_cast<std::size_t>(c.param)].value;
    bool ok = false;
    switch (c.op) {
      case ConditionOp::Set:
        ok = v != 0;
        break;
      case ConditionOp::Equals:
        ok = v == c.value;
        break;
      case ConditionOp::NotEquals:
        ok = v != c.value;
        break;
      case ConditionOp::Greater:
        ok = v > c.value;
        break;
      case ConditionOp::Less:
        ok = v < c.value;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

// Fires the first transition (in file order) out of the current state whose conditions hold and
// whose exit time is reached. Nothing can fire before a parameter or the state changes, or before the
// state reaches the nearest exit time of a transition that was held back only by it (the state's time
// only grows with a forward speed; going back reaches no new exit time), so the look is skipped then.
bool Animator::tryTransitions() {
  const float now = normalizedTime() + kExitSlack;
  if (!recheck_ && now < heldUntil_) return false;
  recheck_ = false;
  heldUntil_ = std::numeric_limits<float>::infinity();
  for (const AnimatorTransition& t : boundTo_->transitions) {
    const bool leaves = t.from == state_ || (t.from < 0 && t.to != state_);
    if (!leaves || !conditionsHold(t)) continue;
    if (t.exitTime && now < *t.exitTime) {
      heldUntil_ = std::min(heldUntil_, *t.exitTime);
      continue;
    }
    for (const TransitionCondition& c : t.conditions)
      if (boundTo_->params[static_cast<std::size_t>(c.param)].type == ParamType::Trigger)
        values_[static_cast<std::size_t>(c.param)].value = 0;
    enter(t.to);
    return true;
  }
  return false;
}

void Animator::tick(float dt) {
  if (!ready() || state_ < 0) return;
  const AnimatorState* s = &boundTo_->states[static_cast<std::size_t>(state_)];
  // A state entered earlier this frame starts its play with the next frame's time.
  if (enteredFrame_ != world().frameCount()) stateTime_ += dt * speed * s->speed;
  if (tryTransitions()) s = &boundTo_->states[static_cast<std::size_t>(state_)];
  if (!s->clip) return;
  const float len = s->clip->length;
  const float t = s->loop ? s->clip->wrapTime(stateTime_, WrapMode::Loop) : std::clamp(stateTime_, 0.0f, len);
  binding_.apply(t);
}

}  // namespace ns
