#pragma once
// Script gestures for the promotion layer, through the input layer like every other gesture: an
// ad overlay's button pressed once it shows (or a video watched until it ends by itself), and a
// pop-up answered by pressing its yes or no button once it is open.
#include <memory>
#include <optional>
#include <string>

#include "Gestures.h"
#include "platform/core/Math.h"

namespace automation {

/// Waits up to `limit` s for an ad on screen, then: Close presses an interstitial's close button
/// (it appears after 2 s), Skip a video's skip button (after 3 s); Watch waits for the video to end
/// by itself (rewarded when it was a rewarded video). Fails when no ad shows in time, or for the
/// wrong kind of ad.
class AnswerAd : public Gesture {
 public:
  enum class How { Close, Skip, Watch };
  AnswerAd(How how, double limit, int finger) : how_(how), limit_(limit), finger_(finger) {}
  Progress step(Frame& f) override;
  void abandon(ns::ScriptedInput& input) override;

 private:
  How how_;
  double limit_;
  int finger_;
  std::optional<double> start_;
  bool seen_ = false;
  std::unique_ptr<PressControl> press_;
  bool down_ = false;
  ns::Vec2 at_{0};
};

/// Waits up to `limit` s for an active button bound to `op` (the pop-up opened) with nothing over its
/// centre (another pop-up still closing), then presses it.
class AnswerPopup : public Gesture {
 public:
  AnswerPopup(std::string op, std::optional<ns::OpArg> arg, double limit, int finger)
      : op_(std::move(op)), arg_(std::move(arg)), limit_(limit), finger_(finger) {}
  Progress step(Frame& f) override;
  void abandon(ns::ScriptedInput& input) override;

 private:
  /// True once the button's rectangle is where it was a frame ago (within half a pixel).
  bool settled(const ns::Component& button);

  std::string op_;
  std::optional<ns::OpArg> arg_;
  double limit_;
  int finger_;
  std::optional<double> start_;
  std::optional<ns::Vec4> lastPlace_;  // the button's screen rectangle a frame ago (x, y, w, h)
  std::unique_ptr<PressControl> press_;
};

}  // namespace automation
