#include "platform/core/Timers.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace ns {

Timers::OpState* Timers::state(const Component* key, const OpInfo* op) {
  auto it = states_.find(key);
  if (it == states_.end()) return nullptr;
  for (auto& s : it->second)
    if (s.op == op) return &s;
  return nullptr;
}

const Timers::OpState* Timers::findByName(const Component& key, std::string_view name) const {
  auto it = states_.find(&key);
  if (it == states_.end()) return nullptr;
  for (auto& s : it->second)
    if (s.op->name == name && s.count > 0) return &s;
  return nullptr;
}

void Timers::schedule(Component& target, const OpInfo& op, float due, float interval) {
  OpState* s = state(&target, &op);
  if (!s) {
    states_[&target].push_back({&op, nextGeneration_++, 0});
    s = &states_[&target].back();
  }
  ++s->count;
  ++pending_;
  heap_.push_back({due, nextOrder_++, s->generation, &target, &op, interval});
  std::push_heap(heap_.begin(), heap_.end(), later);
}

void Timers::cancel(const Component& target, std::string_view opName) {
  auto it = states_.find(&target);
  if (it == states_.end()) return;
  for (auto& s : it->second) {
    if (s.op->name != opName) continue;
    pending_ -= s.count;
    s.count = 0;
    s.generation = nextGeneration_++;  // every queued call of it is now stale
  }
}

void Timers::cancelAll(const Component& target) {
  auto it = states_.find(&target);
  if (it == states_.end()) return;
  for (auto& s : it->second) pending_ -= s.count;
  states_.erase(it);  // queued calls find no state and are skipped
}

bool Timers::pending(const Component& target, std::string_view opName) const {
  return findByName(target, opName) != nullptr;
}

void Timers::settle(const Entry& e) {
  OpState* s = state(e.target, e.op);
  if (!s || s->generation != e.generation || s->count == 0) return;
  --s->count;
  --pending_;
}

void Timers::run(float now) {
  const std::uint64_t cutoff = nextOrder_;  // calls asked for during this phase wait for the next
  while (!heap_.empty() && heap_.front().due <= now && heap_.front().order < cutoff) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Entry e = std::move(heap_.back());
    heap_.pop_back();
    const OpState* s = state(e.target, e.op);
    if (!s || s->generation != e.generation) continue;  // cancelled, or its component is gone
    Component* c = e.target;
    if (c->destroyed()) {
      settle(e);
      continue;
    }
    if (e.interval > 0) {
      Entry again = e;
      again.due = e.due + e.interval;
      again.order = nextOrder_++;
      heap_.push_back(std::move(again));
      std::push_heap(heap_.begin(), heap_.end(), later);
    } else {
      settle(e);
    }
    e.op->call(*c, {});
  }
}

}  // namespace ns
