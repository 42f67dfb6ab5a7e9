#pragma once
// The floating praise text after a kill: pops in, drifts sideways or upwards (alternating between
// texts), fades out and removes itself.
#include "platform/core/Component.h"

class DisableExtraEffectText : public ns::Component {
 public:
  float destroyTime = 1;  ///< s of the end phase: the fade starts 0.5 s before it, removal follows it
  /// Which drift comes next: 1 sideways, 2 upwards. Shared by every praise text for the app's run.
  inline static int randumIndex = 1;

  void MoveText();
  void CrossFadeText();

  void onEnable() override;
};
