/*
 * Turns parsed JSON into colours, enum numbers and records, and copies records field by field. Bad
 * input leaves as a SceneError. readRecord hands each key's value to that field's own reader and
 * extends the error message with the key on the way out.
 */
#include "platform/core/FieldCodec.h"

namespace ns {

Color parseColor(const nlohmann::json& j) {
  const char* what = "a colour: [r, g, b], [r, g, b, a] in 0..1, or \"#RRGGBB\"";
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') badValue(what, j);
    auto hex = [&](std::size_t at) {
      const std::string part = s.substr(at, 2);
      // Checked before std::stoi, which would take a sign or stop quietly at the first wrong
      // character, so "1g" would read as 1.
      if (part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) badValue(what, j);
      return static_cast<float>(std::stoi(part, nullptr, 16)) / 255.0f;
    };
    // "#FF8000" gives 1, 128/255 (about 0.502), 0 and alpha 1.
    return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) badValue(what, j);
  float c[4] = {1, 1, 1, 1};
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) badValue(what, j);
    c[i] = readFloat(j[i], "a colour channel");
  }
  return {c[0], c[1], c[2], c[3]};
}

int parseEnum(const nlohmann::json& j, std::type_index type) {
  const auto* names = EnumNames::instance().names(type);
  if (j.is_number_integer()) {
    const int v = readInteger<int>(j, "an enum number");
    // A type with registered names accepts just their numbers; without names any number that fits
    // an int passes.
    if (names) {
      for (auto& [n, value] : *names)
        if (value == v) return v;
      badValue("one of the enum's values", j);
    }
    return v;
  }
  if (j.is_string() && names) {
    const std::string s = j.get<std::string>();
    for (auto& [n, value] : *names)
      if (n == s) return value;
    std::string list;
    for (auto& [n, value] : *names) list += (list.empty() ? "" : ", ") + n;
    badValue("one of " + list, j);
  }
  badValue("an enum name or number", j);
}

void readRecord(const TypeInfo& type, void* obj, const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_object()) badValue("an object with the fields of " + type.name, j);
  for (auto& [key, value] : j.items()) {
    const FieldInfo* f = type.field(key);
    if (!f) throw SceneError(type.name + " has no field '" + key + "'");
    try {
      f->read(obj, value, ctx);
    } catch (const SceneError& e) {
      // Nested failures build a path from the inside out: a bad y inside pos reads ".pos: .y:
      // expected ...".
      throw SceneError("." + key + ": " + e.what());
    }
  }
}

void copyRecord(const TypeInfo& type, void* dst, const void* src, CopyContext& ctx) {
  // Walks up the base chain so that inherited fields are copied too.
  for (const TypeInfo* t = &type; t; t = t->base)
    for (auto& f : t->fields) f.copy(dst, src, ctx);
}

}  // namespace ns
