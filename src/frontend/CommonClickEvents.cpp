/*
 * Turns button presses into calls on shared services: five handlers go to the AdScript instance,
 * one to the scene loader and one to the input system. The instance is looked up at each click
 * rather than kept, so a button starts working as soon as the instance exists.
 */
#include "frontend/CommonClickEvents.h"

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "promo/AdScript.h"

void CommonClickEvents::RateUs() {
  if (AdScript::_instance) AdScript::_instance->RateApp();
}

void CommonClickEvents::ShareUs() {
  if (AdScript::_instance) AdScript::_instance->Share();
}

void CommonClickEvents::MoreGames() {
  if (AdScript::_instance) AdScript::_instance->ShowMoreGames();
}

void CommonClickEvents::FreeGift() {
  if (AdScript::_instance) AdScript::_instance->ShowFreeGiftPopUp();
}

void CommonClickEvents::WatchVideoBtn() {
  if (AdScript::_instance) AdScript::_instance->ShowRewardedVideo();
}

void CommonClickEvents::OpenMenuPage() { world().scenes().load("MenuScene"); }

void CommonClickEvents::QuitGame() {
  // Asks the input system for the quit; in a world without that system the click does nothing.
  if (auto* input = world().system<ns::Input>()) input->requestQuit();
}

NS_REGISTER_COMPONENT(CommonClickEvents) {
  t.op("RateUs", &CommonClickEvents::RateUs);
  t.op("ShareUs", &CommonClickEvents::ShareUs);
  t.op("MoreGames", &CommonClickEvents::MoreGames);
  t.op("FreeGift", &CommonClickEvents::FreeGift);
  t.op("WatchVideoBtn", &CommonClickEvents::WatchVideoBtn);
  t.op("OpenMenuPage", &CommonClickEvents::OpenMenuPage);
  t.op("QuitGame", &CommonClickEvents::QuitGame);
}
