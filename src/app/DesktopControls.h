#pragma once
// Desktop controls on top of the game's touch inputs, decided from the game's state every frame:
// the captured-mouse look while a mission is being played (free cursor on the briefing, the result
// and the pause page), the left button and right trigger holding fire while captured, the right
// button and left trigger toggling the scope, the look sensitivities, and the settings that touch
// the scene (crosshair tint, volumes). Add it after the engine services, so its input phase sees
// this frame's input.
#include <cstdint>
#include <vector>

#include "Settings.h"
#include "platform/core/Ref.h"
#include "platform/core/System.h"

namespace ns {
class AudioSource;
class SdlInput;
}  // namespace ns

class DesktopControls : public ns::System {
 public:
  /// `sdl` is the window's input back end, or nullptr (headless: only the scene settings apply).
  DesktopControls(ns::SdlInput* sdl, const Settings& settings) : sdl_(sdl), settings_(settings) {}

  void beginFrame(ns::World& world, float unscaledDt) override;
  void sceneUnloading(ns::World& world) override;

  /// A mission is being played: started, no result or pause page up, the window focused.
  static bool playing(const ns::World& world);
  bool captured() const { return captured_; }

 private:
  void capture(ns::World& world);
  void toggleFullscreen(ns::World& world);
  void showTouchControls();
  void fireAndZoom(ns::World& world);
  void followSettings(ns::World& world);
  void applySceneSettings(ns::World& world);

  ns::SdlInput* sdl_;
  Settings settings_;
  bool captured_ = false;
  bool firing_ = false;             // we hold the HUD's fire flag
  bool released_ = false;           // Escape freed the cursor in a scene without a pause page
  bool swallowClick_ = false;       // the left button is down from the click that took the cursor back
  bool tinted_ = false;             // the crosshair of this scene's HUD has its colour
  bool listenerSet_ = false;        // the listener volume has been set from the settings
  std::uint64_t settingsSeen_ = 0;  // the settings revision in use
};
