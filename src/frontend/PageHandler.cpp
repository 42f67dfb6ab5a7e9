/*
 * Each open method closes everything, activates its own objects and publishes the page name.
 * currentpage records where the player is, except in the store, so that the store's back button
 * can reopen the page it was entered from. Starting opens the menu and fills in missing profile
 * values. AddCoins changes the stored balance and refreshes the coin displays that exist.
 */
#include "frontend/PageHandler.h"

#include "frontend/GunSelection.h"
#include "frontend/MainMenu.h"
#include "frontend/MissionSelection.h"
#include "frontend/SettingsPage.h"
#include "frontend/Store.h"
#include "missions/GameEnums.h"
#include "missions/Profile.h"
#include "platform/core/GameEvents.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/store/KeyValueStore.h"

namespace {
void setActive(const ns::Ref<ns::GameObject>& obj, bool active) {
  if (obj) obj->setActive(active);
}
}  // namespace

void PageHandler::onStart() {
  // Set before a page can open, because GunSelection::onEnable reaches the loading picture through
  // it.
  instance = this;
  Menu_Open();
  writeFirstRunDefaults();
  cameFromMenu = true;
}

// Level 1 open and gun 0 owned on a fresh profile; saved values are never changed here.
void PageHandler::writeFirstRunDefaults() {
  ns::KeyValueStore& store = profileStore(world());
  // Each key is tested separately, so a profile that has one of them gets only the other.
  if (!store.hasKey(GameSavedData::isLevelUnlocked)) store.setInt(GameSavedData::isLevelUnlocked, 1);
  if (!store.hasKey(GameSavedData::gunBought)) store.setString(GameSavedData::gunBought, "10000");
}

void PageHandler::CloseAllPages() {
  // upgradeSet and loading are closed with the pages, because Upgrade_Open shows them beside its
  // own page and they would otherwise stay up.
  for (const auto* page :
       {&menuPage, &settingsPage, &storePage, &UpgradePage, &LevelSelectionPage, &upgradeSet, &loading})
    setActive(*page, false);
}

void PageHandler::opened(const char* page) { world().events().publish(ns::event::PageOpened{page}); }

void PageHandler::Menu_Open() {
  currentpage = CurrentPage::menu;
  CloseAllPages();
  setActive(menuPage, true);
  opened("menu");
}

void PageHandler::Settings_Open() {
  currentpage = CurrentPage::settings;
  CloseAllPages();
  setActive(settingsPage, true);
  opened("settings");
}

void PageHandler::Store_Open() {
  // currentpage is left alone here: it still names the page to return to.
  CloseAllPages();
  setActive(storePage, true);
  opened("store");
}

void PageHandler::Upgrade_Open() {
  currentpage = CurrentPage::upgrade;
  CloseAllPages();
  // The loading picture goes on before the gun page, whose GunSelection::onEnable turns it off
  // again; in the reverse order it would stay up.
  setActive(loading, true);
  setActive(UpgradePage, true);
  setActive(upgradeSet, true);
  opened("upgrade");
}

void PageHandler::Levelselection_Open() {
  currentpage = CurrentPage::levelselection;
  CloseAllPages();
  setActive(LevelSelectionPage, true);
  opened("levelselection");
}

void PageHandler::StoreBack_Click() {
  // Going back runs the full open method, so the store is closed and PageOpened is published
  // again.
  switch (currentpage) {
    case CurrentPage::menu:
      Menu_Open();
      return;
    case CurrentPage::upgrade:
      Upgrade_Open();
      return;
    case CurrentPage::settings:
      Settings_Open();
      return;
    case CurrentPage::levelselection:
      Levelselection_Open();
      return;
  }
}

void PageHandler::AddCoins(ns::World& world, int coins) {
  ns::KeyValueStore& store = profileStore(world);
  GameSavedData::setTotalCoins(store, GameSavedData::totalCoins(store) + coins);
  // The total is read back after the write, so the event carries the stored balance.
  world.events().publish(ns::event::CoinsAdded{coins, GameSavedData::totalCoins(store)});
  if (MainMenu::_instance) MainMenu::_instance->UpdateCoinsText();
  if (GunSelection::_instance) GunSelection::_instance->UpdateCoinsText();
  if (Store::instance) Store::instance->UpdateCoinsText();
  if (SettingsPage::instance) SettingsPage::instance->UpdateCoinsText();
  if (MissionSelection::_instance) MissionSelection::_instance->UpdateCoinsText();
}

// The store has no entry, since it is never recorded as the current page.
NS_REGISTER_ENUM(CurrentPage, {{"menu", 1}, {"settings", 2}, {"upgrade", 3}, {"levelselection", 4}});

NS_REGISTER_COMPONENT(PageHandler) {
  t.field("currentpage", &PageHandler::currentpage);
  t.field("menuPage", &PageHandler::menuPage);
  t.field("settingsPage", &PageHandler::settingsPage);
  t.field("storePage", &PageHandler::storePage);
  t.field("UpgradePage", &PageHandler::UpgradePage);
  t.field("LevelSelectionPage", &PageHandler::LevelSelectionPage);
  t.field("upgradeSet", &PageHandler::upgradeSet);
  t.field("loading", &PageHandler::loading);
  t.op("Menu_Open", &PageHandler::Menu_Open);
  t.op("Settings_Open", &PageHandler::Settings_Open);
  t.op("Store_Open", &PageHandler::Store_Open);
  t.op("Upgrade_Open", &PageHandler::Upgrade_Open);
  t.op("Levelselection_Open", &PageHandler::Levelselection_Open);
  t.op("StoreBack_Click", &PageHandler::StoreBack_Click);
}
