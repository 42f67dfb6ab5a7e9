/*
 * Turns the JSON text of an automation script into typed steps, or into one error message that
 * names the source, the step and the key. loadScript() reads the file and hands its text to
 * parseScript(), which runs parseStep() on each array element; action() finds the one action key
 * and has its values checked. These checks throw StepError, which parseScript() alone catches, so
 * the helpers need to know neither the source nor the step index. The first error ends the parse,
 * and no partial script is returned.
 */
#include "Script.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/core/Files.h"
#include "platform/core/JsonDocument.h"

namespace automation {
namespace {

using nlohmann::json;

/// A problem with one key of one step; turned into the message by the caller.
struct StepError {
  std::string key;
  std::string what;
};

// action() looks for keys in this order. A name added here also needs a branch there, or its step
// would be treated as "quit".
constexpr std::array<const char*, 10> kActionKeys = {"tap_op", "hold_op", "key", "back",  "drag",
                                                     "aim",    "wait",    "ad",  "popup", "quit"};

// Times beyond a week of run time are typing mistakes (and 1e400 reads as infinity).
constexpr double kMaxSeconds = 7 * 24 * 3600.0;

double seconds(const json& step, const char* key, double fallback, bool required) {
  if (!step.contains(key)) {
    if (required) throw StepError{key, "is missing (a number of seconds)"};
    return fallback;
  }
  const json& v = step.at(key);
  // The type is tested first because get<double>() on a string would throw the JSON library's own
  // exception, which parseScript() does not catch.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 || v.get<double>() > kMaxSeconds)
    throw StepError{key, "must be a number of seconds >= 0 (at most 604800, a week)"};
  return v.get<double>();
}

// Refuses the step at the first key not listed, so a misspelt optional key is an error and not
// silently ignored. Each list must include "at", which parseStep() has read but which is still in
// the object.
void allowOnly(const json& step, std::initializer_list<const char*> keys) {
  for (const auto& [key, value] : step.items()) {
    bool known = false;
    for (const char* k : keys) known = known || key == k;
    if (!known) throw StepError{key, "is not a key of this action"};
  }
}

std::string operation(const json& step, const char* key) {
  const json& v = step.at(key);
  if (!v.is_string()) throw StepError{key, "must be a string \"Class.Operation\""};
  const std::string op = v.get<std::string>();
  // Only the last dot counts: "ExitPage.Yes" passes, while "Yes", ".Yes" and "ExitPage." are
  // refused for lacking a part.
  const auto dot = op.rfind('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == op.size())
    throw StepError{key, fmt::format("'{}' is not \"Class.Operation\"", op)};
  return op;
}

// The JSON type decides the argument's type, so 1 is an int, 1.0 a float and "1" a string.
// Integers are tested before is_number(), which is true for them too and would turn them into
// floats.
std::optional<ns::OpArg> argument(const json& step) {
  if (!step.contains("arg")) return std::nullopt;
  const json& v = step.at("arg");
  if (v.is_boolean()) return ns::OpArg(v.get<bool>());
  if (v.is_number_integer()) {
    // Read through 64 bits so 2^31 is refused instead of wrapping.
    const bool fits = v.is_number_unsigned()
                          ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                          : v.get<std::int64_t>() >= std::numeric_limits<int>::min();
    if (!fits) throw StepError{"arg", "must be an integer within 32 bits"};
    return ns::OpArg(static_cast<int>(v.get<std::int64_t>()));
  }
  if (v.is_number()) {
    const double d = v.get<double>();
    // Checked while still a double: 1e39 lies beyond the largest float, about 3.4e38, and
    // converting it would be undefined.
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
      throw StepError{"arg", "must be a number within the range of a float"};
    return ns::OpArg(static_cast<float>(d));
  }
  if (v.is_string()) return ns::OpArg(v.get<std::string>());
  throw StepError{"arg", "must be a number, a bool or a string"};
}

// "back" and "quit" carry no value of their own, so false, 1 or "true" is refused rather than read
// as a request.
void mustBeTrue(const json& step, const char* key) {
  if (!step.at(key).is_boolean() || !step.at(key).get<bool>()) throw StepError{key, "must be true"};
}

ns::Vec2 screenPoint(const json& drag, const char* key) {
  if (!drag.contains(key)) throw StepError{std::string("drag.") + key, "is missing ([x, y] fractions of the screen)"};
  const json& v = drag.at(key);
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
    throw StepError{std::string("drag.") + key, "must be [x, y], fractions of the screen"};
  const double x = v[0].get<double>(), y = v[1].get<double>();
  if (!(x >= 0 && x <= 1 && y >= 0 && y <= 1))
    throw StepError{std::string("drag.") + key, "must lie within the screen (0..1)"};
  return {static_cast<float>(x), static_cast<float>(y)};
}

// Keys are checked on two levels: allowOnly() for the step, and the loop below for the inner
// object, whose unknown keys are reported as "drag.name".
Action dragAction(const json& step) {
  allowOnly(step, {"at", "drag"});
  const json& d = step.at("drag");
  if (!d.is_object()) throw StepError{"drag", "must be an object with \"from\", \"to\" and \"seconds\""};
  for (const auto& [key, value] : d.items())
    if (key != "from" && key != "to" && key != "seconds") throw StepError{"drag." + key, "is not a key of a drag"};
  DragStep s;
  s.from = screenPoint(d, "from");
  s.to = screenPoint(d, "to");
  s.seconds = seconds(d, "seconds", s.seconds, false);
  return s;
}

Action aimAction(const json& step) {
  allowOnly(step, {"at", "aim", "seconds", "optional"});
  const json& v = step.at("aim");
  static const std::array<std::pair<const char*, AimPart>, 4> parts = {
      {{"head", AimPart::Head}, {"body", AimPart::Body}, {"leg", AimPart::Leg}, {"civilian", AimPart::Civilian}}};
  AimStep s;
  bool found = false;
  // A value that is no string matches no part, and so ends in the same error as an unknown name.
  for (const auto& [name, part] : parts)
    if (v.is_string() && v.get<std::string>() == name) s.part = part, found = true;
  if (!found) throw StepError{"aim", "must be \"head\", \"body\", \"leg\" or \"civilian\""};
  s.limit = seconds(step, "seconds", s.limit, false);
  if (step.contains("optional")) {
    if (!step.at("optional").is_boolean()) throw StepError{"optional", "must be true or false"};
    s.optional = step.at("optional").get<bool>();
  }
  return s;
}

Action keyAction(const json& step) {
  allowOnly(step, {"at", "key", "seconds"});
  const json& v = step.at("key");
  const auto key = v.is_string() ? ns::keyFromName(v.get<std::string>()) : std::nullopt;
  if (!key) throw StepError{"key", "must name a key (\"F\", \"Escape\", \"space\", ...)"};
  return KeyStep{*key, seconds(step, "seconds", 0, false)};
}

WaitStep waitAction(const json& step) {
  const json& v = step.at("wait");
  WaitStep s;
  // Comparing JSON with a literal is simply false for a value of another type, so a number or an
  // object falls through to the error.
  if (v == "scene") {
    allowOnly(step, {"at", "wait", "scene", "seconds"});
    // A scene wait needs a name: ScriptPlayer hands WaitFor just the name and the limit, so a
    // blank one could not be told from a wait for the outcome.
    if (!step.contains("scene") || !step.at("scene").is_string() || step.at("scene").get<std::string>().empty())
      throw StepError{"scene", "must name the scene to wait for"};
    s.scene = step.at("scene").get<std::string>();
  } else if (v == "outcome") {
    allowOnly(step, {"at", "wait", "seconds"});
    s.what = WaitStep::For::Outcome;
  } else {
    throw StepError{"wait", "must be \"scene\" or \"outcome\""};
  }
  s.limit = seconds(step, "seconds", s.limit, false);
  return s;
}

AdStep adAction(const json& step) {
  allowOnly(step, {"at", "ad", "seconds"});
  const json& v = step.at("ad");
  AdStep s;
  if (v == "close")
    s.how = AdStep::How::Close;
  else if (v == "skip")
    s.how = AdStep::How::Skip;
  else if (v == "watch")
    s.how = AdStep::How::Watch;
  else
    throw StepError{"ad", "must be \"close\", \"skip\" or \"watch\""};
  s.limit = seconds(step, "seconds", s.limit, false);
  return s;
}

// The yes and no buttons of each pop-up, by the operation they are bound to.
PopupStep popupAction(const json& step) {
  // Looks up pop-up and answer in the table and returns the bound operation: "moregames" with "no"
  // gives MoreGamesPopUP.OnButtonClick with the argument "CloseBtn".
  allowOnly(step, {"at", "popup", "answer", "seconds"});
  struct Answer {
    const char* popup;
    const char* answer;
    const char* op;
    // Null where the operation alone identifies the button; set where one handler serves several.
    const char* arg;
  };
  static const Answer answers[] = {
      {"rate", "yes", "RatePopUp.RateYes", nullptr},
      {"rate", "no", "RatePopUp.RateClose", nullptr},
      {"share", "yes", "SharePopUp.ShareYes", nullptr},
      {"share", "no", "SharePopUp.ShareClose", nullptr},
      {"exit", "yes", "ExitPage.Yes", nullptr},
      {"exit", "no", "ExitPage.No", nullptr},
      {"menuad", "yes", "MenuAdHandler.MenuAdImageClick", nullptr},
      {"menuad", "no", "MenuAdHandler.CloseMenuAd", nullptr},
      {"moregames", "yes", "MoreGamesPopUP.OnButtonClick", "MoreGamesBtn1"},
      {"moregames", "no", "MoreGamesPopUP.OnButtonClick", "CloseBtn"},
      {"freegift", "yes", "GiftHandler.Gifts", "WatchVideo"},
      {"freegift", "no", "GiftHandler.Gifts", "CloseBtn"},
  };
  const json& p = step.at("popup");
  // A missing answer becomes JSON null, which equals no row's answer, so it ends in the "answer"
  // error below.
  const json a = step.contains("answer") ? step.at("answer") : json();
  for (const Answer& x : answers)
    if (p == x.popup && a == x.answer) {
      PopupStep s{x.op, x.arg ? std::optional<ns::OpArg>(ns::OpArg(std::string(x.arg))) : std::nullopt, 10};
      s.limit = seconds(step, "seconds", s.limit, false);
      return s;
    }
  // Nothing matched, so this finds which key to blame: a known pop-up means that the answer was
  // wrong or missing.
  bool known = false;
  for (const Answer& x : answers) known = known || p == x.popup;
  if (!known)
    throw StepError{"popup", "must be \"rate\", \"share\", \"exit\", \"menuad\", \"moregames\" or \"freegift\""};
  throw StepError{"answer", "must be \"yes\" or \"no\""};
}

Action action(const json& step) {
  std::vector<std::string> present;
  for (const char* k : kActionKeys)
    if (step.contains(k)) present.emplace_back(k);
  if (present.empty())
    throw StepError{"", "has no action (one of tap_op, hold_op, key, back, drag, aim, wait, ad, popup, quit)"};
  // `present` follows the order of kActionKeys, not of the script: a step with "wait" and "key" is
  // told that "wait" is a second action beside "key".
  if (present.size() > 1) throw StepError{present[1], fmt::format("is a second action beside \"{}\"", present[0])};
  const std::string& a = present.front();
  if (a == "tap_op") {
    allowOnly(step, {"at", "tap_op", "arg"});
    return PressStep{operation(step, "tap_op"), argument(step), 0};
  }
  if (a == "hold_op") {
    allowOnly(step, {"at", "hold_op", "arg", "seconds"});
    // A hold has no default length, so "seconds" is required here, while the other actions that
    // take it fall back to a default.
    return PressStep{operation(step, "hold_op"), argument(step), seconds(step, "seconds", 0, true)};
  }
  if (a == "key") return keyAction(step);
  if (a == "back") {
    allowOnly(step, {"at", "back"});
    mustBeTrue(step, "back");
    return BackStep{};
  }
  if (a == "drag") return dragAction(step);
  if (a == "aim") return aimAction(step);
  if (a == "wait") return waitAction(step);
  if (a == "ad") return adAction(step);
  if (a == "popup") return popupAction(step);
  allowOnly(step, {"at", "quit"});
  mustBeTrue(step, "quit");
  return QuitStep{};
}

Step parseStep(const json& step) {
  if (!step.is_object()) throw StepError{"", "must be an object"};
  Step s;
  // Required, but not compared with the step before: ScriptPlayer keeps the array's order and does
  // not sort by "at".
  s.at = seconds(step, "at", 0, true);
  s.action = action(step);
  return s;
}

}  // namespace

std::optional<std::vector<Step>> parseScript(std::string_view text, const std::string& source, std::string& error) {
  std::string why;
  auto parsed = ns::parseJson(text, ns::kScriptJsonDepth, why);
  if (!parsed) {
    error = fmt::format("{}: {}", source, why);
    return std::nullopt;
  }
  const json& doc = *parsed;
  if (!doc.is_array()) {
    error = fmt::format("{}: a script is a JSON array of steps", source);
    return std::nullopt;
  }
  std::vector<Step> steps;
  // Messages count steps from 0: a second step without a time gives 'step 1: key "at" is missing
  // (a number of seconds)'.
  for (std::size_t i = 0; i < doc.size(); ++i) {
    try {
      steps.push_back(parseStep(doc[i]));
    } catch (const StepError& e) {
      error = e.key.empty() ? fmt::format("{}: step {}: {}", source, i, e.what)
                            : fmt::format("{}: step {}: key \"{}\" {}", source, i, e.key, e.what);
      return std::nullopt;
    }
  }
  return steps;
}

std::optional<std::vector<Step>> loadScript(const std::filesystem::path& file, std::string& error) {
  constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;
  std::string why;
  const auto text = ns::readRegularFile(file, kMaxScriptBytes, why);
  if (!text) {
    error = fmt::format("{}: cannot read the script file: it {}", file.string(), why);
    return std::nullopt;
  }
  return parseScript(*text, file.string(), error);
}

// The reverse of the table in aimAction(). A new part must be added to both, or a failed step
// would show "?" as its name.
std::string_view aimPartName(AimPart part) {
  switch (part) {
    case AimPart::Head:
      return "head";
    case AimPart::Body:
      return "body";
    case AimPart::Leg:
      return "leg";
    case AimPart::Civilian:
      return "civilian";
  }
  return "?";
}

}  // namespace automation
