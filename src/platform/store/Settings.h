#pragma once
// The player's settings: settings.json in the profile folder, read at start. A missing file is
// written with the defaults; a file that cannot be read, or a key with a bad value, is logged
// (naming the file and the key) and the defaults stand in, without touching the player's file.
// Writes go to a temporary file that is then renamed over the old one, so a crash mid-write never
// leaves a half-written file.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/KeyCode.h"

namespace ns {

struct Settings {
  float lookSensitivity = 1;   ///< look-drag pixels per pixel of mouse motion; 1 is the game's own drag rate
  float scopeSensitivity = 1;  ///< the same while the scope is up (the view already slows with the zoom)
  bool invertLook = false;     ///< mouse up looks down
  float masterVolume = 1;      ///< 0..1, the listener volume
  float effectsVolume = 1;     ///< 0..1, every sound but the spoken praise
  float voiceVolume = 1;       ///< 0..1, the spoken praise lines
  bool fullscreen = false;
  int width = 1280;  ///< window size in pixels
  int height = 720;
  bool vsync = true;
  int frameCap = 0;  ///< frames per second at most, 0 for none
  /// Crosshair tint: a bright yellow-green that stays distinct with every common colour-vision deficiency.
  Color crosshairColor{200.0f / 255.0f, 1.0f, 0.0f, 1.0f};
  /// Keyboard actions the player moved to other keys, by action name; an action not listed keeps
  /// its default key (see Input::setKeyBinding).
  std::map<std::string, Key> keyBindings;
  /// Address of the remote configuration document ("" keeps the build's own address).
  std::string configUrl;

  bool operator==(const Settings&) const = default;
};

/// settings.json in `profileDir`.
std::filesystem::path settingsFile(const std::filesystem::path& profileDir);

/// Reads `file` (see the top of this header). Every problem is logged and, when `problems` is given,
/// appended to it as well.
Settings loadSettings(const std::filesystem::path& file, std::vector<std::string>* problems = nullptr);

/// Writes `settings` to `file` as JSON (creating its folder), through a temporary file renamed over
/// it; false (logged) on failure, with the old file left as it was.
bool saveSettings(const std::filesystem::path& file, const Settings& settings);

/// "#RRGGBB" of a colour.
std::string colorToHex(const Color& c);

}  // namespace ns
