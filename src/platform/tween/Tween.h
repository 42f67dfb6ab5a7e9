#pragma once
// Tweens: move, scale and punch an object's transform over time with named arguments.
//
//   tween::moveFrom(panel, {{"x", -1000}, {"time", 1}, {"easetype", "easeInBack"}});
//   tween::scaleTo(popup, {{"x", 0}, {"y", 0}, {"z", 0}, {"time", 0.2f}, {"oncomplete", "CloseMe"}});
//
// Arguments: "x", "y", "z" (an axis not named is left alone), "position" / "scale" (all axes),
// "amount" (moveBy and punch), "time" (s, default 1), "delay" (s, default 0), "easetype" (a curve name
// of Ease.h, default "easeOutExpo"), "looptype" ("none", "loop", "pingPong"), "islocal" (move in the
// parent's space; UI objects keep screen pixels in their transform position), "ignoretimescale",
// "oncomplete" (an operation name run on "oncompletetarget", default the tweened object, with the
// optional "oncompleteparams"; or a std::function<void()>).
// Tweens advance in the animate phase with game time, so they stand still at time scale 0. A tween
// pauses while its object is inactive and ends quietly when the object is destroyed. A new move (or
// scale) tween on an object replaces the move (or scale) tween running on it. With a loop type the
// completion runs at the end of every cycle (every half for pingPong).
#include <concepts>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/System.h"
#include "platform/tween/Ease.h"

namespace ns {

class GameObject;

namespace tween {

/// One named argument.
struct Arg {
  using Value = std::variant<float, bool, std::string, Vec3, Ref<GameObject>, std::function<void()>>;
  Arg(std::string n, float v) : name(std::move(n)), value(v) {}
  Arg(std::string n, double v) : name(std::move(n)), value(static_cast<float>(v)) {}
  Arg(std::string n, int v) : name(std::move(n)), value(static_cast<float>(v)) {}
  // Only a real bool: lambdas and string literals would otherwise convert to bool.
  template <class B>
  requires std::same_as<B, bool> Arg(std::string n, B v) : name(std::move(n)), value(v) {}
  Arg(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
  Arg(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
  Arg(std::string n, const Vec3& v) : name(std::move(n)), value(v) {}
  Arg(std::string n, GameObject& v) : name(std::move(n)), value(Ref<GameObject>(v)) {}
  Arg(std::string n, GameObject* v) : name(std::move(n)), value(Ref<GameObject>(v)) {}
  Arg(std::string n, std::function<void()> v) : name(std::move(n)), value(std::move(v)) {}
  std::string name;
  Value value;
};

/// Named arguments of one tween, in the order given.
class Args {
 public:
  Args() = default;
  Args(std::initializer_list<Arg> args) : args_(args) {}
  Args& set(Arg a);
  /// The argument of that name (letter case ignored), or nullptr.
  const Arg* find(std::string_view name) const;
  const std::vector<Arg>& all() const { return args_; }

 private:
  std::vector<Arg> args_;
};

/// Moves to "position" or "x"/"y"/"z".
void moveTo(GameObject& obj, const Args& args);
/// Moves by "amount" or "x"/"y"/"z", along the object's own axes.
void moveBy(GameObject& obj, const Args& args);
/// Jumps to "position" or "x"/"y"/"z" at once, then moves back to where it was.
void moveFrom(GameObject& obj, const Args& args);
/// Scales (local scale) to "scale" or "x"/"y"/"z".
void scaleTo(GameObject& obj, const Args& args);
/// Takes the scale "scale" or "x"/"y"/"z" at once, then scales back to its own.
void scaleFrom(GameObject& obj, const Args& args);
/// Shakes the position by "amount" or "x"/"y"/"z" and settles back where it was.
void punchPosition(GameObject& obj, const Args& args);
/// Shakes the scale by "amount" or "x"/"y"/"z" and settles back on its own.
void punchScale(GameObject& obj, const Args& args);
/// Ends every tween of the object without running completions.
void stop(GameObject& obj);
/// True while the object has a tween (running or waiting for its delay).
bool isTweening(const GameObject& obj);

}  // namespace tween

/// The service that runs tweens; add it to the world once (world.addSystem).
class Tweens : public System {
 public:
  /// What a tween drives.
  enum class Target { Position, Scale };
  /// How a tween computes its value from its start.
  enum class Mode { To, By, From, Punch };

  Tweens();
  ~Tweens() override;

  /// Starts a tween on `obj`; bad arguments are logged and fall back to their defaults.
  void start(GameObject& obj, Target target, Mode mode, const tween::Args& args);
  void stop(const GameObject& obj);
  /// Tweens on `obj` still running or waiting.
  int count(const GameObject& obj) const;
  /// All live tweens.
  std::size_t size() const;

  void animate(World& world, float dt) override;

  struct Impl;  // opaque: the running tweens

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace ns
