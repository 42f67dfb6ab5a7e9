#pragma once
// The ad scheduler's slot and page identifiers. Pages ask it for their ad actions; the scheduler
// itself comes with the promotion layer, so until then the slot stays absent and callers skip.
#include "platform/core/Component.h"

class AdScript : public ns::Component {
 public:
  enum class myPage { menu = 0, upgrade = 1, levelSelection = 2, inGame = 3, levelComplete = 4, levelFail = 5 };
  inline static ns::Ref<AdScript> _instance;
  /// Runs the ad actions configured for `page` at level `levelNo`.
  void RunActions(myPage page, int levelNo);
};
