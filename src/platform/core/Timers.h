#pragma once
// Timed calls: run a component's named operation after a delay of game time, once or repeating.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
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
  std::size_t size() const { return live_.size(); }
  /// Runs every call due by `now` that was scheduled before this phase began, in due order.
  void run(float now);

 private:
  struct Entry {
    float due;
    std::uint64_t order;  // FIFO among equal due times; also marks calls added during a phase
    std::uint64_t id;
    Ref<Component> target;
    const Component* key;
    const OpInfo* op;
    float interval;
  };
  static bool later(const Entry& a, const Entry& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
  }
  void forgetId(const Entry& e);

  std::vector<Entry> heap_;
  std::uint64_t nextOrder_ = 0;
  std::uint64_t nextId_ = 0;
  std::unordered_set<std::uint64_t> live_;  // ids not cancelled; heap entries without one are skipped
  std::map<const Component*, std::map<std::string, std::set<std::uint64_t>, std::less<>>> index_;
};

}  // namespace ns
