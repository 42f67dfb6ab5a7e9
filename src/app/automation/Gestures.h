#pragma once
// What automation does with the input layer, one frame at a time: presses on controls found by
// their click binding, key presses, finger drags. Each gesture queues input before a frame and is
// stepped again before the next one.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflect.h"
#include "platform/input/KeyCode.h"

namespace ns {
class Component;
class ScriptedInput;
class World;
}  // namespace ns

namespace automation {

class RunLog;

/// The frame about to run: its world, the scripted input it reads, the unscaled run time (s), and
/// what the run has seen so far (the game events up to this frame).
struct Frame {
  ns::World& world;
  ns::ScriptedInput& input;
  double now;
  const RunLog& log;
};

enum class Progress { Running, Done, Failed };

class Gesture {
 public:
  virtual ~Gesture() = default;
  /// Queues this frame's input. Failed leaves the reason in failure().
  virtual Progress step(Frame& f) = 0;
  /// Lets go of whatever it holds down (the run stops, or the gesture is given up).
  virtual void abandon(ns::ScriptedInput&) {}
  const std::string& failure() const { return failure_; }

 protected:
  Progress fail(std::string why) {
    failure_ = std::move(why);
    return Progress::Failed;
  }

 private:
  std::string failure_;
};

/// The first active, interactable UIButton with an onClick binding to `op` (and `arg`, when given);
/// else the first active UIPointerEvents, in an interactable group, with such an onDown binding.
ns::Component* findControl(const ns::World& world, std::string_view op, const std::optional<ns::OpArg>& arg);
/// The control's screen-rectangle centre (pixels, origin bottom-left); nullopt without a RectTransform.
std::optional<ns::Vec2> controlCentre(const ns::Component& control);
/// "GameUiManager.Playothersoundsource(1)" for messages.
std::string describeOp(std::string_view op, const std::optional<ns::OpArg>& arg);

/// Presses the control bound to `op` at its centre, holds it `seconds` (at least one frame), releases.
/// Fails when no such control is active, or when the press lands on something else.
class PressControl : public Gesture {
 public:
  PressControl(std::string op, std::optional<ns::OpArg> arg, double seconds, int finger);
  Progress step(Frame& f) override;
  void abandon(ns::ScriptedInput& input) override;

 private:
  std::string op_;
  std::optional<ns::OpArg> arg_;
  double seconds_;
  int finger_;
  bool down_ = false;
  bool checked_ = false;
  double since_ = 0;
  ns::Vec2 at_{0};
  ns::Ref<ns::Component> control_;
};

/// Holds a key down for `seconds` (at least one frame).
class PressKey : public Gesture {
 public:
  PressKey(ns::Key key, double seconds) : key_(key), seconds_(seconds) {}
  Progress step(Frame& f) override;
  void abandon(ns::ScriptedInput& input) override;

 private:
  ns::Key key_;
  double seconds_;
  bool down_ = false;
  double since_ = 0;
};

/// One finger from `from` to `to` (fractions of the screen) in `seconds`, moving every frame.
class Drag : public Gesture {
 public:
  Drag(ns::Vec2 from, ns::Vec2 to, double seconds, int finger)
      : from_(from), to_(to), seconds_(seconds), finger_(finger) {}
  Progress step(Frame& f) override;
  void abandon(ns::ScriptedInput& input) override;

 private:
  ns::Vec2 from_, to_;
  double seconds_;
  int finger_;
  bool down_ = false;
  double since_ = 0;
  ns::Vec2 size_{0};
};

/// Waits, without input, until `scene` is the active scene (`scene` set) or the game events have told
/// the mission's outcome (won or lost; RunLog::endedMission); fails after `limit` s.
class WaitFor : public Gesture {
 public:
  WaitFor(std::string scene, double limit) : scene_(std::move(scene)), limit_(limit) {}
  Progress step(Frame& f) override;

 private:
  std::string scene_;  // empty: the mission's outcome
  double limit_;
  std::optional<double> since_;
};

/// The screen size the UI lays out for (pixels).
ns::Vec2 screenSize(const ns::World& world);

}  // namespace automation
