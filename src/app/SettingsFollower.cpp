/*
 * Acts only when the service's revision differs from the last one applied, so unchanged settings
 * cost one comparison per frame. The first pass sets the key bindings but leaves the window alone.
 */
#include "SettingsFollower.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/GlWindow.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/SettingsService.h"

void SettingsFollower::beginFrame(ns::World& world, float) {
  const auto* service = world.system<ns::SettingsService>();
  if (!service || seen_ == service->revision()) return;
  const bool first = !seen_;
  seen_ = service->revision();
  const ns::Settings& s = service->settings();
  if (auto* input = world.system<ns::Input>()) {
    for (const auto& [action, defaultKey] : ns::Input::keyActions()) {
      const auto it = s.keyBindings.find(action);
      // Actions without a saved key are set to None rather than skipped, so a binding removed from
      // the settings does not linger.
      input->setKeyBinding(action, it == s.keyBindings.end() ? ns::Key::None : it->second);
    }
  }
  if (!window_ || first) return;  // the window opened with the settings read at start
  ns::GlWindow& w = window_->window();
  w.setFullscreen(s.fullscreen);
  if (!s.fullscreen) w.setSize(s.width, s.height);
  w.setVsync(s.vsync);
  w.setFrameCap(s.frameCap);
}
