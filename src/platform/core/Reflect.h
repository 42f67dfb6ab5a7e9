#pragma once
// The type registry: each component type's name, factory, public fields and named operations.
// One registry serves scene loading, copying, timed calls by name, "run operation X" and buttons.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace ns {

class Component;
class LoadContext;
class CopyContext;

/// The optional argument of a named operation.
using OpArg = std::variant<std::monostate, int, float, bool, std::string>;

/// How a field's value is written in a scene file (for messages and docs).
enum class FieldKind { Number, Bool, String, Vector, Color, Enum, List, ObjectRef, ComponentRef, Asset, Record };

/// A public field of a component or record type, type-erased over a member pointer.
struct FieldInfo {
  std::string name;
  FieldKind kind;
  /// Reads the scene-file value into the field of `owner` (a component or record); throws SceneError.
  std::function<void(void* owner, const nlohmann::json&, LoadContext&)> read;
  /// Copies the field from `src` to `dst`, remapping references inside the copied subtree.
  std::function<void(void* dst, const void* src, CopyContext&)> copy;
};

/// A named operation: no argument or one int, float, bool or string.
struct OpInfo {
  std::string name;
  std::function<void(Component&, const OpArg&)> call;
  int argIndex = 0;  ///< the OpArg alternative it takes (0: none)
};

/// Frame hooks a component type overrides; the world's per-frame passes visit only those types.
enum FrameHook : unsigned { kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4, kAllFrameHooks = 7 };

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;  ///< null for records
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  const TypeInfo* base = nullptr;  ///< registered base type whose fields and ops are inherited
  unsigned frameHooks = kAllFrameHooks;  ///< FrameHook bits; all for types not registered

  const FieldInfo* field(std::string_view n) const;
  const OpInfo* op(std::string_view n) const;
};

/// Process-wide, filled by static registrars before main and read-only afterwards.
class TypeRegistry {
 public:
  static TypeRegistry& instance();
  TypeInfo& add(std::string name, std::type_index type);
  const TypeInfo* byName(std::string_view name) const;
  const TypeInfo* byType(std::type_index type) const;
  /// Info for an unregistered component type: a name and nothing else.
  const TypeInfo& fallback(std::type_index type);
  std::vector<const TypeInfo*> all() const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::type_index, TypeInfo*> byType_;
};

template <class T>
const TypeInfo& typeInfoFor() {
  auto& reg = TypeRegistry::instance();
  if (const TypeInfo* t = reg.byType(typeid(T))) return *t;
  return reg.fallback(typeid(T));
}

/// Names of an enum's values as scene files write them.
class EnumNames {
 public:
  static EnumNames& instance();
  void add(std::type_index type, std::vector<std::pair<std::string, int>> names);
  /// nullptr when the enum has no registered names.
  const std::vector<std::pair<std::string, int>>* names(std::type_index type) const;

 private:
  std::map<std::type_index, std::vector<std::pair<std::string, int>>> names_;
};

}  // namespace ns
