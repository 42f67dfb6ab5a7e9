#include "PromoGestures.h"

#include <fmt/format.h>

#include "platform/ads/AdNetworks.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UISystem.h"

namespace automation {
namespace {

// What lies top-most at the control's centre when that is not the control itself; null when a
// press there reaches it.
const ns::GameObject* coveredBy(const ns::World& world, const ns::Component& control) {
  const auto* ui = world.system<ns::UISystem>();
  const auto centre = controlCentre(control);
  if (!ui || !centre) return nullptr;
  const auto hits = ui->raycastAll(*centre);
  if (hits.empty() || !hits.front().gameObject) return nullptr;
  const ns::GameObject* top = hits.front().gameObject;
  const ns::GameObject& own = control.gameObject();
  return top == &own || top->isDescendantOf(own) ? nullptr : top;
}

}  // namespace

Progress AnswerAd::step(Frame& f) {
  if (!start_) start_ = f.now;
  const auto* ads = f.world.system<ns::AdNetworks>();
  const ns::AdNetworks::Overlay* shown = ads ? ads->overlay() : nullptr;
  if (down_) {
    f.input.release(finger_, at_);
    down_ = false;
    return Progress::Done;
  }
  if (!shown) {
    if (seen_) return how_ == How::Watch ? Progress::Done : fail("the ad went before its button was pressed");
    return f.now - *start_ > limit_ ? fail(fmt::format("no ad showed within {:.1f} s", limit_)) : Progress::Running;
  }
  seen_ = true;
  const bool interstitial = shown->kind == ns::AdKind::Interstitial;
  if (how_ == How::Watch || (how_ == How::Skip) == interstitial) {
    if (how_ == How::Watch && !interstitial) return Progress::Running;  // until it ends by itself
    return fail(fmt::format("a {} shows: use \"{}\"", interstitial ? "interstitial" : "video",
                            interstitial ? "close" : "skip or watch"));
  }
  // The overlay's button appears once it may be pressed.
  const ns::GameObject* button = f.world.find("AdOverlay/Button");
  if (!button || !button->activeInHierarchy()) {
    return f.now - *start_ > limit_ + ns::AdNetworks::kVideoSeconds ? fail("the ad's button never appeared")
                                                                    : Progress::Running;
  }
  const auto* rect = button->getComponent<ns::RectTransform>();
  if (!rect) return fail("the ad's button has no RectTransform");
  at_ = rect->screenRect().center();
  f.input.press(finger_, at_);
  down_ = true;
  return Progress::Running;
}

void AnswerAd::abandon(ns::ScriptedInput& input) {
  if (down_) input.release(finger_, at_);
  down_ = false;
}

Progress AnswerPopup::step(Frame& f) {
  if (!start_) start_ = f.now;
  if (!press_) {
    const ns::Component* button = findControl(f.world, op_, arg_);
    if (!button) {
      return f.now - *start_ > limit_ ? fail(fmt::format("no pop-up button bound to {} opened within {:.1f} s",
                                                         describeOp(op_, arg_), limit_))
                                      : Progress::Running;
    }
    // Another pop-up may lie over this one, still closing: its button is pressed once in reach.
    if (const ns::GameObject* over = coveredBy(f.world, *button)) {
      return f.now - *start_ > limit_ ? fail(fmt::format("the pop-up button bound to {} stayed under '{}' for {:.1f} s",
                                                         describeOp(op_, arg_), over->name(), limit_))
                                      : Progress::Running;
    }
    // A pop-up that has just opened is still scaling in: a button pressed then has moved away by
    // the release, which is no click. A person taps it once it stands still.
    if (!settled(*button)) {
      return f.now - *start_ > limit_ ? fail(fmt::format("the pop-up button bound to {} kept moving for {:.1f} s",
                                                         describeOp(op_, arg_), limit_))
                                      : Progress::Running;
    }
    press_ = std::make_unique<PressControl>(op_, arg_, 0, finger_);
  }
  const Progress p = press_->step(f);
  if (p == Progress::Failed) return fail(press_->failure());
  return p;
}

bool AnswerPopup::settled(const ns::Component& button) {
  const auto* rect = button.gameObject().getComponent<ns::RectTransform>();
  if (!rect) return true;  // the press reports it
  const ns::Rect r = rect->screenRect();
  const ns::Vec4 place(r.min, r.size);
  const bool still = lastPlace_ && glm::all(glm::lessThan(glm::abs(place - *lastPlace_), ns::Vec4(0.5f)));
  lastPlace_ = place;
  return still;
}

void AnswerPopup::abandon(ns::ScriptedInput& input) {
  if (press_) press_->abandon(input);
}

}  // namespace automation
