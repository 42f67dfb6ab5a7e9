#pragma once
// The steps of an automation script (--script FILE): a JSON array of objects, each with "at" (s of
// unscaled run time before which the step does not begin) and exactly one action key.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Reflect.h"
#include "platform/input/KeyCode.h"

namespace automation {

/// What "aim" turns the crosshair onto.
enum class AimPart { Head, Body, Leg, Civilian };

/// {"tap_op": "Class.Operation", "arg": v?} or {"hold_op": ..., "arg": v?, "seconds": s}.
struct PressStep {
  std::string op;
  std::optional<ns::OpArg> arg;  ///< only bindings with this argument match, when given
  double seconds = 0;            ///< held this long (0: released the next frame)
};
/// {"key": "F", "seconds": s?}
struct KeyStep {
  ns::Key key = ns::Key::None;
  double seconds = 0;
};
/// {"back": true}
struct BackStep {};
/// {"drag": {"from": [x, y], "to": [x, y], "seconds": s?}}, fractions of the screen, origin bottom-left.
struct DragStep {
  ns::Vec2 from{0};
  ns::Vec2 to{0};
  double seconds = 0.25;
};
/// {"aim": "head"|"body"|"leg"|"civilian", "seconds": limit?, "optional": bool?}
struct AimStep {
  AimPart part = AimPart::Body;
  double limit = 10;      ///< s of run time to find a target and bring the crosshair onto it
  bool optional = false;  ///< no living target within the limit ends the step, not the run
};
/// {"wait": "scene", "scene": NAME, "seconds": limit?} until that scene is the active one, or
/// {"wait": "outcome", "seconds": limit?} until the mission is won or lost.
struct WaitStep {
  enum class For { Scene, Outcome };
  For what = For::Scene;
  std::string scene;
  double limit = 30;  ///< s of run time before the step fails
};
/// {"ad": "close"|"skip"|"watch", "seconds": limit?}: the ad on screen closed by its button, skipped,
/// or watched until it ends by itself.
struct AdStep {
  enum class How { Close, Skip, Watch };
  How how = How::Close;
  double limit = 10;  ///< s of run time for the ad to show
};
/// {"popup": "rate"|"share"|"exit"|"menuad"|"moregames"|"freegift", "answer": "yes"|"no", "seconds": limit?}:
/// the pop-up's yes or no button pressed once the pop-up is open and the button stands still.
struct PopupStep {
  std::string op;                ///< the button's operation ("RatePopUp.RateYes")
  std::optional<ns::OpArg> arg;  ///< its argument, for shared handlers
  double limit = 10;             ///< s of run time for the pop-up to open
};
/// {"quit": true}
struct QuitStep {};

using Action = std::variant<PressStep, KeyStep, BackStep, DragStep, AimStep, WaitStep, AdStep, PopupStep, QuitStep>;

struct Step {
  double at = 0;
  Action action;
};

/// Parses a script's text. On error: nullopt, with `error` naming `source`, the step index and the key.
std::optional<std::vector<Step>> parseScript(std::string_view text, const std::string& source, std::string& error);
/// Reads and parses a script file; a missing or unreadable file is an error naming it.
std::optional<std::vector<Step>> loadScript(const std::filesystem::path& file, std::string& error);

/// The name of an aim part as scripts write it ("head").
std::string_view aimPartName(AimPart part);

}  // namespace automation
