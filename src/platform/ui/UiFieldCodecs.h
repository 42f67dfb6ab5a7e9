#pragma once
// Scene-file readers for the UI's own field types. For registration code only (.cpp files).
#include "platform/core/FieldCodec.h"
#include "platform/ui/Fraction.h"

namespace ns {

template <>
struct Codec<Fraction> {
  static constexpr FieldKind kind = FieldKind::Number;
  static void read(const nlohmann::json& j, Fraction& v, LoadContext&) {
    if (!j.is_number()) badValue("a number (kept within 0..1)", j);
    v = j.get<float>();
  }
  static void copy(const Fraction& s, Fraction& d, CopyContext&) { d = s; }
};

/// An operation argument: an integer, a number, true/false or a string; null or absent for none.
template <>
struct Codec<OpArg> {
  static constexpr FieldKind kind = FieldKind::Number;
  static void read(const nlohmann::json& j, OpArg& v, LoadContext&) {
    if (j.is_null())
      v = std::monostate{};
    else if (j.is_boolean())
      v = j.get<bool>();
    else if (j.is_number_integer())
      v = j.get<int>();
    else if (j.is_number())
      v = j.get<float>();
    else if (j.is_string())
      v = j.get<std::string>();
    else
      badValue("an integer, a number, true/false or a string", j);
  }
  static void copy(const OpArg& s, OpArg& d, CopyContext&) { d = s; }
};

}  // namespace ns
