/*
 * Creation publishes the page through _instance, which PageHandler::AddCoins uses to refresh the
 * coin display, and reports the current level to the ad script if there is one. Each enable also
 * redraws the coins.
 */
#include "frontend/MainMenu.h"

#include "frontend/CoinsText.h"
#include "missions/GameEnums.h"
#include "missions/Profile.h"
#include "platform/core/Register.h"
#include "promo/AdScript.h"

void MainMenu::onCreate() {
  _instance = this;
  if (AdScript::_instance)
    AdScript::_instance->RunActions(AdScript::myPage::menu, GameEnums::currentLevel(profileStore(world())));
}

void MainMenu::onEnable() { UpdateCoinsText(); }

void MainMenu::UpdateCoinsText() { showCoins(world(), coinsText); }

NS_REGISTER_COMPONENT(MainMenu) {
  t.field("coinsText", &MainMenu::coinsText);
  t.op("UpdateCoinsText", &MainMenu::UpdateCoinsText);
}
