#pragma once
// The gun page's share button: one share of the game unlocks gun 1 without payment, once per
// installation ("FB" turns "true" for good).
#include "platform/core/Component.h"

class FBShare : public ns::Component {
 public:
  /// True only inside ShareThis, while its own purchase runs: that purchase is free. It is cleared
  /// right after, so no later purchase of another gun is unlocked without payment.
  inline static bool isFbShare = false;

  void ShareThis();
  void onStart() override { isFbShare = false; }
};
