#pragma once
// Owns started routines and resumes them in the routine and end-of-frame phases.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace ns {

class Component;

class RoutineScheduler {
 public:
  ~RoutineScheduler();
  /// Runs the routine to its first wait, then keeps it. Returns 0 when it finished at once.
  RoutineId start(Component& owner, Routine routine, std::string name, const Time& time);
  void stop(const Component& owner, std::string_view name);
  void stop(RoutineId id);
  void stopAll(const Component& owner);
  bool running(const Component& owner, std::string_view name) const;
  std::size_t size() const;
  /// Resumes routines whose wait is over (not end-of-frame ones). Game-time waits count
  /// `time.time`, real-time waits `time.unscaledTime`.
  void runPhase(const Time& time);
  /// Resumes routines waiting for the end of this frame.
  void runEndOfFrame(const Time& time);
  /// Frees stopped routines; never called while a routine runs.
  void sweep();

 private:
  struct Entry {
    Routine::Handle handle;
    Ref<Component> owner;
    const Component* key;
    std::string name;
    RoutineId id;
    long suspendedFrame;
    float due;  // game or real time, as the wait counts
    bool dead = false;
    bool armedAtEnd = false;  // suspended in an end-of-frame phase: an end-of-frame wait is for the next
  };
  void resume(Entry& e, long frame, const Time& time);
  void arm(Entry& e, long frame, const Time& time);
  std::vector<std::unique_ptr<Entry>> entries_;
  RoutineId nextId_ = 1;
  int depth_ = 0;  // > 0 while a routine is running: sweeping then would free a live frame
};

}  // namespace ns
