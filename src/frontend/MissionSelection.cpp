/*
 * Each enable redraws the coins and unlocks buttons up to the count stored in the profile. A press
 * goes through LevelSelected, which tests the same stored count, records the choice in a static
 * that outlives this scene, and switches to the loading scene. The name of the scene to follow is
 * passed through LoadGameScript::levelName.
 */
#include "frontend/MissionSelection.h"

#include "frontend/CoinsText.h"
#include "frontend/LoadGameScript.h"
#include "missions/GameEnums.h"
#include "missions/Profile.h"
#include "platform/core/GameEvents.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UIButton.h"
#include "promo/AdScript.h"

namespace {
int openLevelCount(ns::World& world) { return profileStore(world).getInt(GameSavedData::isLevelUnlocked, 0); }
}  // namespace

void MissionSelection::onEnable() {
  UpdateCoinsText();
  openLevels();
  if (AdScript::_instance) AdScript::_instance->RunActions(AdScript::myPage::levelSelection, 1);
}

// Only ever opens: a level beyond the open count keeps the look the scene gives it (locked).
void MissionSelection::openLevels() {
  // With 3 open levels and 6 buttons, entries 0 to 2 are opened; an open count above the number of
  // buttons stops at the end of the list.
  for (std::size_t a = 0; static_cast<int>(a) < openLevelCount(world()) && a < levelImages.size(); ++a) {
    ns::UIImage* image = levelImages[a].get();
    if (!image) {
      logError("field 'levelImages' entry {} is not set", a);
      continue;
    }
    if (auto* button = image->gameObject().getComponent<ns::UIButton>()) button->interactable = true;
    if (image->gameObject().childCount() > 0) image->gameObject().child(0)->setActive(true);
  }
}

void MissionSelection::LevelSelected(int levelNumber) {
  lvlNumber = levelNumber;
  // lvlNumber has already taken the pressed number here, even for a locked level; chosenLevel
  // changes only past this test.
  if (openLevelCount(world()) < levelNumber) return;
  chosenLevel = levelNumber;
  world().events().publish(ns::event::LevelSelected{levelNumber});
  if (loadingImg) loadingImg->setActive(true);
  world().scenes().load("InGame");
  // The name may follow the load call because LoadGameScript reads it only after its two-second
  // delay.
  LoadGame("GameScene");
}

void MissionSelection::LoadGame(const std::string& levelName) { LoadGameScript::levelName = levelName; }

void MissionSelection::UpdateCoinsText() { showCoins(world(), coinsText); }

NS_REGISTER_COMPONENT(MissionSelection) {
  t.field("levelImages", &MissionSelection::levelImages);
  t.field("lvlNumber", &MissionSelection::lvlNumber);
  t.field("coinsText", &MissionSelection::coinsText);
  t.field("loadingImg", &MissionSelection::loadingImg);
  t.op("LevelSelected", &MissionSelection::LevelSelected);
  t.op("BackBtnClicked", &MissionSelection::BackBtnClicked);
  t.op("UpdateCoinsText", &MissionSelection::UpdateCoinsText);
}
