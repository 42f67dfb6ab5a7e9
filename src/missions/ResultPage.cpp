#include "missions/ResultPage.h"

#include <algorithm>
#include <cstdint>

#include "missions/GameController.h"
#include "missions/GameEnums.h"
#include "missions/GameUiManager.h"
#include "missions/LevelDetails.h"
#include "missions/LevelManager.h"
#include "missions/Profile.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/os/Desktop.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UIText.h"
#include "player/raycastfire.h"
#include "promo/AdScript.h"
#include "promo/OrvexXMLReader.h"

namespace {
constexpr int kPerfectShotMinKills = 3;  // the perfect-shot line shows with more kills than this

void setText(const ns::Ref<ns::UIText>& line, std::string text) {
  if (line) line->text = std::move(text);
}
}  // namespace

void ResultPage::onCreate() { instance = this; }

void ResultPage::onEnable() {
  showOneIcon();
  const bool lost = !GameController::isLevelComplete && GameController::isLevelFail;
  if (GameController::isLevelComplete) {
    showWon();
  } else if (lost) {
    showLost();
  }
  // How the mission was lost, under the title; nothing there for a win.
  if (lossReason) {
    lossReason->text = lost ? GameController::lossReason : std::string();
    lossReason->gameObject().setActive(lost && !GameController::lossReason.empty());
  }
  showCounts();
  setText(totalCash, "Total Cash : " + std::to_string(GameEnums::totalCoins(profileStore(world()))));
  if (OrvexXMLReader::mee && OrvexXMLReader::mee->moreGamesIconsActive == 0 && moreGamesBox) {
    moreGamesBox->setActive(false);
  }
}

// The flags have been used by the first showing; the next mission starts with no outcome.
void ResultPage::onStart() {
  GameController::isLevelComplete = false;
  GameController::isLevelFail = false;
}

void ResultPage::showOneIcon() {
  if (moregamesIcons.empty()) return;
  const int shown = world().random().range(0, static_cast<int>(moregamesIcons.size()));
  for (int i = 0; i < static_cast<int>(moregamesIcons.size()); ++i) {
    if (const auto& icon = moregamesIcons[static_cast<std::size_t>(i)]) icon->setActive(i == shown);
  }
}

void ResultPage::showWon() {
  setText(resultTitle, "Mission Completed");
  const int reward = rewardOfPlayedLevel();
  setText(levelReward, "Level Rewards : " + std::to_string(reward));
  ns::KeyValueStore& store = profileStore(world());
  // Summed in 64 bits: a balance near the top of the range is refused by the store, not wrapped.
  GameEnums::setTotalCoins(store, std::int64_t{GameEnums::totalCoins(store)} + reward);
  if (reward > 0) world().events().publish(ns::event::CoinsAdded{reward, GameEnums::totalCoins(store)});
  const int played = levelNumberForAds();  // read before the unlock step moves the stored level on
  UnlockNextLevel();
  if (AdScript::_instance) AdScript::_instance->RunActions(AdScript::myPage::levelComplete, played);
}

void ResultPage::showLost() {
  setText(resultTitle, "Mission Failed");
  setText(levelReward, "Level Rewards : " + std::to_string(0));
  if (AdScript::_instance) AdScript::_instance->RunActions(AdScript::myPage::levelFail, levelNumberForAds());
}

// The level actually played is the stored index + 1, read before the unlock step moves it on.
int ResultPage::rewardOfPlayedLevel() const {
  const int index = GameEnums::currentLevel(profileStore(world()));
  if (!GameUiManager::instance) {
    logError("no HUD with LevelReward; the reward of level {} is 0", index + 1);
    return 0;
  }
  const std::vector<int>& rewards = GameUiManager::instance->LevelReward;
  if (index < 0 || index >= static_cast<int>(rewards.size())) {
    logError("LevelReward has no entry {} (level {}; it holds {}); the reward is 0", index, index + 1, rewards.size());
    return 0;
  }
  return rewards[static_cast<std::size_t>(index)];
}

// The player stored the level being played when the scene started (chosen in the menu or given
// to the scene), so the stored index names it until the unlock step raises it.
int ResultPage::levelNumberForAds() const { return GameEnums::currentLevel(profileStore(world())) + 1; }

void ResultPage::showCounts() {
  // The perfect shots are this mission's kills by a head shot, as counted by shot resolution.
  perfectShotIndex = raycastfire::_instance ? raycastfire::_instance->headShotKills : 0;
  const LevelDetails* level = LevelDetails::_instance.get();
  if (!level) {
    logError("no running level; the kill count is not shown");
    return;
  }
  setText(noOfTargetsKilled, "number of targets killed : " + std::to_string(level->zombiesKilledCount) + "/" +
                                 std::to_string(level->totalTargetWhenLevelStart));
  if (level->zombiesKilledCount > kPerfectShotMinKills) {
    setText(perfectShot, "Perfect Shots :" + std::to_string(perfectShotIndex));
  }
}

// Opens the level after the one just won, bounded by the levels the game scene holds; replaying an
// earlier level opens nothing new.
void ResultPage::UnlockNextLevel() {
  ns::KeyValueStore& store = profileStore(world());
  const int c = GameEnums::currentLevel(store);
  const int u = store.getInt(GameSavedData::isLevelUnlocked);
  int unlocked = c + 2;
  int next = c + 1;
  if (LevelManager::_instance && !LevelManager::_instance->allLevels.empty()) {
    const int levels = static_cast<int>(LevelManager::_instance->allLevels.size());
    unlocked = std::min(unlocked, levels);
    next = std::min(next, levels - 1);
  } else {
    logWarn("no level container with levels; the unlocked count is not bounded");
  }
  store.setInt(GameSavedData::isLevelUnlocked, std::max(u, unlocked));
  GameEnums::setCurrentLevel(store, next);
}

void ResultPage::MoreGamesButton(std::string GameName) {
  for (const MoreGamesLink& link : moreGamesLinks) {
    if (link.key == GameName) {
      if (ns::Desktop* desktop = world().system<ns::Desktop>())
        desktop->openUrl(link.address);
      else
        logWarn("no desktop bridge: {} is not opened", link.address);
      return;
    }
  }
}

NS_REGISTER_RECORD(MoreGamesLink) {
  t.field("key", &MoreGamesLink::key);
  t.field("address", &MoreGamesLink::address);
}

NS_REGISTER_COMPONENT(ResultPage) {
  t.field("noOfTargetsKilled", &ResultPage::noOfTargetsKilled);
  t.field("perfectShot", &ResultPage::perfectShot);
  t.field("levelReward", &ResultPage::levelReward);
  t.field("totalCash", &ResultPage::totalCash);
  t.field("resultTitle", &ResultPage::resultTitle);
  t.field("lossReason", &ResultPage::lossReason);
  t.field("moreGamesBox", &ResultPage::moreGamesBox);
  t.field("moregamesIcons", &ResultPage::moregamesIcons);
  t.field("moreGamesLinks", &ResultPage::moreGamesLinks);
  t.op("MoreGamesButton", &ResultPage::MoreGamesButton);
  t.op("UnlockNextLevel", &ResultPage::UnlockNextLevel);
}
