/*
 * Reads the settings from a JSON file and writes them back, driven by one table that pairs each
 * JSON key with a reader, a writer and the wording of what it expects. Loading starts from a
 * default Settings and lets each reader overwrite its own field, so a missing or refused value
 * keeps its default. For a missing or blank file the defaults are written out, while one that
 * cannot be read or parsed is left alone. Saving walks the same table, so both directions stay in
 * step.
 */
#include "platform/store/Settings.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/Files.h"
#include "platform/core/JsonDocument.h"
#include "platform/input/Input.h"

namespace ns {
namespace {

using nlohmann::json;

constexpr const char* kFileName = "settings.json";
constexpr std::size_t kMaxBytes = 1024 * 1024;

// Both limits are included, and whole numbers such as 1 count as well.
std::optional<float> number(const json& v, float lo, float hi) {
  if (!v.is_number()) return std::nullopt;
  // Checked as a double: a value beyond a float's range must not be narrowed first.
  const double d = v.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi) return std::nullopt;
  return static_cast<float>(d);
}

// Only numbers written as integers pass, so 60.0 is refused, not rounded. An unsigned value too
// large for long long turns negative, which the ranges used here, all starting at 0 or above,
// refuse as well.
std::optional<int> integer(const json& v, int lo, int hi) {
  if (!v.is_number_integer()) return std::nullopt;
  const auto i = v.get<long long>();
  if (i < lo || i > hi) return std::nullopt;
  return static_cast<int>(i);
}

std::optional<Color> hexColor(const json& v) {
  if (!v.is_string()) return std::nullopt;
  const std::string s = v.get<std::string>();
  if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    return std::nullopt;
  // The digits were checked above, so stoi cannot throw here. For #FF8000 the bytes are 255, 128
  // and 0, giving 1.0, about 0.502 and 0.0.
  auto channel = [&](std::size_t at) { return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
  return Color{channel(1), channel(3), channel(5), 1.0f};
}

// Every entry must name a known action and a key; otherwise the defaults stand for all of them.
bool readBindings(const json& v, std::map<std::string, Key>& out) {
  if (!v.is_object()) return false;
  std::map<std::string, Key> bindings;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const auto& actions = Input::keyActions();
    const bool known = std::any_of(actions.begin(), actions.end(), [&](const auto& a) { return a.first == it.key(); });
    const auto key = it->is_string() ? keyFromName(it->get<std::string>()) : std::nullopt;
    if (!known || !key || *key == Key::None) return false;
    bindings[it.key()] = *key;
  }
  // Assigned only once every entry has passed, so a refused object leaves the old bindings whole.
  // The new map replaces them entirely: actions the object omits have no entry afterwards.
  out = std::move(bindings);
  return true;
}

// One settings key: reads its value into the settings (false when the value is unusable) and writes it.
struct SettingKey {
  const char* name;
  const char* expected;
  // Must leave the settings untouched when it returns false, because loadSettings then reports
  // that the default is used.
  std::function<bool(const json&, Settings&)> read;
  std::function<json(const Settings&)> write;
};

SettingKey floatKey(const char* name, float Settings::*field, float lo, float hi, const char* expected) {
  // The lambdas outlive this call, so they copy the member pointer and the limits. The name and
  // expected texts are kept as bare pointers and must live as long as the table, as string
  // literals do.
  return {name, expected,
          [=](const json& v, Settings& s) {
            auto f = number(v, lo, hi);
            if (f) s.*field = *f;
            return f.has_value();
          },
          [=](const Settings& s) { return json(s.*field); }};
}

SettingKey boolKey(const char* name, bool Settings::*field) {
  return {name, "true or false",
          [=](const json& v, Settings& s) {
            if (!v.is_boolean()) return false;
            s.*field = v.get<bool>();
            return true;
          },
          [=](const Settings& s) { return json(s.*field); }};
}

// An absolute http:// or https:// address (the only ones the game downloads from).
bool isWebAddress(const std::string& url) {
  std::string lower = url.substr(0, 8);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return (lower.rfind("http://", 0) == 0 && url.size() > 7) || (lower.rfind("https://", 0) == 0 && url.size() > 8);
}

const std::vector<SettingKey>& keys() {
  static const std::vector<SettingKey> all = {
      floatKey("lookSensitivity", &Settings::lookSensitivity, 0.05f, 20, "a number from 0.05 to 20"),
      floatKey("scopeSensitivity", &Settings::scopeSensitivity, 0.05f, 20, "a number from 0.05 to 20"),
      boolKey("invertLook", &Settings::invertLook),
      floatKey("masterVolume", &Settings::masterVolume, 0, 1, "a number from 0 to 1"),
      floatKey("effectsVolume", &Settings::effectsVolume, 0, 1, "a number from 0 to 1"),
      floatKey("voiceVolume", &Settings::voiceVolume, 0, 1, "a number from 0 to 1"),
      boolKey("fullscreen", &Settings::fullscreen),
      {"resolution", "[width, height] in pixels, each from 320 to 7680",
       [](const json& v, Settings& s) {
         if (!v.is_array() || v.size() != 2) return false;
         auto w = integer(v[0], 320, 7680), h = integer(v[1], 240, 7680);
         // Both sides are checked before either is stored, so one bad number cannot leave a
         // half-changed size.
         if (!w || !h) return false;
         s.width = *w;
         s.height = *h;
         return true;
       },
       [](const Settings& s) {
         return json::array({s.width, s.height});
       }},
      boolKey("vsync", &Settings::vsync),
      {"frameCap", "0 (none) or frames per second from 15 to 1000",
       [](const json& v, Settings& s) {
         auto cap = integer(v, 0, 1000);
         // Zero means no cap, so the gap from 1 to 14 is refused separately: 0 and 15 pass, 10
         // does not.
         if (!cap || (*cap > 0 && *cap < 15)) return false;
         s.frameCap = *cap;
         return true;
       },
       [](const Settings& s) { return json(s.frameCap); }},
      {"crosshairColor", "a colour \"#RRGGBB\"",
       [](const json& v, Settings& s) {
         auto c = hexColor(v);
         if (c) s.crosshairColor = *c;
         return c.has_value();
       },
       [](const Settings& s) { return json(colorToHex(s.crosshairColor)); }},
      {"configUrl", "\"\" or an http:// or https:// address",
       [](const json& v, Settings& s) {
         if (!v.is_string()) return false;
         const std::string url = v.get<std::string>();
         if (!url.empty() && !isWebAddress(url)) return false;
         s.configUrl = url;
         return true;
       },
       [](const Settings& s) { return json(s.configUrl); }},
      {"keyBindings", "an object of keyboard actions (Fire, Scope, Jump, Forward, Back, Left, Right) to key names",
       [](const json& v, Settings& s) { return readBindings(v, s.keyBindings); },
       [](const Settings& s) {
         // Starts as an object so that empty bindings are saved as an empty object and not as
         // null, which readBindings would refuse.
         json out = json::object();
         for (const auto& [action, key] : s.keyBindings) out[action] = std::string(keyName(key));
         return out;
       }},
  };
  return all;
}

void report(std::vector<std::string>* problems, const std::string& message) {
  // Passed as an argument, not as the format, since the message can quote braces from the file.
  spdlog::error("{}", message);
  if (problems) problems->push_back(message);
}

}  // namespace

std::filesystem::path settingsFile(const std::filesystem::path& profileDir) { return profileDir / kFileName; }

std::string colorToHex(const Color& c) {
  // Clamped and rounded, so a channel read by hexColor comes back as the same byte: 128/255 gives
  // 128 again, written as 80. Alpha is dropped.
  auto byte = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
  return fmt::format("#{:02X}{:02X}{:02X}", byte(c.r), byte(c.g), byte(c.b));
}

Settings loadSettings(const std::filesystem::path& file, std::vector<std::string>* problems) {
  Settings settings;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    if (saveSettings(file, settings)) spdlog::info("wrote the default settings to {}", file.string());
    return settings;
  }
  std::string why;
  const auto text = readRegularFile(file, kMaxBytes, why);
  if (text && text->find_first_not_of(" \t\r\n") == std::string::npos) {
    // What an interrupted write of an older version left: nothing of the player's to keep.
    if (saveSettings(file, settings)) spdlog::info("settings file {} was empty; wrote the defaults", file.string());
    return settings;
  }
  std::optional<json> parsed;
  // If the read failed, parsed stays empty and why keeps the reason the read gave, for the report
  // below.
  if (text) parsed = parseJson(*text, kSettingsJsonDepth, why);
  if (parsed && !parsed->is_object()) why = "not a JSON object of settings";
  if (!parsed || !parsed->is_object()) {
    report(problems,
           fmt::format("settings file {}: {}; using the defaults (the file is left as it is)", file.string(), why));
    return settings;
  }
  const json& doc = *parsed;
  for (const SettingKey& key : keys()) {
    auto it = doc.find(key.name);
    if (it == doc.end()) continue;
    // A refused value costs only its own key; the remaining keys are still applied.
    if (!key.read(*it, settings))
      report(problems, fmt::format("settings file {}: key \"{}\" is {}, expected {}; using the default", file.string(),
                                   key.name, it->dump(), key.expected));
  }
  // Unknown keys are only reported here, but the next saveSettings drops them, as it writes
  // nothing outside the table.
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const bool known =
        std::any_of(keys().begin(), keys().end(), [&](const SettingKey& k) { return it.key() == k.name; });
    if (!known)
      report(problems, fmt::format("settings file {}: unknown key \"{}\" is ignored", file.string(), it.key()));
  }
  return settings;
}

// A failed write is logged here, so loadSettings ignores it and goes on with the defaults in
// memory.
bool saveSettings(const std::filesystem::path& file, const Settings& settings) {
  json doc = json::object();
  for (const SettingKey& key : keys()) doc[key.name] = key.write(settings);
  std::string why;
  if (!writeFileAtomic(file, doc.dump(2) + "\n", why)) {
    spdlog::error("the settings file {} {}", file.string(), why);
    return false;
  }
  return true;
}

}  // namespace ns
