/*
 * The back key works one layer at a time: it closes an open settings panel, else leaves the pause
 * page, else tries to pause the mission. Pause saves the world's time scale and sets it to 0;
 * Resume, or destruction while paused, puts the saved value back. paused_ guards that exchange, so
 * a second Pause cannot save the 0 as the scale to return to.
 */
#include "frontend/PauseMenu.h"

#include "missions/GameController.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace {
bool shown(const ns::Ref<ns::GameObject>& obj) { return obj && obj->activeInHierarchy(); }
}  // namespace

bool PauseMenu::canPause() const {
  const GameController* game = GameController::instance.get();
  return game && game->isGameStarted && !shown(resultPage) && !GameController::isLevelComplete &&
         !GameController::isLevelFail;
}

void PauseMenu::onUpdate() {
  const ns::Input* input = world().system<ns::Input>();
  if (!input || !input->backKeyDown()) return;
  if (shown(settingsPanel)) {
    HideSettings();
  } else if (paused_) {
    Resume();
  } else {
    Pause();
  }
}

void PauseMenu::Pause() {
  if (paused_ || !canPause()) return;
  paused_ = true;
  // Saved instead of assuming 1: a mission slowed to 0.5 continues at 0.5.
  scaleBefore_ = world().time().timeScale;
  world().time().timeScale = 0;
  if (pausePage) pausePage->setActive(true);
}

void PauseMenu::Resume() {
  if (!paused_) return;
  paused_ = false;
  world().time().timeScale = scaleBefore_;
  // Closed here as well, because Resume can be called with the panel open, and a panel still
  // showing would take the next back key.
  if (settingsPanel) settingsPanel->setActive(false);
  if (pausePage) pausePage->setActive(false);
}

void PauseMenu::ShowSettings() {
  if (settingsPanel) settingsPanel->setActive(true);
}

void PauseMenu::HideSettings() {
  if (settingsPanel) settingsPanel->setActive(false);
}

// Leaving the scene from the pause page (its menu button) must not carry the stopped clock along.
void PauseMenu::onDestroy() {
  if (paused_) world().time().timeScale = scaleBefore_;
}

NS_REGISTER_COMPONENT(PauseMenu) {
  t.field("pausePage", &PauseMenu::pausePage);
  t.field("settingsPanel", &PauseMenu::settingsPanel);
  t.field("resultPage", &PauseMenu::resultPage);
  t.op("Pause", &PauseMenu::Pause);
  t.op("Resume", &PauseMenu::Resume);
  t.op("ShowSettings", &PauseMenu::ShowSettings);
  t.op("HideSettings", &PauseMenu::HideSettings);
}
