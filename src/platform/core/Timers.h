#pragma once
// Timed calls: run a component's named operation after a delay of game time, once or repeating.
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/core/HandlePool.h"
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
  /// Asks the memory system early for the line where `target`'s calls are looked up, for a pass in
  /// which many components schedule calls. A hint only.
  void prefetch(const Component& target) const {
    if (!index_.empty()) __builtin_prefetch(&index_[home(&target)]);
  }
  /// Calls still pending (cancelled ones not counted).
  std::size_t size() const { return pending_; }
  /// Runs every call due by `now` that was scheduled before this phase began, in due order.
  void run(float now);

 private:
  // Per component and operation: how many calls are pending. Queued calls carry the handle of
  // their state; cancelling renews the handle (or frees the state), so those calls are skipped.
  struct OpState {
    Component* target = nullptr;  // valid while the state exists: destruction frees the state first
    const OpInfo* op = nullptr;
    std::uint32_t count = 0;
  };
  struct Entry {
    float due;
    std::uint64_t order;  // FIFO among equal due times; also marks calls added during a phase
    Handle state;
    float interval;
  };
  static bool later(const Entry& a, const Entry& b) { return a.due != b.due ? a.due > b.due : a.order > b.order; }
  // Where each state is found: an open-addressing table hashed on the component alone, so the
  // states of one component lie together (found by a scan from its home slot to the next free one)
  // and asking for a call reads one or two lines of it instead of a node, a list and every state of
  // the component. Capacity a power of two, at most half full.
  struct Index {
    const Component* target = nullptr;  // null: a free place
    const OpInfo* op = nullptr;
    Handle state;
  };
  std::size_t home(const Component* target) const;
  /// The place of `target`'s state for `op`, or of the free place that ends its scan.
  std::size_t find(const Component* target, const OpInfo* op) const;
  Handle stateFor(Component& target, const OpInfo& op);
  void insert(const Index& entry);
  /// Frees place `at`, moving back the entries after it that the hole would cut off from home.
  void erase(std::size_t at);
  template <class F>
  void forEachOf(const Component& target, F&& f) const;  // f(place) for each of the target's places
  const OpState* findByName(const Component& key, std::string_view name) const;
  void settle(const Entry& e);  // one pending call of `e` is over
  void push(const Entry& e);
  /// The run holding the first call in due order, -1 for the heap, -2 when nothing is queued.
  int first() const;
  Entry take(int from);
  void prefetchBehind(const std::deque<Entry>& run) const;

  // Queued calls, in (due, order) order across all of them. Most calls join a run: a queue whose
  // calls fall due in the order they were asked for. A delay asked for again and again (a check a
  // second ahead, every frame, by every zombie) keeps going to the back of the same run, so asking
  // and running cost the same however many calls wait. A call that fits behind no run starts one (up
  // to kMaxRuns of them); past that it goes to the heap.
  static constexpr std::size_t kMaxRuns = 8;
  std::vector<std::deque<Entry>> runs_;
  std::vector<Entry> heap_;
  std::uint64_t nextOrder_ = 0;
  std::size_t pending_ = 0;
  HandlePool<OpState> states_;
  std::vector<Index> index_;
  std::size_t indexed_ = 0;  // places in use
};

}  // namespace ns
