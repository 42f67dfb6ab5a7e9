#pragma once
// Marks a health-bar object; it has no behaviour of its own.
#include "platform/core/Component.h"

class HealthBar : public ns::Component {};
