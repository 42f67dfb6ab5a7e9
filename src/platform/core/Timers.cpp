#include "platform/core/Timers.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace ns {

const Timers::OpState* Timers::findByName(const Component& key, std::string_view name) const {
  auto it = byTarget_.find(&key);
  if (it == byTarget_.end()) return nullptr;
  for (const Handle h : it->second)
    if (const OpState* s = states_.get(h); s && s->op->name == name && s->count > 0) return s;
  return nullptr;
}

void Timers::schedule(Component& target, const OpInfo& op, float due, float interval) {
  std::vector<Handle>& handles = byTarget_[&target];
  auto found = std::find_if(handles.begin(), handles.end(), [&](Handle h) { return states_.get(h)->op == &op; });
  const Handle h = found != handles.end() ? *found : handles.emplace_back(states_.add({&target, &op, 0}));
  ++states_.get(h)->count;
  ++pending_;
  heap_.push_back({due, nextOrder_++, h, interval});
  std::push_heap(heap_.begin(), heap_.end(), later);
}

void Timers::cancel(const Component& target, std::string_view opName) {
  auto it = byTarget_.find(&target);
  if (it == byTarget_.end()) return;
  for (Handle& h : it->second) {
    OpState* s = states_.get(h);
    if (s->op->name != opName) continue;
    pending_ -= s->count;
    s->count = 0;
    h = states_.renew(h);  // every queued call of it is now stale
  }
}

void Timers::cancelAll(const Component& target) {
  auto it = byTarget_.find(&target);
  if (it == byTarget_.end()) return;
  for (const Handle h : it->second) {
    pending_ -= states_.get(h)->count;
    states_.remove(h);  // queued calls find no state and are skipped
  }
  byTarget_.erase(it);
}

bool Timers::pending(const Component& target, std::string_view opName) const {
  return findByName(target, opName) != nullptr;
}

void Timers::settle(const Entry& e) {
  OpState* s = states_.get(e.state);
  if (!s || s->count == 0) return;
  --s->count;
  --pending_;
}

void Timers::run(float now) {
  const std::uint64_t cutoff = nextOrder_;  // calls asked for during this phase wait for the next
  while (!heap_.empty() && heap_.front().due <= now && heap_.front().order < cutoff) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Entry e = std::move(heap_.back());
    heap_.pop_back();
    const OpState* s = states_.get(e.state);
    if (!s) continue;  // cancelled, or its component is gone
    Component* c = s->target;
    const OpInfo* op = s->op;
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
    op->call(*c, {});
  }
}

}  // namespace ns
