/*
 * Plays a parsed script by turning one step at a time into a gesture and stepping that gesture
 * once per frame until it is done or fails. frame() is the whole state machine: `next_` is the
 * step that is waiting or running, and `current_` is set only once its gesture has begun. The
 * script finishes at a quit step or after the last step, and a failed gesture ends it with a
 * message.
 */
#include "ScriptPlayer.h"

#include <fmt/format.h>

#include "Aim.h"
#include "PromoGestures.h"

namespace automation {
namespace {

constexpr int kPressFinger = 1;  // finger 0 doubles as the mouse; scripts keep it free
constexpr int kDragFinger = 3;

// Names a step in failure messages, for example "aim head" or "wait outcome". A hold of 0 seconds
// reads as "tap_op".
std::string actionName(const Action& a) {
  return std::visit(
      [](const auto& s) -> std::string {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, PressStep>)
          return (s.seconds > 0 ? "hold_op " : "tap_op ") + s.op;
        else if constexpr (std::is_same_v<S, KeyStep>)
          return "key";
        else if constexpr (std::is_same_v<S, BackStep>)
          return "back";
        else if constexpr (std::is_same_v<S, DragStep>)
          return "drag";
        else if constexpr (std::is_same_v<S, AimStep>)
          return fmt::format("aim {}", aimPartName(s.part));
        else if constexpr (std::is_same_v<S, WaitStep>)
          return s.what == WaitStep::For::Scene ? "wait scene " + s.scene : "wait outcome";
        else if constexpr (std::is_same_v<S, AdStep>)
          return "ad";
        else if constexpr (std::is_same_v<S, PopupStep>)
          return "popup " + s.op;
        else
          return "quit";
      },
      a);
}

}  // namespace

// Quit has no gesture and gives nullptr, so frame() must deal with it before calling this. The ad
// answer is cast by number, so AdStep::How and AnswerAd::How must list their values in the same
// order.
std::unique_ptr<Gesture> ScriptPlayer::gestureFor(const Action& action) const {
  return std::visit(
      [](const auto& s) -> std::unique_ptr<Gesture> {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, PressStep>)
          return std::make_unique<PressControl>(s.op, s.arg, s.seconds, kPressFinger);
        else if constexpr (std::is_same_v<S, KeyStep>)
          return std::make_unique<PressKey>(s.key, s.seconds);
        else if constexpr (std::is_same_v<S, BackStep>)
          return std::make_unique<PressKey>(ns::Key::Escape, 0);
        else if constexpr (std::is_same_v<S, DragStep>)
          return std::make_unique<Drag>(s.from, s.to, s.seconds, kDragFinger);
        else if constexpr (std::is_same_v<S, AimStep>)
          return std::make_unique<AimAt>(s.part, s.limit, kDragFinger, s.optional);
        else if constexpr (std::is_same_v<S, WaitStep>)
          return std::make_unique<WaitFor>(s.what == WaitStep::For::Scene ? s.scene : "", s.limit);
        else if constexpr (std::is_same_v<S, AdStep>)
          return std::make_unique<AnswerAd>(static_cast<AnswerAd::How>(s.how), s.limit, kPressFinger);
        else if constexpr (std::is_same_v<S, PopupStep>)
          return std::make_unique<AnswerPopup>(s.op, s.arg, s.limit, kPressFinger);
        else
          return nullptr;
      },
      action);
}

Driver::Status ScriptPlayer::frame(Frame& f) {
  if (!current_) {
    if (next_ >= steps_.size()) return Status::Finished;
    const Step& step = steps_[next_];
    // "at" is the earliest start, not a fixed one: if the step before ends at 5.0 s, a step with
    // "at" 2 begins in the frame after that.
    if (f.now < step.at) return Status::Running;
    if (std::holds_alternative<QuitStep>(step.action)) return Status::Finished;
    current_ = gestureFor(step.action);
  }
  switch (current_->step(f)) {
    case Progress::Running:
      return Status::Running;
    case Progress::Failed:
      // `current_` stays set on a failure, so a later stop() still abandons this gesture.
      return fail(fmt::format("step {} ({}) at {:.2f} s: {}", next_, actionName(steps_[next_].action), f.now,
                              current_->failure()));
    case Progress::Done:
      break;
  }
  // The next step begins in the next frame, so what this one queued is seen first.
  current_.reset();
  ++next_;
  return Status::Running;
}

// Has the gesture in progress give up through its abandon(); between steps there is nothing to do.
void ScriptPlayer::stop(ns::ScriptedInput& input) {
  if (current_) current_->abandon(input);
}

}  // namespace automation
