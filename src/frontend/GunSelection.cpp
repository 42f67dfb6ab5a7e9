/*
 * Enabling the page copies the ownership string from the profile into gunBoughtString. The
 * ownership checks read that copy, so a purchase writes the store and then refreshes it. Stepping
 * changes gunIndex and reruns the ownership, model and share-button updates. Showing an owned gun
 * also makes it chosenGun, which SelectClick announces before opening the mission page, so
 * browsing on to an unowned gun leaves the earlier choice in force.
 */
#include "frontend/GunSelection.h"

#include "frontend/CoinsText.h"
#include "frontend/FBShare.h"
#include "frontend/PageHandler.h"
#include "missions/GameEnums.h"
#include "missions/Profile.h"
#include "platform/core/GameEvents.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/store/KeyValueStore.h"
#include "promo/AdScript.h"

namespace {
constexpr int kSharedGun = 1;  // the gun a share unlocks
const std::string kShareKey = "FB";
}  // namespace

void GunSelection::onEnable() {
  if (PageHandler::instance && PageHandler::instance->loading) PageHandler::instance->loading->setActive(false);
  ns::KeyValueStore& store = profileStore(world());
  // Loaded before the checks below, because owned() looks only at this copy.
  gunBoughtString = store.getString(GameSavedData::gunBought, "");
  UpdateCoinsText();
  CheckGunPurchase();
  CheckFbBtn();
  if (!store.hasKey(kShareKey)) store.setString(kShareKey, "false");
  if (AdScript::_instance) AdScript::_instance->RunActions(AdScript::myPage::upgrade, 1);
}

// A string shorter than the row reads its missing guns as not owned.
bool GunSelection::owned(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < gunBoughtString.size() &&
         gunBoughtString[static_cast<std::size_t>(index)] == '1';
}

bool GunSelection::GunUnlockCheck(int index) {
  const bool isOwned = owned(index);
  if (buyBtn) buyBtn->setActive(!isOwned);
  // Only the gun on show can become the choice: a purchase of another gun passes through here
  // without selecting it.
  if (isOwned && index == gunIndex) chosenGun = gunIndex;
  return isOwned;
}

int GunSelection::price(int index) const {
  if (index >= 0 && static_cast<std::size_t>(index) < gunCost.size()) return gunCost[static_cast<std::size_t>(index)];
  logError("gun {} has no entry in 'gunCost' ({} entries); using entry 0", index, gunCost.size());
  return gunCost.empty() ? 0 : gunCost[0];
}

void GunSelection::CheckGunPurchase() {
  // An owned gun leaves the price label and gunCostShow at their last values.
  if (GunUnlockCheck(gunIndex)) return;
  gunCostShow = price(gunIndex);
  if (gunCostText) gunCostText->text = std::to_string(gunCostShow);
}

void GunSelection::CheckFbBtn() {
  if (!fbBtn) return;
  // Only the stored text "false" counts as unshared, so once ShareThis has written "true" the
  // button stays hidden.
  const bool unshared = profileStore(world()).getString(kShareKey, "") == "false";
  fbBtn->setActive(gunIndex == kSharedGun && unshared && !owned(kSharedGun));
}

void GunSelection::showOnly(int index) {
  for (const auto& gun : gunsArray)
    if (gun) gun->setActive(false);
  if (index >= 0 && static_cast<std::size_t>(index) < gunsArray.size() && gunsArray[static_cast<std::size_t>(index)])
    gunsArray[static_cast<std::size_t>(index)]->setActive(true);
}

void GunSelection::NextClicked() {
  // The cast to int comes before the subtraction: an empty row gives -1 and the step is refused,
  // where an unsigned size would wrap.
  if (gunIndex >= static_cast<int>(gunsArray.size()) - 1) return;
  ++gunIndex;
  CheckGunPurchase();
  // After a step forward there is a gun to go back to. The next button is not hidden at the end of
  // the row; the guard above ignores the press there.
  if (prevBtn) prevBtn->setActive(true);
  showOnly(gunIndex);
  CheckFbBtn();
}

void GunSelection::PreviousClicked() {
  if (gunIndex <= 0) return;
  --gunIndex;
  CheckGunPurchase();
  if (nextBtn) nextBtn->setActive(true);
  showOnly(gunIndex);
  CheckFbBtn();
}

// Written padded with '0' to the gun row; characters beyond the row are kept as they are.
void GunSelection::markOwned(int index) {
  ns::KeyValueStore& store = profileStore(world());
  std::string guns = gunBoughtString;
  // With five models and a stored "10", buying index 2 pads to "10000" and stores "10100". The
  // index + 1 term keeps the write in bounds when gunsArray is empty.
  const std::size_t row = std::max(gunsArray.size(), static_cast<std::size_t>(index) + 1);
  if (guns.size() < row) guns.resize(row, '0');
  guns[static_cast<std::size_t>(index)] = '1';
  store.setString(GameSavedData::gunBought, guns);
  gunBoughtString = store.getString(GameSavedData::gunBought, "");
}

void GunSelection::BuyGun(int index) {
  // An empty gunsArray skips the upper bound, so any index from 0 up is accepted.
  if (index < 0 || (!gunsArray.empty() && static_cast<std::size_t>(index) >= gunsArray.size())) {
    logError("BuyGun({}): there is no such gun ({} in the row)", index, gunsArray.size());
    return;
  }
  if (owned(index)) return;
  ns::KeyValueStore& store = profileStore(world());
  const int cost = price(index);
  const int balance = GameSavedData::totalCoins(store);
  // The share path comes before the balance test, so it leaves the coins untouched and reports a
  // cost of 0. Events number guns from 1, hence index + 1.
  if (FBShare::isFbShare) {
    markOwned(index);
    world().events().publish(ns::event::GunBought{index + 1, 0});
  } else if (balance >= cost) {
    markOwned(index);
    GameSavedData::setTotalCoins(store, balance - cost);
    world().events().publish(ns::event::GunBought{index + 1, cost});
  } else {
    return;
  }
  GunUnlockCheck(index);
  UpdateCoinsText();
}

void GunSelection::SelectClick() {
  world().events().publish(ns::event::GunSelected{chosenGun + 1});
  if (PageHandler::instance) PageHandler::instance->Levelselection_Open();
}

void GunSelection::UpdateCoinsText() { showCoins(world(), coinsText); }

NS_REGISTER_COMPONENT(GunSelection) {
  t.field("gunsArray", &GunSelection::gunsArray);
  t.field("gunIndex", &GunSelection::gunIndex);
  t.field("nextBtn", &GunSelection::nextBtn);
  t.field("prevBtn", &GunSelection::prevBtn);
  t.field("buyBtn", &GunSelection::buyBtn);
  t.field("coinsText", &GunSelection::coinsText);
  t.field("gunCost", &GunSelection::gunCost);
  t.field("gunCostText", &GunSelection::gunCostText);
  t.field("gunCostShow", &GunSelection::gunCostShow);
  t.field("fbBtn", &GunSelection::fbBtn);
  t.field("backBtn", &GunSelection::backBtn);
  t.field("selectBtn", &GunSelection::selectBtn);
  t.field("watchVideoBtn", &GunSelection::watchVideoBtn);
  t.op("NextClicked", &GunSelection::NextClicked);
  t.op("PreviousClicked", &GunSelection::PreviousClicked);
  t.op("BuyClick", &GunSelection::BuyClick);
  t.op("BuyGun", &GunSelection::BuyGun);
  t.op("SelectClick", &GunSelection::SelectClick);
  t.op("UpdateCoinsText", &GunSelection::UpdateCoinsText);
}
