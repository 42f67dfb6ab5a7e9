#pragma once
// A public field whose owner hears of every write: read as the value it holds, written as one, and each
// write (of any value, the same one included) calls the owner's fieldWritten(). For components a
// service keeps something built from (a collider's shape in the physics world): the service is told
// which components changed instead of comparing every field of every component each frame.
//
//   class Collider { public: WatchedField<Vec3, Collider> center{*this, Vec3(0)}; ... };
//   collider.center = {0, 1, 0};   // tells the collider
//   Vec3 c = collider.center;      // reads; collider.center->y, collider.center.get() * 2
#include <utility>

namespace ns {

template <class T, class Owner>
class WatchedField {
 public:
  using value_type = T;
  static constexpr bool kWatched = true;

  WatchedField(Owner& owner, T value) : owner_(&owner), value_(std::move(value)) {}
  // Bound to its owner for life: a copy would tell the wrong owner.
  WatchedField(const WatchedField&) = delete;
  WatchedField& operator=(const WatchedField& other) { return *this = other.value_; }
  WatchedField& operator=(const T& v) {
    value_ = v;
    owner_->fieldWritten();
    return *this;
  }

  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  const T* operator->() const { return &value_; }
  bool operator==(const T& v) const { return value_ == v; }

 private:
  Owner* owner_;
  T value_;
};

/// A watched field type (the registry reads and copies its value and writes it back through it).
template <class F>
concept WatchedFieldType = requires {
  requires F::kWatched;
};

/// The type a field holds: F itself, or a watched field's value type.
template <class F>
struct FieldValue {
  using type = F;
};
template <WatchedFieldType F>
struct FieldValue<F> {
  using type = typename F::value_type;
};

}  // namespace ns
