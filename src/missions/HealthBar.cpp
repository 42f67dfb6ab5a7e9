/*
 * Registers a component type that has no fields or operations.
 */
#include "missions/HealthBar.h"

#include "platform/core/Register.h"

NS_REGISTER_COMPONENT(HealthBar) {}
