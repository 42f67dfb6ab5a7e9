#include "platform/core/Timers.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace ns {

void Timers::schedule(Component& target, const OpInfo& op, float due, float interval) {
  const std::uint64_t id = nextId_++;
  heap_.push_back({due, nextOrder_++, id, Ref<Component>(&target), &target, &op, interval});
  std::push_heap(heap_.begin(), heap_.end(), later);
  live_.insert(id);
  index_[&target][op.name].insert(id);
}

void Timers::cancel(const Component& target, std::string_view opName) {
  auto it = index_.find(&target);
  if (it == index_.end()) return;
  auto n = it->second.find(opName);
  if (n == it->second.end()) return;
  for (auto id : n->second) live_.erase(id);
  it->second.erase(n);
  if (it->second.empty()) index_.erase(it);
}

void Timers::cancelAll(const Component& target) {
  auto it = index_.find(&target);
  if (it == index_.end()) return;
  for (auto& [name, ids] : it->second)
    for (auto id : ids) live_.erase(id);
  index_.erase(it);
}

bool Timers::pending(const Component& target, std::string_view opName) const {
  auto it = index_.find(&target);
  if (it == index_.end()) return false;
  auto n = it->second.find(opName);
  return n != it->second.end() && !n->second.empty();
}

void Timers::forgetId(const Entry& e) {
  live_.erase(e.id);
  auto it = index_.find(e.key);
  if (it == index_.end()) return;
  auto n = it->second.find(e.op->name);
  if (n == it->second.end()) return;
  n->second.erase(e.id);
  if (n->second.empty()) it->second.erase(n);
  if (it->second.empty()) index_.erase(it);
}

void Timers::run(float now) {
  const std::uint64_t cutoff = nextOrder_;  // calls asked for during this phase wait for the next
  while (!heap_.empty() && heap_.front().due <= now && heap_.front().order < cutoff) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Entry e = std::move(heap_.back());
    heap_.pop_back();
    if (!live_.count(e.id)) continue;
    Component* c = e.target.get();
    if (!c || c->destroyed()) {
      forgetId(e);
      continue;
    }
    if (e.interval > 0) {
      Entry again = e;
      again.due = e.due + e.interval;
      again.order = nextOrder_++;
      heap_.push_back(std::move(again));
      std::push_heap(heap_.begin(), heap_.end(), later);
    } else {
      forgetId(e);
    }
    e.op->call(*c, {});
  }
}

}  // namespace ns
