#include "platform/core/Timers.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace ns {

std::size_t Timers::home(const Component* target) const {
  // Components are at least 8-byte aligned; the multiply spreads the rest over the table.
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(target) >> 3);
  return static_cast<std::size_t>(bits * 0x9E3779B97F4A7C15ull) & (index_.size() - 1);
}

std::size_t Timers::find(const Component* target, const OpInfo* op) const {
  const std::size_t mask = index_.size() - 1;
  std::size_t i = home(target);
  while (index_[i].target && !(index_[i].target == target && index_[i].op == op)) i = (i + 1) & mask;
  return i;
}

void Timers::insert(const Index& entry) {
  if (2 * (indexed_ + 1) > index_.size()) {
    std::vector<Index> old(std::max<std::size_t>(16, 2 * index_.size()));
    old.swap(index_);
    indexed_ = 0;
    for (const Index& e : old)
      if (e.target) insert(e);
  }
  index_[find(entry.target, entry.op)] = entry;
  ++indexed_;
}

void Timers::erase(std::size_t at) {
  const std::size_t mask = index_.size() - 1;
  std::size_t hole = at;
  for (std::size_t i = (at + 1) & mask; index_[i].target; i = (i + 1) & mask) {
    // An entry may fill the hole when its home does not lie in (hole, i] going round.
    const std::size_t h = home(index_[i].target);
    if (((i - h) & mask) >= ((i - hole) & mask)) {
      index_[hole] = index_[i];
      hole = i;
    }
  }
  index_[hole] = {};
  --indexed_;
}

template <class F>
void Timers::forEachOf(const Component& target, F&& f) const {
  if (index_.empty()) return;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = home(&target); index_[i].target; i = (i + 1) & mask)
    if (index_[i].target == &target) f(i);
}

Handle Timers::stateFor(Component& target, const OpInfo& op) {
  if (!index_.empty()) {
    const Index& at = index_[find(&target, &op)];
    if (at.target) return at.state;
  }
  const Handle h = states_.add({&target, &op, 0});
  insert({&target, &op, h});
  return h;
}

const Timers::OpState* Timers::findByName(const Component& key, std::string_view name) const {
  const OpState* found = nullptr;
  forEachOf(key, [&](std::size_t i) {
    const OpState* s = states_.get(index_[i].state);
    if (!found && s && s->op->name == name && s->count > 0) found = s;
  });
  return found;
}

void Timers::schedule(Component& target, const OpInfo& op, float due, float interval) {
  const Handle h = stateFor(target, op);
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
  forEachOf(target, [&](std::size_t i) {
    Index& e = index_[i];
    OpState* s = states_.get(e.state);
    if (s->op->name != opName) return;
    pending_ -= s->count;
    s->count = 0;
    e.state = states_.renew(e.state);  // every queued call of it is now stale
  });
}

void Timers::cancelAll(const Component& target) {
  if (index_.empty()) return;
  const std::size_t mask = index_.size() - 1;
  for (std::size_t i = home(&target); index_[i].target;) {
    if (index_[i].target != &target) {
      i = (i + 1) & mask;
      continue;
    }
    pending_ -= states_.get(index_[i].state)->count;
    states_.remove(index_[i].state);  // queued calls find no state and are skipped
    erase(i);                         // an entry moved back into place i is looked at next
  }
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

// The calls of a run lie in order, but their states and components anywhere: when many components
// have calls (a zombie has about two operations with states), those of the calls a few places
// behind the first in its run are asked for early (the state, then, once it has arrived, its
// component's first lines), so their misses overlap the calls in between.
constexpr std::size_t kHintsFrom = 2 * GameObject::kPrefetchHintsFrom;

void Timers::prefetchBehind(const std::deque<Entry>& run) const {
  constexpr std::size_t kStateAhead = 4, kTargetAhead = 2;
  if (kStateAhead < run.size()) states_.prefetch(run[kStateAhead].state);
  if (kTargetAhead < run.size())
    if (const OpState* s = states_.get(run[kTargetAhead].state)) {
      const char* p = reinterpret_cast<const char*>(s->target);
      for (int line = 0; line < 4; ++line) __builtin_prefetch(p + 64 * line);
    }
}

void Timers::run(float now) {
  const std::uint64_t cutoff = nextOrder_;  // calls asked for during this phase wait for the next
  for (int from = first(); from != -2; from = first()) {
    const Entry& next = from < 0 ? heap_.front() : runs_[static_cast<std::size_t>(from)].front();
    if (next.due > now || next.order >= cutoff) break;
    if (from >= 0 && indexed_ >= kHintsFrom) prefetchBehind(runs_[static_cast<std::size_t>(from)]);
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
