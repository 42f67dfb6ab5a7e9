/*
 * Once enabled, the object waits Timedelay seconds, then the named call to Disableobjnow
 * deactivates it.
 */
#include "frontend/Disableit.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"

void Disableit::onEnable() { invoke("Disableobjnow", Timedelay); }

void Disableit::Disableobjnow() { gameObject().setActive(false); }

NS_REGISTER_COMPONENT(Disableit) {
  t.field("Timedelay", &Disableit::Timedelay);
  t.op("Disableobjnow", &Disableit::Disableobjnow);
}
