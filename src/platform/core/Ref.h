#pragma once
// Weak references to engine objects: they test absent once their target is destroyed.
//
// Every target keeps the list of Refs that point at it, linked through the Refs themselves; when it
// expires it walks the list and clears each one. Reading a Ref is then a plain load of its pointer,
// with no token or control block on another line to look at (game code reads several Refs of every
// zombie every frame). Linking, copying and unlinking touch the target's or a neighbouring Ref's
// line, which happens when a reference is set, not when it is read. Single-threaded, as the world is.
#include <cstddef>
#include <type_traits>

namespace ns {

class Trackable;

namespace detail {

/// A Ref's place in its target's list. `pprev_` is the address of the pointer that points at this
/// link (the target's head or the previous link's `next_`), so a link leaves the list without
/// knowing its target.
class RefLink {
 protected:
  RefLink() = default;
  RefLink(const RefLink&) = delete;
  RefLink& operator=(const RefLink&) = delete;
  ~RefLink() { unlink(); }

  /// Joins `target`'s list, pointing at `ptr`; stays empty when the target has already expired.
  void link(const Trackable& target, void* ptr) noexcept;
  /// Points where `other` points, in the same list (right after it).
  void linkBeside(const RefLink& other) noexcept {
    if (!other.ptr_) return;
    ptr_ = other.ptr_;
    next_ = other.next_;
    pprev_ = &other.next_;
    if (next_) next_->pprev_ = &next_;
    other.next_ = this;
  }
  /// Takes `other`'s place in its list; `other` is left empty.
  void takePlace(RefLink& other) noexcept {
    ptr_ = other.ptr_;
    next_ = other.next_;
    pprev_ = other.pprev_;
    if (pprev_) *pprev_ = this;
    if (next_) next_->pprev_ = &next_;
    other.ptr_ = nullptr;
    other.next_ = nullptr;
    other.pprev_ = nullptr;
  }
  void unlink() noexcept {
    if (pprev_) {
      *pprev_ = next_;
      if (next_) next_->pprev_ = pprev_;
    }
    ptr_ = nullptr;
    next_ = nullptr;
    pprev_ = nullptr;
  }

  void* ptr_ = nullptr;  // the target as the Ref's own type, or null

 private:
  friend class ns::Trackable;
  mutable RefLink* next_ = nullptr;
  mutable RefLink** pprev_ = nullptr;
};

}  // namespace detail

/// Base of everything a Ref can point at: keeps the list of Refs to clear when it goes.
class Trackable {
 public:
  Trackable() = default;
  Trackable(const Trackable&) noexcept {}  // a copy is a new identity: no Refs point at it yet
  Trackable& operator=(const Trackable&) noexcept { return *this; }
  virtual ~Trackable() { expireRefs(); }
  /// Makes every Ref to this object read as null, now and for Refs set to it later (the world calls
  /// it when destruction begins; the destructor calls it too).
  void expireRefs() noexcept {
    expired_ = true;
    for (detail::RefLink* r = refs_; r;) {
      detail::RefLink* next = r->next_;
      r->ptr_ = nullptr;
      r->next_ = nullptr;
      r->pprev_ = nullptr;
      r = next;
    }
    refs_ = nullptr;
  }

 private:
  friend class detail::RefLink;
  mutable detail::RefLink* refs_ = nullptr;
  bool expired_ = false;
};

inline void detail::RefLink::link(const Trackable& target, void* ptr) noexcept {
  if (target.expired_) return;
  ptr_ = ptr;
  next_ = target.refs_;
  pprev_ = &target.refs_;
  if (next_) next_->pprev_ = &next_;
  target.refs_ = this;
}

/// A non-owning reference that reads as null once its target is gone.
template <class T>
class Ref : private detail::RefLink {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  Ref(T& target) { reset(&target); }
  Ref(const Ref& other) noexcept : detail::RefLink() { linkBeside(other); }
  Ref(Ref&& other) noexcept : detail::RefLink() { takePlace(other); }
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) { reset(other.get()); }
  Ref& operator=(const Ref& other) noexcept {
    if (this != &other) {
      unlink();
      linkBeside(other);
    }
    return *this;
  }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      unlink();
      takePlace(other);
    }
    return *this;
  }
  ~Ref() = default;  // the link leaves its list

  /// The target, or nullptr when unset or destroyed.
  T* get() const { return static_cast<T*>(ptr_); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return ptr_ != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  void reset(T* target = nullptr) {
    unlink();
    if (target) link(static_cast<const Trackable&>(*target), const_cast<void*>(static_cast<const void*>(target)));
  }
};

}  // namespace ns
