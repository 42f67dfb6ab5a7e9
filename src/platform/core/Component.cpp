/*
 * Forwards a component's enabling, timed calls and routines to the world that holds its object.
 * invokeRepeating() and call() look the operation up by name in type_, and an unknown name is
 * logged rather than thrown. Calls that reach the world need owner_ set first; setEnabled(),
 * startRoutine() and log() also cope without it.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace ns {

Transform& Component::transform() const { return owner_->transform(); }
World& Component::world() const { return owner_->world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && !destroyed_ && ownerActive_; }

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // The flag is already stored, so a component that is inactive or not yet created keeps the
  // setting without running a hook.
  if (!owner_ || !owner_->activeInHierarchy() || !created_ || destroyed_) return;
  if (e) {
    world().enableComponent(*this);
  } else {
    world().disableComponent(*this);
  }
}

void Component::invoke(std::string_view operation, float delaySeconds) {
  // Interval 0 asks for a single call.
  invokeRepeating(operation, delaySeconds, 0);
}

void Component::invokeRepeating(std::string_view operation, float firstDelay, float interval) {
  const OpInfo* op = type_->op(operation);
  if (!op) {
    logError("timed call of unknown operation '{}'", operation);
    return;
  }
  World& w = world();
  // The due time is absolute game time: at 12 s a delay of 1.5 gives 13.5, and a negative delay is
  // due now.
  w.timers().schedule(*this, *op, w.time().time + std::max(0.0f, firstDelay), std::max(0.0f, interval));
}

void Component::prefetchTimedCalls() const { world().timers().prefetch(*this); }

void Component::cancelInvoke(std::string_view operation) { world().timers().cancel(*this, operation); }
void Component::cancelInvoke() { world().timers().cancelAll(*this); }
bool Component::isInvoking(std::string_view operation) const { return world().timers().pending(*this, operation); }

bool Component::call(std::string_view operation, const OpArg& arg) {
  const OpInfo* op = type_->op(operation);
  if (!op) {
    logError("no operation '{}'", operation);
    return false;
  }
  op->call(*this, arg);
  return true;
}

RoutineId Component::startRoutine(Routine routine, std::string name) {
  // Tests the object but not enabled_, so a disabled component on an active object can still start
  // routines; a refusal returns 0.
  if (!owner_ || !owner_->activeInHierarchy() || destroyed_) {
    logWarn("routine '{}' not started: the object is inactive", name);
    return 0;
  }
  World& w = world();
  return w.routines().start(*this, std::move(routine), std::move(name), w.time());
}

void Component::stopRoutines(std::string_view name) { world().routines().stop(*this, name); }
void Component::stopRoutine(RoutineId id) { world().routines().stop(id); }
void Component::stopAllRoutines() { world().routines().stopAll(*this); }

void Component::log(LogLevel level, std::string_view message) const {
  logLine(level, type_ ? type_->name : "?", owner_ ? owner_->name() : "?", message);
}

}  // namespace ns
