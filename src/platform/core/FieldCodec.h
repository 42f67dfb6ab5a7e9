#pragma once
// How each field type is read from a scene file and copied by instantiate. Included by the
// registration code of component files (through Register.h), never by public service headers.
#include <nlohmann/json.hpp>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/core/Ref.h"

namespace ns {

/// A scene file problem; the message names what was wrong, the loader adds file and object.
class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// What a field reader needs from the scene being built.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  /// Registers a reference to resolve once every object of the file exists. `ref` is "#id",
  /// a slash path from the file's roots, or "@Resource".
  virtual void deferObjectRef(std::string ref, std::function<void(GameObject*)> set) = 0;
  virtual Assets& assets() = 0;
  /// Text for messages: "field 'x'" within the current component.
  std::string field;
};

/// Maps originals to copies while instantiating.
class CopyContext {
 public:
  std::unordered_map<const void*, void*> map;
  template <class T>
  T* remap(T* p) const {
    if (!p) return nullptr;
    auto it = map.find(static_cast<const void*>(p));
    return it == map.end() ? p : static_cast<T*>(it->second);
  }
};

template <class T, class = void>
struct Codec;  // specialised below for every field type

[[noreturn]] inline void badValue(const std::string& expected, const nlohmann::json& j) {
  std::string got = j.dump();
  if (got.size() > 60) got = got.substr(0, 57) + "...";
  throw SceneError("expected " + expected + ", got " + got);
}

template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr FieldKind kind = FieldKind::Number;
  static void read(const nlohmann::json& j, T& v, LoadContext&) {
    if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) badValue("an integer", j);
    } else {
      if (!j.is_number()) badValue("a number", j);
    }
    v = j.get<T>();
  }
  static void copy(const T& s, T& d, CopyContext&) { d = s; }
};

template <>
struct Codec<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static void read(const nlohmann::json& j, bool& v, LoadContext&) {
    if (!j.is_boolean()) badValue("true or false", j);
    v = j.get<bool>();
  }
  static void copy(const bool& s, bool& d, CopyContext&) { d = s; }
};

template <>
struct Codec<std::string> {
  static constexpr FieldKind kind = FieldKind::String;
  static void read(const nlohmann::json& j, std::string& v, LoadContext&) {
    if (!j.is_string()) badValue("a string", j);
    v = j.get<std::string>();
  }
  static void copy(const std::string& s, std::string& d, CopyContext&) { d = s; }
};

template <int N>
inline void readFloats(const nlohmann::json& j, float* out, const char* what) {
  if (!j.is_array() || j.size() != static_cast<std::size_t>(N)) badValue(what, j);
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) badValue(what, j);
    out[i] = j[i].get<float>();
  }
}

template <glm::length_t N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
  using V = glm::vec<N, float, glm::defaultp>;
  static constexpr FieldKind kind = FieldKind::Vector;
  static void read(const nlohmann::json& j, V& v, LoadContext&) {
    static const std::string what = "an array of " + std::to_string(N) + " numbers";
    readFloats<N>(j, &v[0], what.c_str());
  }
  static void copy(const V& s, V& d, CopyContext&) { d = s; }
};

/// Reads [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
Color parseColor(const nlohmann::json& j);

template <>
struct Codec<Color> {
  static constexpr FieldKind kind = FieldKind::Color;
  static void read(const nlohmann::json& j, Color& v, LoadContext&) { v = parseColor(j); }
  static void copy(const Color& s, Color& d, CopyContext&) { d = s; }
};

/// Reads an enum by its registered name or by number.
int parseEnum(const nlohmann::json& j, std::type_index type);

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static constexpr FieldKind kind = FieldKind::Enum;
  static void read(const nlohmann::json& j, T& v, LoadContext&) { v = static_cast<T>(parseEnum(j, typeid(T))); }
  static void copy(const T& s, T& d, CopyContext&) { d = s; }
};

template <class T>
struct Codec<std::vector<T>> {
  static constexpr FieldKind kind = FieldKind::List;
  static void read(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array()) badValue("an array", j);
    v.clear();
    v.resize(j.size());  // sized first: deferred references point at stable elements
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<T>::read(j[i], v[i], ctx);
      } catch (const SceneError& e) {
        throw SceneError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static void copy(const std::vector<T>& s, std::vector<T>& d, CopyContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) Codec<T>::copy(s[i], d[i], ctx);
  }
};

template <class T>
struct Codec<Ref<T>> {
  static constexpr FieldKind kind = std::is_same_v<T, GameObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
  static void read(const nlohmann::json& j, Ref<T>& v, LoadContext& ctx) {
    v.reset();
    if (j.is_null()) return;
    if (!j.is_string()) badValue("a reference (\"#id\", a path or \"@Resource\") or null", j);
    std::string ref = j.get<std::string>();
    Ref<T>* slot = &v;
    ctx.deferObjectRef(ref, [slot, ref](GameObject* obj) {
      if constexpr (std::is_same_v<T, GameObject>) {
        slot->reset(obj);
      } else {
        T* c = obj->getComponent<T>();
        if (!c) throw SceneError("reference " + ref + ": object '" + obj->name() + "' has no " + typeInfoFor<T>().name);
        slot->reset(c);
      }
    });
  }
  static void copy(const Ref<T>& s, Ref<T>& d, CopyContext& ctx) { d.reset(ctx.remap(s.get())); }
};

template <class T>
struct Codec<Asset<T>> {
  static constexpr FieldKind kind = FieldKind::Asset;
  static void read(const nlohmann::json& j, Asset<T>& v, LoadContext& ctx) {
    v = {};
    if (j.is_null()) return;
    if (!j.is_string()) badValue("an asset path", j);
    v.path = j.get<std::string>();
    try {
      v.ptr = ctx.assets().template load<T>(v.path);
    } catch (const std::exception& e) {
      throw SceneError(e.what());
    }
  }
  static void copy(const Asset<T>& s, Asset<T>& d, CopyContext&) { d = s; }
};

/// Plain records (struct types registered with registerRecord) are read field by field.
void readRecord(const TypeInfo& type, void* obj, const nlohmann::json& j, LoadContext& ctx);
void copyRecord(const TypeInfo& type, void* dst, const void* src, CopyContext& ctx);

template <class T>
struct Codec<T, std::enable_if_t<std::is_class_v<T> && std::is_default_constructible_v<T> && requires { T::kIsRecord; }>> {
  static constexpr FieldKind kind = FieldKind::Record;
  static void read(const nlohmann::json& j, T& v, LoadContext& ctx) { readRecord(typeInfoFor<T>(), &v, j, ctx); }
  static void copy(const T& s, T& d, CopyContext& ctx) { copyRecord(typeInfoFor<T>(), &d, &s, ctx); }
};

}  // namespace ns
