/*
 * Sharing records the share, raises a flag that makes GunSelection::BuyGun free, buys gun 1 under
 * it, lowers the flag, hides the button and then calls the ad script.
 */
#include "frontend/FBShare.h"

#include "frontend/GunSelection.h"
#include "missions/Profile.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/store/KeyValueStore.h"
#include "promo/AdScript.h"

void FBShare::ShareThis() {
  profileStore(world()).setString("FB", "true");
  isFbShare = true;
  if (GunSelection* page = GunSelection::_instance.get()) page->BuyGun(1);
  isFbShare = false;
  gameObject().setActive(false);
  if (AdScript::_instance) AdScript::_instance->Share();
}

NS_REGISTER_COMPONENT(FBShare) { t.op("ShareThis", &FBShare::ShareThis); }
