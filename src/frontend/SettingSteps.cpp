/*
 * Maps a setting's name to its field in ns::Settings, then steps or prints it by kind. The small
 * lookups return a pointer to the field or null, so stepSetting and settingText can try one kind
 * after another and treat a name that none claims as unknown. Numbers are clamped at their ends,
 * while list settings wrap round.
 */
#include "frontend/SettingSteps.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/input/Input.h"

namespace {

constexpr float kSensitivityStep = 0.1f;
constexpr float kSensitivityMin = 0.1f;  // the file allows 0.05; the page's steps start at 0.1
constexpr float kSensitivityMax = 5;
constexpr float kVolumeStep = 0.1f;
constexpr std::array<std::pair<int, int>, 5> kResolutions = {
    {{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}, {3840, 2160}}};
// 0 means no cap and is shown as "NONE".
constexpr std::array<int, 6> kFrameCaps = {0, 30, 60, 120, 144, 240};
constexpr std::array<const char*, 5> kCrosshairColours = {"#C8FF00", "#FFFFFF", "#FF3B30", "#00E5FF", "#FFC400"};

// Rounded to the step, so repeated steps land on 0.1, 0.2... and not on 0.30000001.
float stepped(float v, float step, int direction, float lo, float hi) {
  // From 1.23 one step up gives 1.33 / 0.1 = 13.3, rounded to 13, so 1.3: a value off the grid is
  // pulled onto it. Down from 0.1 gives 0, which the clamp lifts back to a minimum of 0.1.
  const float next = std::round((v + step * static_cast<float>(direction)) / step) * step;
  return std::clamp(next, lo, hi);
}

// The next entry of a list after the one that matches (the first when none does), going round.
template <class List, class Match>
std::size_t nextIndex(const List& list, Match matches, int direction) {
  const auto n = list.size();
  std::size_t at = 0;
  bool found = false;
  for (std::size_t i = 0; i < n && !found; ++i)
    if (matches(list[i])) {
      at = i;
      found = true;
    }
  // A value missing from the list goes to the first entry in either direction, so a 1366 x 768
  // window steps to 1280 x 720.
  if (!found) return 0;
  // Adding n - 1 steps back without taking the unsigned index below zero: from entry 0 of 6, (0 +
  // 5) % 6 = 5, the last. The list must not be empty.
  return direction > 0 ? (at + 1) % n : (at + n - 1) % n;
}

ns::Color hexToColor(const char* hex) {
  // Two hex digits become 0 to 1: "C8" is 200, and 200 / 255 is about 0.78. std::stoi throws on
  // text that is not hex, so pass well-formed "#RRGGBB" only.
  auto channel = [&](int at) { return static_cast<float>(std::stoi(std::string(hex + at, 2), nullptr, 16)) / 255.0f; };
  return {channel(1), channel(3), channel(5), 1.0f};
}

// The pointer leads into `s` and is valid only while `s` lives.
float* volume(ns::Settings& s, std::string_view setting) {
  if (setting == "masterVolume") return &s.masterVolume;
  if (setting == "effectsVolume") return &s.effectsVolume;
  if (setting == "voiceVolume") return &s.voiceVolume;
  return nullptr;
}

float* sensitivity(ns::Settings& s, std::string_view setting) {
  if (setting == "lookSensitivity") return &s.lookSensitivity;
  if (setting == "scopeSensitivity") return &s.scopeSensitivity;
  return nullptr;
}

bool* toggle(ns::Settings& s, std::string_view setting) {
  if (setting == "invertLook") return &s.invertLook;
  if (setting == "fullscreen") return &s.fullscreen;
  if (setting == "vsync") return &s.vsync;
  return nullptr;
}

}  // namespace

// Switches flip whatever the direction, so both of a row's buttons do the same.
bool stepSetting(ns::Settings& s, std::string_view setting, int direction) {
  if (float* v = sensitivity(s, setting)) {
    *v = stepped(*v, kSensitivityStep, direction, kSensitivityMin, kSensitivityMax);
  } else if (float* vol = volume(s, setting)) {
    *vol = stepped(*vol, kVolumeStep, direction, 0, 1);
  } else if (bool* b = toggle(s, setting)) {
    *b = !*b;
  } else if (setting == "resolution") {
    const auto i = nextIndex(
        kResolutions, [&](const auto& r) { return r.first == s.width && r.second == s.height; }, direction);
    s.width = kResolutions[i].first;
    s.height = kResolutions[i].second;
  } else if (setting == "frameCap") {
    s.frameCap = kFrameCaps[nextIndex(
        kFrameCaps, [&](int cap) { return cap == s.frameCap; }, direction)];
  } else if (setting == "crosshairColor") {
    // Colours are compared as text, so the table must be spelled exactly as ns::colorToHex writes
    // them; an entry that differs would never match.
    const std::string now = ns::colorToHex(s.crosshairColor);
    s.crosshairColor = hexToColor(kCrosshairColours[nextIndex(
        kCrosshairColours, [&](const char* c) { return now == c; }, direction)]);
  } else {
    return false;
  }
  return true;
}

ns::Key boundKey(const ns::Settings& settings, std::string_view action) {
  for (const auto& [name, defaultKey] : ns::Input::keyActions()) {
    if (name != action) continue;
    // keyBindings holds only the moved keys, so a missing entry means the default.
    const auto it = settings.keyBindings.find(name);
    return it == settings.keyBindings.end() ? defaultKey : it->second;
  }
  return ns::Key::None;
}

std::string settingText(const ns::Settings& settings, std::string_view setting) {
  ns::Settings s = settings;  // the lookups hand out pointers into a copy
  if (const float* v = sensitivity(s, setting)) return fmt::format("{:.1f}", *v);
  // Rounded, because a cast alone would show 0.699 as 69 %.
  if (const float* vol = volume(s, setting)) return fmt::format("{} %", static_cast<int>(std::lround(*vol * 100)));
  if (const bool* b = toggle(s, setting)) return *b ? "ON" : "OFF";
  if (setting == "resolution") return fmt::format("{} x {}", s.width, s.height);
  if (setting == "frameCap") return s.frameCap == 0 ? "NONE" : std::to_string(s.frameCap);
  if (setting == "crosshairColor") return ns::colorToHex(s.crosshairColor);
  return "?";
}
