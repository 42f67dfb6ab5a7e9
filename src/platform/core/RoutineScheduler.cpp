/*
 * Runs coroutines from wait to wait for the components that own them. After each resume, arm notes
 * the frame and due time, which runPhase and runEndOfFrame test to decide whom to resume next.
 * Stopping only marks an entry dead; sweep frees the coroutine frames later, when no routine is on
 * the call stack.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <exception>

#include "platform/core/Component.h"
#include "platform/core/Log.h"

namespace ns {

void Routine::promise_type::unhandled_exception() {
  // Rethrown only to sort it by type. Nothing leaves this handler, so the coroutine reaches its
  // final suspend and resume() sees it as done.
  try {
    throw;
  } catch (const std::exception& e) {
    logSystem(LogLevel::Error, "routine", std::string("stopped by an exception: ") + e.what());
  } catch (...) {
    logSystem(LogLevel::Error, "routine", "stopped by an unknown exception");
  }
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& e : entries_)
    if (e->handle) e->handle.destroy();
}

RoutineId RoutineScheduler::start(Component& owner, Routine routine, std::string name, const Time& time) {
  Routine::Handle h = routine.release();
  if (!h) return 0;
  auto e = std::make_unique<Entry>(
      Entry{h, Ref<Component>(&owner), &owner, std::move(name), nextId_++, time.frameCount, time.time});
  // The Entry sits on the heap, so this reference survives entries_ growing when the routine
  // starts another one.
  Entry& ref = *e;
  entries_.push_back(std::move(e));
  resume(ref, time.frameCount, time);  // runs synchronously up to its first wait
  // A routine that stopped itself before its first wait gives 0 too; its entry stays until the
  // next sweep.
  return ref.dead ? 0 : ref.id;
}

void RoutineScheduler::arm(Entry& e, long frame, const Time& time) {
  e.suspendedFrame = frame;
  e.armedAtEnd = false;
  // Read after the coroutine has suspended, when its promise holds the new wait. At time 10,
  // waitSeconds(0.5f) gives due 10.5.
  const Wait& w = e.handle.promise().wait;
  if (w.kind == Wait::Kind::Seconds)
    e.due = time.time + w.seconds;
  else if (w.kind == Wait::Kind::RealSeconds)
    e.due = time.unscaledTime + w.seconds;
  else
    e.due = time.time;
}

void RoutineScheduler::resume(Entry& e, long frame, const Time& time) {
  ++depth_;
  e.handle.resume();
  --depth_;
  if (e.handle.done()) {
    e.dead = true;
  } else {
    arm(e, frame, time);
  }
}

void RoutineScheduler::runPhase(const Time& time) {
  const long frame = time.frameCount;
  const std::size_t n = entries_.size();  // routines started during the phase wait for the next
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.dead) continue;
    // Checked before the wait, so an `until` predicate is not called once the owner is gone.
    if (!e.owner) {
      e.dead = true;
      continue;
    }
    const Wait& w = e.handle.promise().wait;
    bool ready = false;
    switch (w.kind) {
      // Suspended in frame 7, it resumes in frame 8 at the earliest.
      case Wait::Kind::None: ready = e.suspendedFrame < frame; break;
      case Wait::Kind::NextFrame: ready = e.suspendedFrame < frame; break;
      case Wait::Kind::Seconds:
        ready = time.time >= e.due;
        break;
      case Wait::Kind::RealSeconds:
        ready = time.unscaledTime >= e.due;
        break;
      case Wait::Kind::EndOfFrame: ready = false; break;
      case Wait::Kind::Until: ready = w.until && w.until(); break;
    }
    if (ready) resume(e, frame, time);
  }
  sweep();
}

void RoutineScheduler::runEndOfFrame(const Time& time) {
  const long frame = time.frameCount;
  const std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    if (e.dead || e.handle.promise().wait.kind != Wait::Kind::EndOfFrame) continue;
    if (!e.owner) {
      e.dead = true;
      continue;
    }
    if (e.suspendedFrame == frame && e.armedAtEnd) continue;  // waited again in this phase: next frame's
    resume(e, frame, time);
    // Set after resume, because arm clears it. A wait begun earlier in frame 7 therefore ends in
    // frame 7, one begun in its end-of-frame phase in frame 8.
    if (!e.dead) e.armedAtEnd = true;
  }
  sweep();
}

void RoutineScheduler::stop(const Component& owner, std::string_view name) {
  // Only marked, since the caller may be the very routine being stopped.
  for (auto& e : entries_)
    if (e->key == &owner && e->name == name) e->dead = true;
}

void RoutineScheduler::stop(RoutineId id) {
  for (auto& e : entries_)
    if (e->id == id) e->dead = true;
}

void RoutineScheduler::stopAll(const Component& owner) {
  for (auto& e : entries_)
    if (e->key == &owner) e->dead = true;
}

bool RoutineScheduler::running(const Component& owner, std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](auto& e) { return !e->dead && e->key == &owner && e->name == name; });
}

std::size_t RoutineScheduler::size() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; }));
}

void RoutineScheduler::sweep() {
  if (depth_ > 0) return;
  // Stable, so the surviving routines keep resuming in the order they were started.
  auto dead = std::stable_partition(entries_.begin(), entries_.end(), [](auto& e) { return !e->dead; });
  // An Entry does not free its coroutine itself, so destroy must come before the erase.
  for (auto it = dead; it != entries_.end(); ++it) (*it)->handle.destroy();
  entries_.erase(dead, entries_.end());
}

}  // namespace ns
