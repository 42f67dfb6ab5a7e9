#pragma once
// Registration of component types, records and enums, written once in each type's own file:
//
//   NS_REGISTER_COMPONENT(LevelDetails) {
//     t.field("levelTargetHelp", &LevelDetails::levelTargetHelp);
//     t.op("ShowTarget", &LevelDetails::ShowTarget);
//   }
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/WatchedField.h"

namespace ns {

/// Converts an operation argument to the type an operation takes (numbers convert; else default).
template <class A>
std::decay_t<A> opArgAs(const OpArg& a) {  // by value: an operation may take const std::string&
  using V = std::decay_t<A>;
  if (const V* v = std::get_if<V>(&a)) return *v;
  if constexpr (std::is_arithmetic_v<V>) {
    if (auto* i = std::get_if<int>(&a)) return static_cast<V>(*i);
    if (auto* f = std::get_if<float>(&a)) return static_cast<V>(*f);
    if (auto* b = std::get_if<bool>(&a)) return static_cast<V>(*b);
  }
  return V{};
}

template <class A>
constexpr int opArgIndex() {
  using V = std::decay_t<A>;
  if constexpr (std::is_same_v<V, int>) return 1;
  else if constexpr (std::is_same_v<V, float>) return 2;
  else if constexpr (std::is_same_v<V, bool>) return 3;
  else return 4;
}

/// The object a field accessor works on: components are passed as Component*, records as T*.
template <class T>
T* fieldOwner(void* p) {
  if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(static_cast<Component*>(p));
  else return static_cast<T*>(p);
}
template <class T>
const T* fieldOwner(const void* p) {
  if constexpr (std::is_base_of_v<Component, T>) return static_cast<const T*>(static_cast<const Component*>(p));
  else return static_cast<const T*>(p);
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  /// A public field set by scene files and copied by instantiate. A watched field (WatchedField) is
  /// read and copied as its value and written through itself, so its owner hears of it.
  template <class F, class Owner>
  TypeBuilder& field(std::string name, F Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>);
    using V = typename FieldValue<F>::type;
    FieldInfo f;
    f.name = std::move(name);
    f.kind = Codec<V>::kind;
    if constexpr (WatchedFieldType<F>) {
      f.read = [member](void* o, const nlohmann::json& j, LoadContext& ctx) {
        V v{};
        Codec<V>::read(j, v, ctx);
        fieldOwner<T>(o)->*member = v;
      };
      f.copy = [member](void* d, const void* s, CopyContext& ctx) {
        V v{};
        Codec<V>::copy((fieldOwner<T>(s)->*member).get(), v, ctx);
        fieldOwner<T>(d)->*member = v;
      };
    } else {
      f.read = [member](void* o, const nlohmann::json& j, LoadContext& ctx) {
        Codec<F>::read(j, fieldOwner<T>(o)->*member, ctx);
      };
      f.copy = [member](void* d, const void* s, CopyContext& ctx) {
        Codec<F>::copy(fieldOwner<T>(s)->*member, fieldOwner<T>(d)->*member, ctx);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// The same, for a number or vector that must lie in `range` (a scene file's value outside it
  /// is refused, naming the range).
  template <class F, class Owner>
  TypeBuilder& field(std::string name, F Owner::*member, FieldRange range) {
    using V = typename FieldValue<F>::type;
    field(std::move(name), member);
    info_.fields.back().read = [member, range](void* o, const nlohmann::json& j, LoadContext& ctx) {
      V v{};
      Codec<V>::read(j, v, ctx);
      checkRange(v, range);
      fieldOwner<T>(o)->*member = v;
    };
    return *this;
  }

  /// A named operation taking no argument.
  template <class Owner>
  TypeBuilder& op(std::string name, void (Owner::*fn)()) {
    info_.ops.push_back({std::move(name), [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }, 0});
    return *this;
  }
  /// A named operation taking one int, float, bool or string.
  template <class Owner, class A>
  TypeBuilder& op(std::string name, void (Owner::*fn)(A)) {
    info_.ops.push_back(
        {std::move(name), [fn](Component& c, const OpArg& a) { (static_cast<T&>(c).*fn)(opArgAs<A>(a)); },
         opArgIndex<A>()});
    return *this;
  }
  /// Inherits the fields and operations of a registered base type.
  template <class B>
  TypeBuilder& base() {
    info_.base = &typeInfoFor<B>();
    return *this;
  }

 private:
  TypeInfo& info_;
};

// A type keeps the base's do-nothing hook when the hook's name, reached through the type, still
// names the base's member. A hook the type (or a base between) declares names that class's member;
// one out of reach (declared private) fails the test too and so counts as declared.
template <class T>
concept KeepsBaseFixedUpdate = requires { requires std::is_same_v<decltype(&T::onFixedUpdate), void (Component::*)()>; };
template <class T>
concept KeepsBaseUpdate = requires { requires std::is_same_v<decltype(&T::onUpdate), void (Component::*)()>; };
template <class T>
concept KeepsBaseLateUpdate = requires { requires std::is_same_v<decltype(&T::onLateUpdate), void (Component::*)()>; };

template <class T>
constexpr unsigned frameHooksOf() {
  return (KeepsBaseFixedUpdate<T> ? 0u : kHookFixedUpdate) | (KeepsBaseUpdate<T> ? 0u : kHookUpdate) |
         (KeepsBaseLateUpdate<T> ? 0u : kHookLateUpdate);
}

template <class T>
bool registerComponent(const char* name, void (*body)(TypeBuilder<T>&)) {
  TypeInfo& info = TypeRegistry::instance().add(name, typeid(T));
  info.frameHooks = frameHooksOf<T>();
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
  }
  TypeBuilder<T> b(info);
  body(b);
  return true;
}

template <class T>
bool registerRecord(const char* name, void (*body)(TypeBuilder<T>&)) {
  TypeInfo& info = TypeRegistry::instance().add(name, typeid(T));
  TypeBuilder<T> b(info);
  body(b);
  return true;
}

template <class E>
bool registerEnum(std::vector<std::pair<std::string, int>> names) {
  EnumNames::instance().add(typeid(E), std::move(names));
  return true;
}

}  // namespace ns

#define NS_REGISTER_COMPONENT(Type)                                                                \
  static void nsRegister_##Type(::ns::TypeBuilder<Type>& t);                                        \
  [[maybe_unused]] static const bool nsRegistered_##Type = ::ns::registerComponent<Type>(#Type, &nsRegister_##Type); \
  static void nsRegister_##Type([[maybe_unused]] ::ns::TypeBuilder<Type>& t)

#define NS_REGISTER_RECORD(Type)                                                                   \
  static void nsRegister_##Type(::ns::TypeBuilder<Type>& t);                                        \
  [[maybe_unused]] static const bool nsRegistered_##Type = ::ns::registerRecord<Type>(#Type, &nsRegister_##Type); \
  static void nsRegister_##Type([[maybe_unused]] ::ns::TypeBuilder<Type>& t)

#define NS_REGISTER_ENUM(Type, ...) \
  [[maybe_unused]] static const bool nsRegisteredEnum_##Type = ::ns::registerEnum<Type>(__VA_ARGS__)
