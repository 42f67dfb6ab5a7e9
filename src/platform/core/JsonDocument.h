#pragma once
// JSON documents from outside (scenes, settings, scripts): parsed with a limit on nesting, so a
// hostile or broken file gives a message instead of exhausting the stack later.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace ns {

/// Nesting limits: settings and scripts need little, scenes nest objects inside children.
constexpr int kSettingsJsonDepth = 64;
constexpr int kScriptJsonDepth = 64;
constexpr int kSceneJsonDepth = 256;
/// Size limits of the files they come in.
constexpr std::size_t kMaxSceneBytes = 64u * 1024 * 1024;

/// Parses `text`; nullopt with `error` saying what was wrong: not valid JSON (with the byte), or
/// nested deeper than `maxDepth` arrays and objects (with the path where it happened,
/// "objects[0].children[0]...").
std::optional<nlohmann::json> parseJson(std::string_view text, int maxDepth, std::string& error);

}  // namespace ns
