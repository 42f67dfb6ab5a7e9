#pragma once
// A table of slots reached through handles (index + generation). Freeing a slot bumps its
// generation, so every handle to it tests absent from then on, also once the slot is reused.
// Services keep their library objects in one (physics colliders and bodies, navigation agents,
// sound voices, timed calls) and hand out handles instead of pointers.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace ns {

/// A slot of a HandlePool. The default handle names no slot.
struct Handle {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  ///< 0 never names a live slot
  bool operator==(const Handle&) const = default;
};

template <class T>
class HandlePool {
 public:
  /// A fresh slot holding `value`; the most recently freed slot is reused first.
  Handle add(T value = T{}) {
    std::uint32_t i;
    if (!free_.empty()) {
      i = free_.back();
      free_.pop_back();
    } else {
      i = static_cast<std::uint32_t>(slots_.size());
      slots_.emplace_back();
    }
    Slot& s = slots_[i];
    s.value = std::move(value);
    s.live = true;
    ++live_;
    return {i, s.generation};
  }

  /// The slot's value, or nullptr when the handle is stale, default or out of range.
  T* get(Handle h) {
    if (h.index >= slots_.size()) return nullptr;
    Slot& s = slots_[h.index];
    return s.live && s.generation == h.generation ? &s.value : nullptr;
  }
  const T* get(Handle h) const { return const_cast<HandlePool*>(this)->get(h); }
  bool alive(Handle h) const { return get(h) != nullptr; }
  /// Asks the memory system early for the slot of `h` (live or not). A hint only.
  void prefetch(Handle h) const {
    if (h.index < slots_.size()) __builtin_prefetch(&slots_[h.index]);
  }

  /// Frees the slot (its value is reset to T{} now); false when the handle was already stale.
  bool remove(Handle h) {
    if (!get(h)) return false;
    Slot& s = slots_[h.index];
    s.value = T{};
    s.live = false;
    if (++s.generation == 0) s.generation = 1;  // 0 stays the default handle's
    free_.push_back(h.index);
    --live_;
    return true;
  }

  /// Keeps the slot and its value but makes every handle to it stale (its object was replaced);
  /// the returned handle is the slot's new one. A stale handle gives the default handle back.
  Handle renew(Handle h) {
    if (!get(h)) return {};
    Slot& s = slots_[h.index];
    if (++s.generation == 0) s.generation = 1;
    return {h.index, s.generation};
  }

  /// Live slots.
  std::size_t size() const { return live_; }
  /// Slots ever made, live or free: the bound of index loops.
  std::size_t slotCount() const { return slots_.size(); }
  /// Whether slot `i` (< slotCount()) is live, and its value (T{} while free).
  bool liveAt(std::size_t i) const { return slots_[i].live; }
  T& operator[](std::size_t i) { return slots_[i].value; }
  const T& operator[](std::size_t i) const { return slots_[i].value; }
  /// The handle of live slot `i`.
  Handle handleAt(std::size_t i) const { return {static_cast<std::uint32_t>(i), slots_[i].generation}; }

  /// Calls f(value) (or f(handle, value)) for each live slot in index order.
  template <class F>
  void forEach(F&& f) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (!slots_[i].live) continue;
      if constexpr (std::is_invocable_v<F, Handle, T&>)
        f(handleAt(i), slots_[i].value);
      else
        f(slots_[i].value);
    }
  }
  template <class F>
  void forEach(F&& f) const {
    for (std::size_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].live) f(slots_[i].value);
  }

 private:
  struct Slot {
    T value{};
    std::uint32_t generation = 1;
    bool live = false;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
};

}  // namespace ns
