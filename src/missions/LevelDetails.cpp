/*
 * Runs a level as a sequence of waves. At start each wave's active zombies are added to its target
 * list and the total is fixed; from then on every kill reported to CheckZombieCount removes one
 * entry from the current wave. An emptied list moves currentWaveID on and opens the next wave
 * after a delay, or, for the last wave, ends the mission as won and schedules the result page. The
 * lists, currentWaveID and the kill count must stay in step, since nothing here looks at which
 * zombies are actually alive.
 */
#include "missions/LevelDetails.h"

#include <algorithm>

#include "enemies/ZombieBehaviour.h"
#include "missions/GameController.h"
#include "missions/GameEnums.h"
#include "missions/GameUiManager.h"
#include "missions/LevelManager.h"
#include "missions/Profile.h"
#include "platform/core/Register.h"
#include "platform/ui/UIText.h"
#include "player/CharacterController.h"
#include "player/Virtualjoystick.h"

namespace {
constexpr float kNextWaveDelay = 3;  // s between a cleared wave and the next one opening
constexpr float kResultDelay = 3;    // s between the last kill and the result page
constexpr float kCompleteTextTime = 2;
const ns::Vec3 kJoystickPosition{300, 35, 0};
}  // namespace

// Set at creation so that the HUD can fetch the briefing text, and the result page the counts,
// without a scene reference.
void LevelDetails::onCreate() { _instance = this; }

int LevelDetails::levelNumber() const {
  if (const LevelManager* levels = LevelManager::_instance.get()) {
    // Finds this level by object identity, so the third root in the list is level 3. The fallback
    // adds 1 because the stored level counts from 0: a stored 2 also gives 3.
    for (std::size_t i = 0; i < levels->allLevels.size(); ++i)
      if (levels->allLevels[i].get() == &gameObject()) return static_cast<int>(i) + 1;
  }
  return GameEnums::currentLevel(profileStore(world())) + 1;
}

void LevelDetails::onStart() {
  if (enableJoyStick) placeJoystick();
  for (int i = 0; i < static_cast<int>(waveInfo.size()); ++i) registerWave(i);
  if (GameUiManager::instance) {
    remainingTargetsText = GameUiManager::instance->remainingTargetText;
    if (!remainingTargetsText) logError("the HUD's remainingTargetText is not set; the kill count is not shown");
  } else {
    logError("no HUD in the scene; the kill count is not shown");
  }
  // Read after every wave is registered. registerWave adds only the zombies it finds at start, so
  // those stored for a later wave count towards the total only if the level data also lists them
  // in allZombies.
  totalTargetWhenLevelStart = static_cast<int>(allZombies.size());
  invoke("ShowTarget", 0);
}

void LevelDetails::placeJoystick() {
  CharacterController* player = CharacterController::Obj.get();
  if (player && player->_Joystickinput) {
    player->_Joystickinput->transform().setPosition(kJoystickPosition);
  } else {
    logError("enableJoyStick is set but the player's _Joystickinput is absent; the joystick is not placed");
  }
  GameUiManager* hud = GameUiManager::instance.get();
  if (hud && hud->joystickHelpArrow) {
    hud->joystickHelpArrow->setActive(true);
  } else {
    logError("enableJoyStick is set but the HUD's joystickHelpArrow is absent; no help arrow is shown");
  }
}

// Registers the zombies active under the wave's object now, after any entries stored with the level.
void LevelDetails::registerWave(int index) {
  WaveInfo& wave = waveInfo[static_cast<std::size_t>(index)];
  // Taken before anything is appended, so the checks below can tell the entries that came with the
  // level from those found now.
  const std::size_t stored = wave.zombieList.size();
  // Working list shared by all waves; it is emptied so that the zombies of the previous wave are
  // not registered again.
  zBehaviour.clear();
  if (wave.zombieObj) {
    for (ZombieBehaviour* z : wave.zombieObj->getComponentsInChildren<ZombieBehaviour>()) zBehaviour.emplace_back(z);
  } else {
    logError("level '{}': wave {}: zombieObj is not set; only its {} stored entries count", gameObject().name(), index,
             stored);
  }
  // Only logs. A faulty entry stays in the list and still takes one kill to clear.
  checkStoredEntries(index, wave, stored);
  for (const auto& z : zBehaviour) {
    wave.zombieList.push_back(z);
    allZombies.push_back(z);
  }
  // An empty wave blocks the level: CheckZombieCount returns early on an empty list, so
  // currentWaveID would never move past it.
  if (!wave.zombieList.empty()) return;
  if (wave.zombieObj && !wave.zombieObj->activeInHierarchy()) {
    logError(
        "level '{}': wave {}: its object '{}' is inactive at start and no entries are stored with it, so the "
        "wave has no targets and can never be cleared",
        gameObject().name(), index, wave.zombieObj->name());
  } else {
    logError("level '{}': wave {} has no targets and can never be cleared", gameObject().name(), index);
  }
}

// Stored entries are how a wave whose object starts inactive gets its targets; they must name live
// zombies of that wave, and must not repeat a zombie that is also registered at start.
void LevelDetails::checkStoredEntries(int index, const WaveInfo& wave, std::size_t stored) const {
  for (std::size_t j = 0; j < stored; ++j) {
    const ZombieBehaviour* z = wave.zombieList[j].get();
    // Tested first, since the checks below need the zombie's object.
    if (!z) {
      logError("level '{}': wave {}: stored zombieList entry {} is absent; it still needs a kill", gameObject().name(),
               index, j);
      continue;
    }
    const ns::GameObject& obj = z->gameObject();
    // The wave's object may itself be the zombie, so it is accepted as well as its descendants.
    if (wave.zombieObj && &obj != wave.zombieObj.get() && !obj.isDescendantOf(*wave.zombieObj)) {
      logError("level '{}': wave {}: stored zombieList entry {} ('{}') is not under the wave's object '{}'",
               gameObject().name(), index, j, obj.name(), wave.zombieObj->name());
    }
    if (std::find(zBehaviour.begin(), zBehaviour.end(), z) != zBehaviour.end()) {
      logError("level '{}': wave {}: stored zombieList entry {} ('{}') is also active at start and is counted twice",
               gameObject().name(), index, j, obj.name());
    }
  }
}

void LevelDetails::ShowTarget() {
  if (!remainingTargetsText) return;
  // Gives, for example, " 3/12" after three of twelve kills.
  remainingTargetsText->text =
      " " + std::to_string(zombiesKilledCount) + "/" + std::to_string(totalTargetWhenLevelStart);
}

void LevelDetails::CheckZombieCount() {
  // Counted and shown before the wave checks, so a kill that fits no wave still appears on the
  // HUD.
  ++zombiesKilledCount;
  ShowTarget();
  if (currentWaveID < 0 || currentWaveID >= static_cast<int>(waveInfo.size())) {
    logWarn("a kill arrived with no wave {} in this level; only the count changes", currentWaveID);
    return;
  }
  auto& list = waveInfo[static_cast<std::size_t>(currentWaveID)].zombieList;
  if (list.empty()) {
    // The level data gave this wave fewer entries than it has zombies: count the kill, change nothing else.
    logWarn("a kill arrived while wave {} has no entries left; only the count changes", currentWaveID);
    return;
  }
  // Entries are interchangeable: the first one goes, whichever zombie died. Only the length of the
  // list has meaning, so it must not be used to find the survivors.
  list.erase(list.begin());
  if (!list.empty()) return;
  // With three waves, clearing wave 0 or 1 leads to the next one, and clearing wave 2 falls
  // through to the win.
  if (currentWaveID < static_cast<int>(waveInfo.size()) - 1) {
    // Moves on at once although the wave opens only 3 s later, because EnableNextWave reads this
    // id when it runs. A kill reported in between is taken from the new wave's list.
    ++currentWaveID;
    invoke("EnableNextWave", kNextWaveDelay);
    return;
  }
  GameController::endMission(world(), true);
  if (GameController::instance)
    GameController::instance->ShowExtraText("Great Job. Level Complete.", kCompleteTextTime);
  if (GameUiManager::instance) {
    // The page comes after 3 s and the message is given 2 s, so the text has its time before the
    // page clears it.
    GameUiManager::instance->invoke("ShowResultPage", kResultDelay);
  } else {
    logError("the mission is won but there is no HUD to show the result page");
  }
}

bool LevelDetails::lastTargetLeft() const {
  // The emptiness test must come first, as back() is undefined on an empty vector. With three
  // waves this is true only at id 2 with one entry left.
  return !waveInfo.empty() && currentWaveID == static_cast<int>(waveInfo.size()) - 1 &&
         waveInfo.back().zombieList.size() == 1;
}

void LevelDetails::EnableNextWave() {
  if (currentWaveID < 0 || currentWaveID >= static_cast<int>(waveInfo.size())) return;
  const WaveInfo& wave = waveInfo[static_cast<std::size_t>(currentWaveID)];
  if (!wave.zombieObj) {
    logError("wave {}: zombieObj is not set; nothing to open", currentWaveID);
    return;
  }
  // Only activates the object. Its zombies are not registered at this point, so a wave that starts
  // inactive depends on the entries stored in its zombieList.
  wave.zombieObj->setActive(true);
}

// ShowTarget and EnableNextWave are called by name through invoke above, so these strings and
// those must match.
NS_REGISTER_COMPONENT(LevelDetails) {
  t.field("waveInfo", &LevelDetails::waveInfo);
  t.field("currentWaveID", &LevelDetails::currentWaveID);
  t.field("zombiesKilledCount", &LevelDetails::zombiesKilledCount);
  t.field("startPos", &LevelDetails::startPos);
  t.field("allZombies", &LevelDetails::allZombies);
  t.field("totalTargetWhenLevelStart", &LevelDetails::totalTargetWhenLevelStart);
  t.field("levelTargetHelp", &LevelDetails::levelTargetHelp);
  t.field("victim", &LevelDetails::victim);
  t.field("enableJoyStick", &LevelDetails::enableJoyStick);
  t.op("CheckZombieCount", &LevelDetails::CheckZombieCount);
  t.op("ShowTarget", &LevelDetails::ShowTarget);
  t.op("EnableNextWave", &LevelDetails::EnableNextWave);
}
