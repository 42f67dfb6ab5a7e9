/*
 * Asks the player to share the game and deactivates its own object once answered. Enabling
 * publishes the opening, hides the backdrop and then starts the tween. Declining shrinks the panel
 * and closes 0.3 s later, while sharing closes within the same call.
 */
#include "promo/SharePopUp.h"

#include "platform/core/GameEvents.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiFieldCodecs.h"
#include "promo/AdScript.h"
#include "promo/OrvexXMLReader.h"
#include "promo/PopUpMotion.h"

void SharePopUp::onStart() {
  const OrvexXMLReader* config = OrvexXMLReader::mee.get();
  const std::string text = config && config->ShareDescriptionText ? *config->ShareDescriptionText : std::string();
  if (shareDescription) shareDescription->text = text + " ";
}

void SharePopUp::onEnable() {
  world().events().publish(ns::event::PopupOpened{"share"});
  popupmotion::hideBackdrop(Bg);
  TweenIn();
}

// Needed on both ways out: after a decline the panel is at scale 0, and after a share answered
// within the first second it may still be part way through its scale-in.
void SharePopUp::onDisable() { popupmotion::resetScale(popup); }

void SharePopUp::TweenIn() { popupmotion::tweenIn(Bg, popup); }

// The share leaves at once, without the shrink.
void SharePopUp::ShareYes() {
  if (AdScript::_instance) AdScript::_instance->Share();
  CloseMe();
}

void SharePopUp::ShareClose() { popupmotion::shrinkAndClose(*this, popup); }

void SharePopUp::CloseMe() { gameObject().setActive(false); }

NS_REGISTER_COMPONENT(SharePopUp) {
  t.field("Bg", &SharePopUp::Bg);
  t.field("popup", &SharePopUp::popup);
  t.field("shareDescription", &SharePopUp::shareDescription);
  t.op("ShareYes", &SharePopUp::ShareYes);
  t.op("ShareClose", &SharePopUp::ShareClose);
  t.op("TweenIn", &SharePopUp::TweenIn);
  t.op("CloseMe", &SharePopUp::CloseMe);
}
