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
  push({due, nextOrder_++, h, interval});
}

// Calls are numbered in the order they are asked for, so a call goes behind a run's last one when it
// is not due before it; of the runs it fits, the one ending latest keeps the others open for the rest.
void Timers::push(const Entry& e) {
  std::deque<Entry>* best = nullptr;
  for (auto& run : runs_)
    if (run.back().due <= e.due && (!best || run.back().due > best->back().due)) best = &run;
  if (best) {
    best->push_back(e);
  } else if (runs_.size() < kMaxRuns) {
    runs_.emplace_back().push_back(e);
  } else {
    heap_.push_back(e);
    std::push_heap(heap_.begin(), heap_.end(), later);
  }
}

int Timers::first() const {
  int from = heap_.empty() ? -2 : -1;
  const Entry* best = heap_.empty() ? nullptr : &heap_.front();
  for (std::size_t i = 0; i < runs_.size(); ++i)
    if (!best || later(*best, runs_[i].front())) {
      best = &runs_[i].front();
      from = static_cast<int>(i);
    }
  return from;
}

Timers::Entry Timers::take(int from) {
  if (from < 0) {
    std::pop_heap(heap_.begin(), heap_.end(), later);
    Entry e = heap_.back();
    heap_.pop_back();
    return e;
  }
  auto& run = runs_[static_cast<std::size_t>(from)];
  Entry e = run.front();
  run.pop_front();
  if (run.empty()) runs_.erase(runs_.begin() + from);  // runs are never left empty
  return e;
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
  for (int from = first(); from != -2; from = first()) {
    const Entry& next = from < 0 ? heap_.front() : runs_[static_cast<std::size_t>(from)].front();
    if (next.due > now || next.order >= cutoff) break;
    Entry e = take(from);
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
      push(again);
    } else {
      settle(e);
    }
    op->call(*c, {});
  }
}

}  // namespace ns
