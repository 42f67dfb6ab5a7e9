/*
 * Asks the engine to keep the object as soon as it is created.
 */
#include "promo/KeepAcrossScenes.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"

void KeepAcrossScenes::onCreate() { gameObject().keepAcrossScenes(); }

NS_REGISTER_COMPONENT(KeepAcrossScenes) {}
