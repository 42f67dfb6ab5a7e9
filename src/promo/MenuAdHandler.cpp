/*
 * Opens the menu ad's configured link and then hides the ad. Without a configuration reader the
 * link is passed on as absent, and the ad closes all the same.
 */
#include "promo/MenuAdHandler.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "promo/OrvexXMLReader.h"
#include "promo/PromoLinks.h"

void MenuAdHandler::MenuAdImageClick() {
  const OrvexXMLReader* config = OrvexXMLReader::mee.get();
  openPromoPage(*this, config ? config->MenuAdImageLink : std::nullopt, "the menu ad");
  CloseMenuAd();
}

void MenuAdHandler::CloseMenuAd() { gameObject().setActive(false); }

NS_REGISTER_COMPONENT(MenuAdHandler) {
  t.op("MenuAdImageClick", &MenuAdHandler::MenuAdImageClick);
  t.op("CloseMenuAd", &MenuAdHandler::CloseMenuAd);
}
