/*
 * Turns presses, key strokes, drags and waits into small state machines, stepped once a frame
 * until they report Done or Failed. An input gesture queues its down event and notes the time on
 * the first step, and lets go on a later one, so that at least one frame sees it held. Controls
 * are looked up by the operation bound to them, and the press goes to the centre of their screen
 * rectangle. While something is held, down_ is set, and abandon() relies on it to release just
 * what is still down.
 */
#include "Gestures.h"

#include <fmt/format.h>

#include "RunLog.h"
#include "platform/core/World.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPointerEvents.h"
#include "platform/ui/UISystem.h"

namespace automation {
namespace {

// Compares int and float by value, so a binding to 1 matches a wanted 1.0. Other pairs must agree
// in both type and value: the string "1" does not match the number 1.
bool sameArg(const ns::OpArg& bound, const ns::OpArg& wanted) {
  auto number = [](const ns::OpArg& a) -> std::optional<double> {
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return *f;
    return std::nullopt;
  };
  if (auto b = number(bound), w = number(wanted); b && w) return *b == *w;
  return bound == wanted;
}

// One matching call among several is enough. Without `arg`, the operation's name alone decides.
bool bound(const std::vector<ns::ButtonCall>& calls, std::string_view op, const std::optional<ns::OpArg>& arg) {
  for (const ns::ButtonCall& c : calls)
    if (c.call == op && (!arg || sameArg(c.arg, *arg))) return true;
  return false;
}

std::string argText(const ns::OpArg& a) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>)
          return "";
        else if constexpr (std::is_same_v<V, std::string>)
          return "\"" + v + "\"";
        else
          return fmt::format("{}", v);
      },
      a);
}

}  // namespace

ns::Vec2 screenSize(const ns::World& world) {
  const auto* ui = world.system<ns::UISystem>();
  return ui ? ui->screenSize() : ns::Vec2(1280, 720);
}

ns::Component* findControl(const ns::World& world, std::string_view op, const std::optional<ns::OpArg>& arg) {
  // Buttons are searched first, so a matching UIButton wins over a UIPointerEvents bound to the
  // same operation.
  for (ns::UIButton* b : world.findObjectsOfType<ns::UIButton>())
    if (b->isInteractable() && bound(b->onClick, op, arg)) return b;
  for (ns::UIPointerEvents* p : world.findObjectsOfType<ns::UIPointerEvents>())
    if (ns::canvasGroupState(p->gameObject()).interactable && bound(p->onDown, op, arg)) return p;
  return nullptr;
}

std::optional<ns::Vec2> controlCentre(const ns::Component& control) {
  const auto* rect = control.gameObject().getComponent<ns::RectTransform>();
  if (!rect) return std::nullopt;
  return rect->screenRect().center();
}

std::string describeOp(std::string_view op, const std::optional<ns::OpArg>& arg) {
  return arg ? fmt::format("{}({})", op, argText(*arg)) : std::string(op);
}

PressControl::PressControl(std::string op, std::optional<ns::OpArg> arg, double seconds, int finger)
    : op_(std::move(op)), arg_(std::move(arg)), seconds_(seconds), finger_(finger) {}

Progress PressControl::step(Frame& f) {
  if (!down_) {
    ns::Component* c = findControl(f.world, op_, arg_);
    if (!c) return fail(fmt::format("no active, interactable button is bound to {}", describeOp(op_, arg_)));
    const auto centre = controlCentre(*c);
    if (!centre)
      return fail(fmt::format("the button '{}' bound to {} has no RectTransform", c->gameObject().name(), op_));
    control_ = c;
    // The point is kept because the release must go where the press went, even if the control
    // moves in between.
    at_ = *centre;
    f.input.press(finger_, at_);
    down_ = true;
    since_ = f.now;
    return Progress::Running;
  }
  if (!checked_) {
    // The press has been delivered: it must have reached the control, not something lying over it.
    checked_ = true;
    const auto* ui = f.world.system<ns::UISystem>();
    const ns::Component* took = ui ? ui->pressTarget(finger_) : nullptr;
    const ns::Component* wanted = control_.get();
    // Game objects are compared, not components, as another component of the same object may have
    // taken the press. A control that is gone by now also counts as a miss.
    if (!wanted || !took || &took->gameObject() != &wanted->gameObject()) {
      // The finger is lifted before failing, or it would stay down after the gesture has ended.
      abandon(f.input);
      return fail(fmt::format("the press at ({:.0f}, {:.0f}) for {} reached {} instead of '{}'", at_.x, at_.y,
                              describeOp(op_, arg_), took ? "'" + took->gameObject().name() + "'" : "nothing",
                              wanted ? wanted->gameObject().name() : std::string("the button")));
    }
  }
  // With 0 seconds the first step presses and the second checks the target and releases.
  if (f.now - since_ < seconds_) return Progress::Running;
  f.input.release(finger_, at_);
  down_ = false;
  return Progress::Done;
}

void PressControl::abandon(ns::ScriptedInput& input) {
  if (down_) input.release(finger_, at_);
  down_ = false;
}

Progress PressKey::step(Frame& f) {
  if (!down_) {
    f.input.keyDown(key_);
    down_ = true;
    since_ = f.now;
    return Progress::Running;
  }
  if (f.now - since_ < seconds_) return Progress::Running;
  f.input.keyUp(key_);
  down_ = false;
  return Progress::Done;
}

void PressKey::abandon(ns::ScriptedInput& input) {
  if (down_) input.keyUp(key_);
  down_ = false;
}

Progress Drag::step(Frame& f) {
  if (!down_) {
    // Measured once at the press, so the whole drag uses one scale.
    size_ = screenSize(f.world);
    f.input.press(finger_, from_ * size_);
    down_ = true;
    since_ = f.now;
    return Progress::Running;
  }
  // Clamping to 1 ends the drag exactly at to_, however late the frame; a duration of 0 jumps
  // there without dividing by zero. From (0.2, 0.5) to (0.8, 0.5) on a 1280x720 screen, half the
  // time gives (640, 360).
  const double u = seconds_ > 0 ? std::min(1.0, (f.now - since_) / seconds_) : 1.0;
  const ns::Vec2 at = glm::mix(from_, to_, static_cast<float>(u)) * size_;
  f.input.move(finger_, at);
  if (u < 1) return Progress::Running;
  f.input.release(finger_, at);
  down_ = false;
  return Progress::Done;
}

void Drag::abandon(ns::ScriptedInput& input) {
  if (down_) input.release(finger_);
  down_ = false;
}

Progress WaitFor::step(Frame& f) {
  // The limit counts from the first step, not from construction, so a wait queued behind other
  // gestures loses no time.
  if (!since_) since_ = f.now;
  const bool reached = scene_.empty() ? f.log.endedMission() != nullptr : f.world.scenes().activeName() == scene_;
  // Tested before the limit, so a goal reached in a late frame still counts as Done.
  if (reached) return Progress::Done;
  if (f.now - *since_ > limit_)
    return fail(scene_.empty() ? fmt::format("the mission had no outcome within {} s", limit_)
                               : fmt::format("the scene '{}' was not active within {} s (active: '{}')", scene_, limit_,
                                             f.world.scenes().activeName()));
  return Progress::Running;
}

}  // namespace automation
