/*
 * Runs the exit pop-up: enabling it stops game time and announces it, and disabling it, as No()
 * does, starts time again. The other buttons quit the game, ask the scheduler to rate the app, or
 * open a fixed or configured page.
 */
#include "promo/ExitPage.h"

#include "platform/core/GameEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/os/Desktop.h"
#include "promo/AdScript.h"
#include "promo/OrvexXMLReader.h"
#include "promo/PromoLinks.h"

namespace {
// The maker's developer page in the store (per build).
constexpr const char* kDeveloperPage = "https://store.nightscope.example/developer?id=nightscope";
}  // namespace

void ExitPage::onEnable() {
  world().time().timeScale = 0;
  world().events().publish(ns::event::PopupOpened{"exit"});
}

// Sets full speed rather than the scale found on opening, so a slower or faster scale from before
// does not come back.
void ExitPage::onDisable() { world().time().timeScale = 1; }

void ExitPage::Yes() {
  if (ns::Desktop* desktop = world().system<ns::Desktop>()) desktop->quit();
}

void ExitPage::No() { gameObject().setActive(false); }

void ExitPage::RateUs() {
  if (AdScript::_instance) AdScript::_instance->RateApp();
}

void ExitPage::MoreGamesLink() { openPromoPage(*this, std::string(kDeveloperPage), "the developer page"); }

// The link is looked up at each click; without a configuration reader it is passed on as absent.
void ExitPage::ExitGameLink() {
  const OrvexXMLReader* config = OrvexXMLReader::mee.get();
  openPromoPage(*this, config ? config->ExitAdImageLink : std::nullopt, "the exit ad");
}

NS_REGISTER_COMPONENT(ExitPage) {
  t.op("Yes", &ExitPage::Yes);
  t.op("No", &ExitPage::No);
  t.op("RateUs", &ExitPage::RateUs);
  t.op("MoreGamesLink", &ExitPage::MoreGamesLink);
  t.op("ExitGameLink", &ExitPage::ExitGameLink);
}
