#pragma once
// The scripted back end of the ad networks: each load takes the next queued outcome; with none
// queued a load fills after `defaultSeconds`.
#include <deque>

#include "platform/ads/AdBackend.h"

namespace ns {

class ScriptedAds final : public AdBackend {
 public:
  float defaultSeconds = 0;
  void queue(AdFill fill) { fills_.push_back(std::move(fill)); }
  AdFill decide(AdKind) override {
    if (fills_.empty()) return AdFill{true, defaultSeconds, {}};
    AdFill f = std::move(fills_.front());
    fills_.pop_front();
    return f;
  }

 private:
  std::deque<AdFill> fills_;
};

}  // namespace ns
