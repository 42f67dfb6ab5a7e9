#pragma once
// Weak references to engine objects: they test absent once their target is destroyed.
#include <memory>

namespace ns {

/// Base of everything a Ref can point at: owns the liveness token Refs watch.
class Trackable {
 public:
  Trackable() = default;
  Trackable(const Trackable&) : Trackable() {}  // a copy is a new identity
  Trackable& operator=(const Trackable&) { return *this; }
  virtual ~Trackable() = default;
  /// The token expires when this object is freed (or marked dead by the world).
  std::weak_ptr<void> liveness() const { return token_; }
  /// Makes every Ref to this object read as null (the world calls it when destruction begins).
  void expireRefs() { token_.reset(); }

 private:
  std::shared_ptr<void> token_ = std::make_shared<char>(0);
};

/// A non-owning reference that reads as null once its target is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { reset(target); }
  Ref(T& target) { reset(&target); }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) {
    reset(other.get());
  }

  /// The target, or nullptr when unset or destroyed.
  T* get() const { return token_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  void reset(T* target = nullptr) {
    ptr_ = target;
    if (target) {
      token_ = static_cast<const Trackable*>(target)->liveness();
    } else {
      token_.reset();
    }
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<void> token_;
};

}  // namespace ns
