#pragma once
// Small readers for the animation asset files: each names the element that is wrong when it throws.
#include <filesystem>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ns::animjson {

[[noreturn]] inline void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where.empty() ? what : where + ": " + what);
}

inline std::string at(const std::string& where, std::string_view key) {
  return where.empty() ? std::string(key) : where + "." + std::string(key);
}
inline std::string at(const std::string& where, std::size_t index) { return where + "[" + std::to_string(index) + "]"; }

/// Rejects keys outside `allowed`, so a misspelt key is reported instead of silently ignored.
inline void onlyKeys(const nlohmann::json& j, const std::string& where,
                     std::initializer_list<std::string_view> allowed) {
  if (!j.is_object()) fail(where, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (std::string_view k : allowed) known = known || it.key() == k;
    if (!known) fail(where, "unknown key '" + it.key() + "'");
  }
}

inline const nlohmann::json& required(const nlohmann::json& j, const std::string& where, std::string_view key) {
  auto it = j.find(key);
  if (it == j.end()) fail(where, "missing \"" + std::string(key) + "\"");
  return *it;
}

inline std::string text(const nlohmann::json& j, const std::string& where) {
  if (!j.is_string()) fail(where, "expected a text");
  return j.get<std::string>();
}
inline float number(const nlohmann::json& j, const std::string& where) {
  if (!j.is_number()) fail(where, "expected a number");
  return j.get<float>();
}
inline bool flag(const nlohmann::json& j, const std::string& where) {
  if (!j.is_boolean()) fail(where, "expected true or false");
  return j.get<bool>();
}
inline const nlohmann::json& list(const nlohmann::json& j, const std::string& where) {
  if (!j.is_array()) fail(where, "expected a list");
  return j;
}

/// Parses a whole JSON file; throws naming the file when it cannot be read or parsed.
nlohmann::json readFile(const std::filesystem::path& file);

}  // namespace ns::animjson
