#include "DesktopControls.h"

#include <algorithm>

#include "missions/GameController.h"
#include "missions/GameUiManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/store/SettingsService.h"
#include "platform/ui/UIImage.h"

namespace {

bool shown(const ns::Ref<ns::GameObject>& page) { return page && page->activeInHierarchy(); }

}  // namespace

bool DesktopControls::playing(const ns::World& world) {
  const GameController* game = GameController::instance.get();
  if (!game || !game->isGameStarted) return false;
  if (const GameUiManager* hud = GameUiManager::instance.get();
      hud && (shown(hud->ResultPage) || shown(hud->pausePage)))
    return false;
  const ns::Input* input = world.system<ns::Input>();
  return !input || input->hasFocus();
}

void DesktopControls::beginFrame(ns::World& world, float) {
  followSettings(world);
  applySceneSettings(world);
  if (!sdl_) return;
  toggleFullscreen(world);
  showTouchControls();
  capture(world);
  fireAndZoom(world);
}

// The fire, zoom and joystick circles are for a touch screen: they show while it is in use and
// hide while the mouse and keyboard are.
void DesktopControls::showTouchControls() {
  const GameUiManager* hud = GameUiManager::instance.get();
  if (!hud) return;
  const bool touch = sdl_->touchInUse();
  for (const auto& control : hud->touchControls)
    if (ns::GameObject* c = control.get(); c && c->activeSelf() != touch) c->setActive(touch);
}

// F11 and Alt+Enter flip the full-screen setting; the settings service writes it to the player's
// file and the settings follower puts the window in its new state.
void DesktopControls::toggleFullscreen(ns::World& world) {
  const ns::Input* input = world.system<ns::Input>();
  auto* service = world.system<ns::SettingsService>();
  if (!input || !service) return;
  const bool alt = input->getKey(ns::Key::LeftAlt) || input->getKey(ns::Key::RightAlt);
  if (!input->getKeyDown(ns::Key::F11) && !(alt && input->getKeyDown(ns::Key::Return))) return;
  Settings changed = service->settings();
  changed.fullscreen = !changed.fullscreen;
  service->change(changed);
}

// A settings page changed the settings: the listener and group volumes and the crosshair follow at
// once.
void DesktopControls::followSettings(ns::World& world) {
  const auto* service = world.system<ns::SettingsService>();
  if (!service || service->revision() == settingsSeen_) return;
  settingsSeen_ = service->revision();
  settings_ = service->settings();
  tinted_ = false;
  listenerSet_ = false;
}

void DesktopControls::sceneUnloading(ns::World&) {
  tinted_ = false;
  if (firing_) GameUiManager::Enableshoot = false;
  firing_ = false;
  released_ = false;
  swallowClick_ = false;
}

void DesktopControls::capture(ns::World& world) {
  const ns::Input* input = world.system<ns::Input>();
  const bool play = playing(world);
  if (input && play) {
    const GameUiManager* hud = GameUiManager::instance.get();
    // Without a pause page Escape frees the cursor; a click takes it back.
    if (input->backKeyDown() && !(hud && hud->pausePage) && captured_) released_ = true;
    if (released_ && !captured_ && input->getMouseButtonDown(0)) {
      released_ = false;
      swallowClick_ = true;  // the click that takes the cursor back is not a shot
    }
  }
  if (swallowClick_ && !(input && input->getMouseButton(0))) swallowClick_ = false;
  captured_ = play && !released_;
  sdl_->setLookCapture(captured_);
  const float scale = GameUiManager::Enablezoom ? settings_.scopeSensitivity : settings_.lookSensitivity;
  sdl_->setLookScale(scale, settings_.invertLook);
}

// The rifle fires while the HUD's fire flag (the on-screen fire button) or the key F is held; a
// captured mouse's left button and the right trigger hold that flag too.
void DesktopControls::fireAndZoom(ns::World& world) {
  const ns::Input* input = world.system<ns::Input>();
  GameUiManager* hud = GameUiManager::instance.get();
  const bool mouseFire = captured_ && !swallowClick_ && input && input->getMouseButton(0);
  const bool fire = hud && playing(world) && (mouseFire || sdl_->gamepadFireHeld());
  if (fire != firing_) {
    GameUiManager::Enableshoot = fire;
    firing_ = fire;
  }
  const bool zoom = input && (input->getMouseButtonDown(1) || sdl_->gamepadZoomPulled());
  if (zoom && hud && playing(world)) hud->CheckZoomstatus();
}

void DesktopControls::applySceneSettings(ns::World& world) {
  // Set once (and again when the settings change), so the menu's sound switch holds in between. The
  // effects setting covers every sound but the spoken praise: interface sounds and music too.
  if (auto* audio = world.system<ns::AudioSystem>(); audio && !listenerSet_) {
    audio->setListenerVolume(settings_.masterVolume);
    audio->setGroupVolume(ns::SoundGroup::Effects, settings_.effectsVolume);
    audio->setGroupVolume(ns::SoundGroup::Interface, settings_.effectsVolume);
    audio->setGroupVolume(ns::SoundGroup::Music, settings_.effectsVolume);
    audio->setGroupVolume(ns::SoundGroup::Voice, settings_.voiceVolume);
    listenerSet_ = true;
  }
  GameUiManager* hud = GameUiManager::instance.get();
  if (hud && !tinted_) {
    tinted_ = true;
    if (ns::UIImage* cross = hud->Crosshair.get()) {
      const float alpha = cross->color.a;
      cross->color = settings_.crosshairColor;
      cross->color.a = alpha;
    }
  }
}
