#pragma once
// How each field type is read from a scene file and copied by instantiate. Included by the
// registration code of component files (through Register.h), never by public service headers.
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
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

/// A number of the file as a float: refused when beyond a float's range (never narrowed to infinity).
inline float readFloat(const nlohmann::json& j, const std::string& what) {
  if (!j.is_number()) badValue(what, j);
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
    badValue(what + " within the range of a float", j);
  return static_cast<float>(d);
}

/// An integer of the file as T: refused when T cannot hold it (never wrapped).
template <class T>
T readInteger(const nlohmann::json& j, const std::string& what) {
  if (!j.is_number_integer()) badValue(what, j);
  const bool fits = j.is_number_unsigned() ? std::in_range<T>(j.get<std::uint64_t>())
                                           : std::in_range<T>(j.get<std::int64_t>());
  if (!fits) badValue(what + " from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                          std::to_string(std::numeric_limits<T>::max()),
                      j);
  return static_cast<T>(j.is_number_unsigned() ? j.get<std::uint64_t>() : j.get<std::int64_t>());
}

/// The range a number field, or each component of a vector field, must lie in.
struct FieldRange {
  double min;
  double max;
};

template <class V>
void checkRange(const V& v, const FieldRange& r) {
  if constexpr (std::is_arithmetic_v<V>) {
    if (!(v >= r.min && v <= r.max)) {
      auto text = [](double d) {
        std::ostringstream s;
        s << d;
        return s.str();
      };
      throw SceneError("expected a number from " + text(r.min) + " to " + text(r.max) + ", got " +
                       text(static_cast<double>(v)));
    }
  } else {
    for (glm::length_t i = 0; i < V::length(); ++i) checkRange(v[i], r);
  }
}

template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static constexpr FieldKind kind = FieldKind::Number;
  static void read(const nlohmann::json& j, T& v, LoadContext&) {
    if constexpr (std::is_integral_v<T>) {
      v = readInteger<T>(j, "an integer");
    } else {
      v = static_cast<T>(readFloat(j, "a number"));
    }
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
    out[i] = readFloat(j[i], "a number");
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
