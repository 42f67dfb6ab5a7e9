/*
 * Runs tweens of an object's position or scale. Tweens::start turns the named arguments into a
 * Tween, retires a live one in the same slot and appends the new one to a shared list.
 * Tweens::animate then takes each live tween through its delay, begin, apply and, at the end of a
 * cycle, complete. Completions may start or stop tweens while the list is being walked, so tweens
 * are just marked dead and animate erases them after the walk. The functions in namespace tween
 * find the Tweens system through the object's world.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace ns {

namespace {

// Frame times summed in floats fall a hair short of a whole duration; this much counts as done.
constexpr float kEndSlack = 1e-4f;

// Restart and PingPong do not end by themselves: they run until stopped, replaced or left without
// their object.
enum class Loop { None, Restart, PingPong };

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Arguments of all the tween kinds together, so one that the current kind does not use, such as
// "scale" in a move, passes without a message. A newly read argument must be added here too, or
// start reports it as ignored.
constexpr std::array<std::string_view, 15> kKnownArgs{"x",
                                                      "y",
                                                      "z",
                                                      "position",
                                                      "scale",
                                                      "amount",
                                                      "time",
                                                      "delay",
                                                      "easetype",
                                                      "looptype",
                                                      "islocal",
                                                      "ignoretimescale",
                                                      "oncomplete",
                                                      "oncompletetarget",
                                                      "oncompleteparams"};

void report(const GameObject& obj, std::string_view message) {
  logSystem(LogLevel::Error, "tween", fmt::format("object '{}': {}", obj.name(), message));
}

}  // namespace

namespace tween {

Args& Args::set(Arg a) {
  // Replacing in place keeps names unique whatever their case: setting "Time" after "time" leaves
  // one entry with the newer value.
  for (Arg& old : args_)
    if (sameName(old.name, a.name)) return old = std::move(a), *this;
  args_.push_back(std::move(a));
  return *this;
}

const Arg* Args::find(std::string_view name) const {
  for (const Arg& a : args_)
    if (sameName(a.name, name)) return &a;
  return nullptr;
}

}  // namespace tween

struct Tweens::Impl {
  struct Tween {
    Ref<GameObject> obj;
    Target target = Target::Position;
    Mode mode = Mode::To;
    // Axes this tween writes; the others keep the value they have at that moment.
    std::array<bool, 3> axes{};
    Vec3 given{0};  // target, amount or starting value, as the arguments named it
    // Set by begin once the delay is over, or by start for Mode::From. A punch swings about from
    // and takes its strength from given.
    Vec3 from{0}, to{0};
    // elapsed counts within the current cycle and does not include the delay.
    float time = 1, delayLeft = 0, elapsed = 0;
    EaseType ease = EaseType::easeOutExpo;
    Loop loop = Loop::None;
    bool local = false, ignoreTimeScale = false, begun = false, reverse = false, dead = false;
    std::string onComplete;
    // Tells a named target that is gone from none named: in the first case nothing is sent, in the
    // second the tween's own object gets the message.
    bool hasCompleteTarget = false;
    Ref<GameObject> completeTarget;
    OpArg completeParam;
    std::function<void()> completeFn;
    long createdFrame = 0;
  };
  // Held by pointer because a completion can call start and grow the vector while advance still
  // uses a reference to its Tween.
  std::vector<std::unique_ptr<Tween>> tweens;

  // A punch has a slot of its own, so it can run beside a move or scale of the same object, while
  // To, By and From replace one another. Local and world positions share a slot.
  static bool sameSlot(const Tween& a, const Tween& b) {
    return a.target == b.target && (a.mode == Mode::Punch) == (b.mode == Mode::Punch);
  }

  static Vec3 read(const Tween& t) {
    const Transform& tr = t.obj->transform();
    if (t.target == Target::Scale) return tr.localScale();
    return t.local ? tr.localPosition() : tr.position();
  }
  static void write(Tween& t, const Vec3& v) {
    // Starts from the current value so that a tween on x does not undo what something else did to
    // y in the meantime.
    Vec3 cur = read(t);
    for (int i = 0; i < 3; ++i)
      if (t.axes[i]) cur[i] = v[i];
    Transform& tr = t.obj->transform();
    if (t.target == Target::Scale)
      tr.setLocalScale(cur);
    else if (t.local)
      tr.setLocalPosition(cur);
    else
      tr.setPosition(cur);
  }

  static void begin(Tween& t) {
    t.begun = true;
    if (t.mode == Mode::From) return;  // fixed when the tween was asked for
    // Read at the first step after the delay, so the tween sets off from where the object is then,
    // not from where it was when start was called. Looping does not come back here: a repeated By
    // covers the same stretch again instead of adding up.
    t.from = read(t);
    switch (t.mode) {
      case Mode::To:
        t.to = t.from;
        for (int i = 0; i < 3; ++i)
          if (t.axes[i]) t.to[i] = t.given[i];
        break;
      case Mode::By: {
        Vec3 delta = t.given;
        if (t.target == Target::Position) {
          const Transform& tr = t.obj->transform();
          // The amount is given along the object's own axes and turned into the space being
          // written. The axes are then chosen anew: an amount on x alone, with the object turned
          // 45 degrees about y, moves both x and z.
          delta = (t.local ? tr.localRotation() : tr.rotation()) * t.given;
          for (int i = 0; i < 3; ++i) t.axes[i] = delta[i] != 0;
        }
        t.to = t.from + delta;
        break;
      }
      default:
        t.to = t.from;
        break;
    }
  }

  static void apply(Tween& t, float fraction) {
    // Going back runs the same curve backwards: a quarter into the return, the curve is read at
    // 0.75.
    const float p = t.reverse ? 1 - fraction : fraction;
    Vec3 v;
    for (int i = 0; i < 3; ++i)
      v[i] = t.mode == Mode::Punch ? t.from[i] + punchCurve(t.given[i], p) : ease(t.ease, t.from[i], t.to[i], p);
    write(t, v);
  }

  // The function runs before the named operation, and the target is looked up after it. In a
  // looping tween this happens at the end of every cycle.
  static void complete(Tween& t) {
    if (t.completeFn) t.completeFn();
    if (t.onComplete.empty()) return;
    GameObject* target = t.hasCompleteTarget ? t.completeTarget.get() : t.obj.get();
    if (!target) return;
    // A result of 0 is taken to mean that nothing on the target handled the name.
    if (target->sendMessage(t.onComplete, t.completeParam) == 0)
      logSystem(LogLevel::Warn, "tween",
                fmt::format("object '{}' has no operation '{}' to run on completion", target->name(), t.onComplete));
  }

  // One frame of one tween: the delay first, then the curve; a finished cycle ends, restarts or turns.
  static void advance(Tween& t, float step) {
    if (t.delayLeft > 0) {
      t.delayLeft -= step;
      if (t.delayLeft > 0) return;
      // The part of the step beyond the delay goes to the curve: with 0.1 s left and a step of
      // 0.25 s, the curve gets 0.15 s.
      step = -t.delayLeft;
      t.delayLeft = 0;
    }
    if (!t.begun) begin(t);
    t.elapsed += step;
    // A time of 0 makes this test false at once, so the tween goes straight to its end and the
    // division below is not reached.
    if (t.elapsed < t.time - kEndSlack) {
      apply(t, t.elapsed / t.time);
      return;
    }
    // Finishes exactly at the curve's end, however far the step went past it.
    apply(t, 1);
    // Time left over goes into the next cycle, so loops do not drift: 1.05 s of a 1 s cycle leaves
    // 0.05 s. The max covers a cycle ended slightly early by kEndSlack. One call ends at most one
    // cycle, even for a very long step.
    t.elapsed = std::max(0.0f, t.elapsed - t.time);
    if (t.loop == Loop::None)
      t.dead = true;
    else if (t.loop == Loop::PingPong)
      t.reverse = !t.reverse;
    // Last, when the tween's state is settled: a completion that asks whether the object is still
    // tweening no longer counts a finished one, and one that replaces this tween has its dead mark
    // kept.
    complete(t);
  }
};

Tweens::Tweens() : impl_(std::make_unique<Impl>()) {}
// Defined here because destroying impl_ needs the full Impl type.
Tweens::~Tweens() = default;

namespace {

using Tween = Tweens::Impl::Tween;

// Null stands for both an absent argument and one of the wrong type, so callers keep their default
// in either case; the wrong type is also reported.
const float* number(const tween::Args& args, std::string_view name, const GameObject& obj) {
  const tween::Arg* a = args.find(name);
  if (!a) return nullptr;
  if (const float* f = std::get_if<float>(&a->value)) return f;
  report(obj, fmt::format("argument '{}' should be a number; ignored", name));
  return nullptr;
}

const std::string* text(const tween::Args& args, std::string_view name, const GameObject& obj) {
  const tween::Arg* a = args.find(name);
  if (!a) return nullptr;
  if (const std::string* s = std::get_if<std::string>(&a->value)) return s;
  report(obj, fmt::format("argument '{}' should be a name; ignored", name));
  return nullptr;
}

bool flag(const tween::Args& args, std::string_view name, const GameObject& obj) {
  const tween::Arg* a = args.find(name);
  if (!a) return false;
  if (const bool* b = std::get_if<bool>(&a->value)) return *b;
  // Numbers count as flags too: 0 is false, anything else true.
  if (const float* f = std::get_if<float>(&a->value)) return *f != 0;
  report(obj, fmt::format("argument '{}' should be true or false; ignored", name));
  return false;
}

// The vector argument, or the axes named one by one; false when no axis is named.
bool readAxes(Tween& t, const tween::Args& args, std::string_view vectorName, const GameObject& obj) {
  // A valid vector wins: "x", "y" and "z" are then not looked at. One of the wrong type is
  // reported and the single axes still get their turn.
  if (const tween::Arg* a = args.find(vectorName)) {
    if (const Vec3* v = std::get_if<Vec3>(&a->value)) {
      t.given = *v;
      t.axes = {true, true, true};
      return true;
    }
    report(obj, fmt::format("argument '{}' should be a vector; ignored", vectorName));
  }
  static constexpr std::array<std::string_view, 3> kAxes{"x", "y", "z"};
  for (int i = 0; i < 3; ++i)
    if (const float* f = number(args, kAxes[i], obj)) t.given[i] = *f, t.axes[i] = true;
  return t.axes[0] || t.axes[1] || t.axes[2];
}

void readTiming(Tween& t, const tween::Args& args, const GameObject& obj) {
  // Negative times and delays become 0.
  if (const float* f = number(args, "time", obj)) t.time = std::max(0.0f, *f);
  if (const float* f = number(args, "delay", obj)) t.delayLeft = std::max(0.0f, *f);
  if (const std::string* e = text(args, "easetype", obj)) {
    if (auto type = easeFromName(*e))
      t.ease = *type;
    else
      report(obj, fmt::format("unknown ease type '{}'; using linear", *e)), t.ease = EaseType::linear;
  }
  if (const std::string* l = text(args, "looptype", obj)) {
    if (sameName(*l, "none"))
      t.loop = Loop::None;
    else if (sameName(*l, "loop"))
      t.loop = Loop::Restart;
    else if (sameName(*l, "pingPong"))
      t.loop = Loop::PingPong;
    else
      report(obj, fmt::format("unknown loop type '{}'; playing once", *l));
  }
  t.local = flag(args, "islocal", obj);
  t.ignoreTimeScale = flag(args, "ignoretimescale", obj);
}

void readCompletion(Tween& t, const tween::Args& args, const GameObject& obj) {
  if (const tween::Arg* a = args.find("oncomplete")) {
    // A name and a function go to separate fields; the target and the parameter below are used
    // with the name, as the function is called without arguments.
    if (auto* s = std::get_if<std::string>(&a->value))
      t.onComplete = *s;
    else if (auto* f = std::get_if<std::function<void()>>(&a->value))
      t.completeFn = *f;
    else
      report(obj, "argument 'oncomplete' should be an operation name or a function; ignored");
  }
  if (const tween::Arg* a = args.find("oncompletetarget")) {
    if (auto* r = std::get_if<Ref<GameObject>>(&a->value))
      t.completeTarget = *r, t.hasCompleteTarget = true;
    else
      report(obj, "argument 'oncompletetarget' should be an object; ignored");
  }
  if (const tween::Arg* a = args.find("oncompleteparams")) {
    if (auto* f = std::get_if<float>(&a->value))
      t.completeParam = *f;
    else if (auto* b = std::get_if<bool>(&a->value))
      t.completeParam = *b;
    else if (auto* s = std::get_if<std::string>(&a->value))
      t.completeParam = *s;
    else
      report(obj, "argument 'oncompleteparams' should be a number, a flag or a text; ignored");
  }
}

}  // namespace

void Tweens::start(GameObject& obj, Target target, Mode mode, const tween::Args& args) {
  // An unknown name is just reported; the rest of the tween goes ahead.
  for (const tween::Arg& a : args.all())
    if (std::none_of(kKnownArgs.begin(), kKnownArgs.end(), [&](std::string_view k) { return sameName(k, a.name); }))
      report(obj, fmt::format("unknown tween argument '{}'; ignored", a.name));
  auto t = std::make_unique<Tween>();
  t->obj.reset(&obj);
  t->target = target;
  t->mode = mode;
  const std::string_view vectorName =
      (mode == Mode::By || mode == Mode::Punch) ? "amount" : (target == Target::Scale ? "scale" : "position");
  // Checked before anything is changed, so a call without axes leaves the object's running tweens
  // alone.
  if (!readAxes(*t, args, vectorName, obj)) {
    report(obj, fmt::format("tween names no axis (\"x\", \"y\", \"z\" or \"{}\"); not started", vectorName));
    return;
  }
  readTiming(*t, args, obj);
  readCompletion(*t, args, obj);
  // animate passes over a tween in the frame it was made, so its first step comes in a later frame
  // wherever in the frame start was called.
  t->createdFrame = obj.world().frameCount();
  // The replaced tween stops where it is and its completion does not run.
  for (auto& other : impl_->tweens)
    if (!other->dead && other->obj == &obj && Impl::sameSlot(*other, *t)) other->dead = true;
  if (mode == Mode::From) {
    // The present value becomes the goal and the object jumps to the given one at once, even when
    // there is a delay. For an object at x = 2 moved from x = 10, from is 10 and to is 2.
    t->to = Impl::read(*t);
    t->from = t->to;
    for (int i = 0; i < 3; ++i)
      if (t->axes[i]) t->from[i] = t->given[i];
    Impl::write(*t, t->from);
  }
  impl_->tweens.push_back(std::move(t));
}

// Ends the object's tweens where they are, punches included, without running completions.
void Tweens::stop(const GameObject& obj) {
  for (auto& t : impl_->tweens)
    if (t->obj == &obj) t->dead = true;
}

int Tweens::count(const GameObject& obj) const {
  return static_cast<int>(std::count_if(impl_->tweens.begin(), impl_->tweens.end(),
                                        [&](const auto& t) { return !t->dead && t->obj == &obj; }));
}

std::size_t Tweens::size() const {
  // Leaves out tweens whose object is gone, which stay in the list until the next animate.
  return static_cast<std::size_t>(
      std::count_if(impl_->tweens.begin(), impl_->tweens.end(), [](const auto& t) { return !t->dead && t->obj; }));
}

void Tweens::animate(World& world, float dt) {
  auto& list = impl_->tweens;
  const std::size_t n = list.size();  // tweens started by completions wait for the next frame
  for (std::size_t i = 0; i < n; ++i) {
    Tween& t = *list[i];
    if (t.dead) continue;
    if (!t.obj) {
      t.dead = true;  // its object was destroyed: end quietly
      continue;
    }
    // A tween on an inactive object is paused, delay included, and goes on from the same point
    // when the object is active again.
    if (!t.obj->activeInHierarchy() || t.createdFrame == world.frameCount()) continue;
    Impl::advance(t, t.ignoreTimeScale ? world.time().unscaledDeltaTime : dt);
  }
  // Done after the walk, since erasing earlier would shift the indexes and free a Tween still in
  // use.
  std::erase_if(list, [](const auto& t) { return t->dead; });
}

namespace tween {

namespace {
void startOn(GameObject& obj, Tweens::Target target, Tweens::Mode mode, const Args& args) {
  Tweens* service = obj.world().system<Tweens>();
  if (!service) {
    report(obj, "no tween service in this world; tween not started");
    return;
  }
  service->start(obj, target, mode, args);
}
}  // namespace

void moveTo(GameObject& obj, const Args& args) { startOn(obj, Tweens::Target::Position, Tweens::Mode::To, args); }
void moveBy(GameObject& obj, const Args& args) { startOn(obj, Tweens::Target::Position, Tweens::Mode::By, args); }
void moveFrom(GameObject& obj, const Args& args) { startOn(obj, Tweens::Target::Position, Tweens::Mode::From, args); }
void scaleTo(GameObject& obj, const Args& args) { startOn(obj, Tweens::Target::Scale, Tweens::Mode::To, args); }
void scaleFrom(GameObject& obj, const Args& args) { startOn(obj, Tweens::Target::Scale, Tweens::Mode::From, args); }
void punchPosition(GameObject& obj, const Args& args) {
  startOn(obj, Tweens::Target::Position, Tweens::Mode::Punch, args);
}
void punchScale(GameObject& obj, const Args& args) { startOn(obj, Tweens::Target::Scale, Tweens::Mode::Punch, args); }

void stop(GameObject& obj) {
  // Without the service no tween can be running, so there is nothing to report, unlike in startOn.
  if (Tweens* s = obj.world().system<Tweens>()) s->stop(obj);
}

bool isTweening(const GameObject& obj) {
  const Tweens* s = obj.world().system<Tweens>();
  // Also true while a tween is still waiting out its delay or is paused.
  return s && s->count(obj) > 0;
}

}  // namespace tween

}  // namespace ns
