#pragma once
// Applies the player's settings that live outside the scenes whenever they change (the settings
// pages write them): the key bindings to the input, and the window's mode, size, vsync and frame
// cap when there is a window of the player's own size. Add it after the input service.
#include <cstdint>
#include <optional>

#include "platform/core/System.h"

namespace ns {
class RenderSystem;
}

class SettingsFollower : public ns::System {
 public:
  /// `window`: the shown window to resize, or nullptr (headless, or a fixed-size automated window).
  explicit SettingsFollower(ns::RenderSystem* window) : window_(window) {}
  void beginFrame(ns::World& world, float unscaledDt) override;

 private:
  ns::RenderSystem* window_;
  std::optional<std::uint64_t> seen_;  // the settings revision last applied
};
