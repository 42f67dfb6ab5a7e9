/*
 * Shows the promotion pop-up with a growing animation and routes its button names to a configured
 * link or to closing. The links are read from the configuration reader at each click, and are
 * passed on as absent when there is no reader.
 */
#include "promo/MoreGamesPopUP.h"

#include "platform/core/GameEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "promo/OrvexXMLReader.h"
#include "promo/PromoLinks.h"

void MoreGamesPopUP::onEnable() {
  world().events().publish(ns::event::PopupOpened{"more games"});
  // Runs at every opening: the scale starts from 0 in x and y and springs back over 0.5 s.
  ns::tween::scaleFrom(gameObject(), {{"x", 0}, {"y", 0}, {"time", 0.5f}, {"easetype", "spring"}});
}

void MoreGamesPopUP::OnButtonClick(std::string BtnName) {
  const OrvexXMLReader* config = OrvexXMLReader::mee.get();
  if (BtnName == "MoreGamesBtn1")
    openPromoPage(*this, config ? config->MoreGamesImgLink1 : std::nullopt, BtnName.c_str());
  else if (BtnName == "MoreGamesBtn2")
    openPromoPage(*this, config ? config->MoreGamesImgLink2 : std::nullopt, BtnName.c_str());
  else if (BtnName == "CloseBtn")
    CloseMoreGamesPopup();
}

void MoreGamesPopUP::CloseMoreGamesPopup() { gameObject().setActive(false); }

NS_REGISTER_COMPONENT(MoreGamesPopUP) {
  t.op("OnButtonClick", &MoreGamesPopUP::OnButtonClick);
  t.op("CloseMoreGamesPopup", &MoreGamesPopUP::CloseMoreGamesPopup);
}
