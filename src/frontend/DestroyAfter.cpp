/*
 * Each enable starts a timer of destroyAfter seconds, and its named call to Setfalse deactivates
 * the object.
 */
#include "frontend/DestroyAfter.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"

void DestroyAfter::onEnable() { invoke("Setfalse", destroyAfter); }

void DestroyAfter::Setfalse() { gameObject().setActive(false); }

NS_REGISTER_COMPONENT(DestroyAfter) {
  t.field("destroyAfter", &DestroyAfter::destroyAfter);
  t.op("Setfalse", &DestroyAfter::Setfalse);
}
