#pragma once
// Timed calls: run a component's named operation after a delay of game time, once or repeating.
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"

namespace ns {

class Component;
struct OpInfo;

class Timers {
 public:
  /// Schedules `op` of `target` at game time `due`; repeats every `interval` s when > 0.
  void schedule(Component& target, const OpInfo& op, float due, float interval);
  void cancel(const Component& target, std::string_view opName);
  void cancelAll(const Component& target);
  bool pending(const Component& target, std::string_view opName) const;
  /// Calls still pending (cancelled ones not counted).
  std::size_t size() const { return pending_; }
  /// Runs every call due by `now` that was scheduled before this phase began, in due order.
  void run(float now);

 private:
  struct Entry {
    float due;
    std::uint64_t order;  // FIFO among equal due times; also marks calls added during a phase
    std::uint64_t generation;
    Component* target;  // valid while its state exists: destruction drops the state first
    const OpInfo* op;
    float interval;
  };
  // Per component and operation: the generation its pending calls carry and how many there are.
  // Cancelling gives the operation a new generation, so its queued calls are skipped when due.
  struct OpState {
    const OpInfo* op;
    std::uint64_t generation;
    std::uint32_t count;
  };
  static bool later(const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
  }
  OpState* state(const Component* target, const OpInfo* op);
  const OpState* findByName(const Component& key, std::string_view name) const;
  void settle(const Entry& e);  // one pending call of `e` is over

  std::vector<Entry> heap_;
  std::uint64_t nextOrder_ = 0;
  std::uint64_t nextGeneration_ = 1;
  std::size_t pending_ = 0;
  std::unordered_map<const Component*, std::vector<OpState>> states_;
};

}  // namespace ns
