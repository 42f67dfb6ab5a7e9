/*
 * The active object in the level container tells which level was played, and the stored open count
 * tells whether the following one may start. Both buttons end in start(), which sets the static
 * choices, publishes the event and opens the loading scene without passing through the menu. A 0
 * from either query means no level, and the button then does nothing.
 */
#include "frontend/NextMission.h"

#include "frontend/GunSelection.h"
#include "frontend/LoadGameScript.h"
#include "frontend/MissionSelection.h"
#include "frontend/PageHandler.h"
#include "missions/GameEnums.h"
#include "missions/LevelManager.h"
#include "missions/Profile.h"
#include "platform/core/GameEvents.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/store/KeyValueStore.h"

void NextMission::onEnable() {
  if (nextButton) nextButton->setActive(nextOpenLevel() > 0);
}

int NextMission::playedLevel() const {
  const LevelManager* levels = LevelManager::_instance.get();
  if (!levels) return 0;
  // The first active entry wins, and its index becomes a 1-based number; unset entries are
  // skipped.
  for (std::size_t i = 0; i < levels->allLevels.size(); ++i)
    if (levels->allLevels[i] && levels->allLevels[i]->activeSelf()) return static_cast<int>(i) + 1;
  return 0;
}

int NextMission::nextOpenLevel() const {
  const LevelManager* levels = LevelManager::_instance.get();
  const int played = playedLevel();
  if (!levels || played == 0) return 0;
  const int open = profileStore(world()).getInt(GameSavedData::isLevelUnlocked, 0);
  const int next = played + 1;
  // With 6 levels and 3 open, having played 2 gives 3, while having played 3 gives 0 because 4 is
  // not open.
  return next <= open && next <= static_cast<int>(levels->allLevels.size()) ? next : 0;
}

void NextMission::Retry() {
  if (const int level = playedLevel()) start(level);
}

void NextMission::Next() {
  if (const int level = nextOpenLevel()) start(level);
}

// Chosen here as the menu would choose it, so the game scene takes this level and gun.
void NextMission::start(int level) {
  MissionSelection::chosenLevel = level;
  GunSelection::chosenGun = GameEnums::currentGun(profileStore(world()));
  PageHandler::cameFromMenu = true;
  world().events().publish(ns::event::LevelSelected{level});
  world().scenes().load("InGame");
  LoadGameScript::levelName = "GameScene";
}

NS_REGISTER_COMPONENT(NextMission) {
  t.field("nextButton", &NextMission::nextButton);
  t.op("Retry", &NextMission::Retry);
  t.op("Next", &NextMission::Next);
}
