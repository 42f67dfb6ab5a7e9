#pragma once
// The coin display every menu page shares: the balance as a plain decimal integer.
#include "platform/core/Ref.h"

namespace ns {
class UIText;
class World;
}  // namespace ns

/// Writes the stored balance into `text` (nothing when the label is not set).
void showCoins(ns::World& world, const ns::Ref<ns::UIText>& text);
