#pragma once
// The ad test scene's buttons: single ad operations, each noted in the scheduler's debug line.
#include "platform/core/Component.h"

class AdsetupMenu : public ns::Component {
 public:
  void RequestAdmobInterstial();
  void ShowAdmobInterstial();
  void ShowNelvoAd();
  void ShowNelvoRewardedAd();
  /// A third network's button, without an action.
  void ShowIronSourceRewardedVideo() {}
};
