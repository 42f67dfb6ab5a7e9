/*
 * Shows the rate prompt and ends by deactivating its own object. Enabling publishes the opening,
 * hides the backdrop and starts the tween; both answers go through the shrink, whose delayed
 * CloseMe turns the object off.
 */
#include "promo/RatePopUp.h"

#include "platform/core/GameEvents.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiFieldCodecs.h"
#include "promo/AdScript.h"
#include "promo/OrvexXMLReader.h"
#include "promo/PopUpMotion.h"

void RatePopUp::onStart() {
  const OrvexXMLReader* config = OrvexXMLReader::mee.get();
  const std::string text = config && config->RateDescriptionText ? *config->RateDescriptionText : std::string();
  if (rateDescription) rateDescription->text = text + " ";
}

void RatePopUp::onEnable() {
  world().events().publish(ns::event::PopupOpened{"rate"});
  popupmotion::hideBackdrop(Bg);
  TweenIn();
}

// The shrink leaves the panel at scale 0 and the next opening scales up to whatever scale it
// finds, so without this the panel would stay at nothing.
void RatePopUp::onDisable() { popupmotion::resetScale(popup); }

void RatePopUp::TweenIn() { popupmotion::tweenIn(Bg, popup); }

void RatePopUp::RateYes() {
  if (AdScript::_instance) AdScript::_instance->RateApp();
  RateClose();
}

void RatePopUp::RateClose() { popupmotion::shrinkAndClose(*this, popup); }

void RatePopUp::CloseMe() { gameObject().setActive(false); }

NS_REGISTER_COMPONENT(RatePopUp) {
  t.field("Bg", &RatePopUp::Bg);
  t.field("popup", &RatePopUp::popup);
  t.field("rateDescription", &RatePopUp::rateDescription);
  t.op("RateYes", &RatePopUp::RateYes);
  t.op("RateClose", &RatePopUp::RateClose);
  t.op("TweenIn", &RatePopUp::TweenIn);
  t.op("CloseMe", &RatePopUp::CloseMe);
}
