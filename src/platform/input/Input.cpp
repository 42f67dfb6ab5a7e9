/*
 * Turns a stream of device events into per-frame state that other code can query. A frame clears
 * the marks of the previous one, polls the back end into pending_, applies events until one has to
 * wait, then derives the touch list and the axis values from the result. Keys are stored by the
 * code the device sent, and a player's bindings come in only when a key is read. Named buttons and
 * axes combine those keys with values set directly by events.
 */
#include "platform/input/Input.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/ScriptedInput.h"

namespace ns {
namespace {

// The index of a name is its AxisId, so the order must match that enum: "Mouse X" at 2 is kMouseX.
// kButtonNames follows ButtonId in the same way.
constexpr std::array<std::string_view, 4> kAxisNames = {"Horizontal", "Vertical", "Mouse X", "Mouse Y"};
constexpr std::array<std::string_view, 2> kButtonNames = {"Jump", "Fire1"};

bool isFingerEvent(InputEvent::Type t) {
  using T = InputEvent::Type;
  return t == T::FingerDown || t == T::FingerMove || t == T::FingerUp || t == T::FingerCancel;
}

}  // namespace

Input::Input(std::unique_ptr<InputBackend> backend) : backend_(std::move(backend)) {
  if (!backend_) backend_ = std::make_unique<ScriptedInput>();
}

Input::~Input() = default;

// The cast yields nullptr when the back end is of another type, so callers have to check the
// result.
ScriptedInput* Input::scripted() const { return dynamic_cast<ScriptedInput*>(backend_.get()); }

void Input::beginFrame(World&, float unscaledDt) { update(unscaledDt); }

void Input::update(float unscaledDt) {
  // Must run before any event is applied: with the change marks cleared, the first waiting event
  // is always accepted, so pending_ moves on by at least one event a frame.
  startFrame();
  backend_->poll(pending_);
  // Stops at the first refused event and keeps it with all later ones. F down, up, down in one
  // poll takes three frames: pressed, released, pressed.
  std::size_t used = 0;
  while (used < pending_.size() && apply(pending_[used])) ++used;
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
  buildTouches();
  smoothAxes(unscaledDt);
}

void Input::startFrame() {
  // Ended fingers stay through the frame that reports them and are dropped here, which frees their
  // id for a new touch.
  std::erase_if(fingers_, [](const Finger& f) { return f.ended; });
  for (Finger& f : fingers_) {
    f.previous = f.position;
    f.began = false;
  }
  // Taken before this frame's events change anything, so getButtonDown and getButtonUp can compare
  // the state before and after.
  for (int b = 0; b < kButtonCount; ++b) buttonsBefore_[b] = buttonHeld(b);
  keysChanged_.fill(false);
  virtualChanged_.fill(false);
  mouseDelta_ = Vec2(0);
  lookDelta_ = Vec2(0);
  focusChanged_ = false;
}

// Events are applied in order. One that would undo a change made earlier in this frame (a release
// of a finger, key or button pressed in this frame) waits for the next frame with everything after
// it, so a tap shorter than a frame is still seen as a press and then a release.
bool Input::apply(const InputEvent& e) {
  using T = InputEvent::Type;
  if (isFingerEvent(e.type)) return applyFinger(e);
  switch (e.type) {
    case T::KeyDown:
      return applyKey(e.key, true);
    case T::KeyUp:
      return applyKey(e.key, false);
    case T::ButtonDown:
      return applyButton(e.name, true);
    case T::ButtonUp:
      return applyButton(e.name, false);
    case T::MouseMotion:
      // Several motions in one frame add up, while the position keeps just the latest.
      mouseDelta_ += e.delta;
      mousePosition_ = e.position;
      return true;
    case T::LookMotion:
      lookDelta_ += e.delta;
      return true;
    case T::AxisRaw:
      applyAxis(e.name, true, e.value);
      return true;
    case T::AxisRelease:
      applyAxis(e.name, false, 0);
      return true;
    case T::Quit:
      quit_ = true;
      return true;
    case T::FocusGained:
    case T::FocusLost: {
      const bool gained = e.type == T::FocusGained;
      // A repeated focus state is dropped. A second real change waits, so losing and regaining
      // focus within one poll shows as two frames with focusChanged().
      if (gained == focus_) return true;
      if (focusChanged_) return false;
      focus_ = gained;
      focusChanged_ = true;
      return true;
    }
    default:
      return true;
  }
}

bool Input::applyFinger(const InputEvent& e) {
  using T = InputEvent::Type;
  // Finger 0 doubles as the mouse pointer. A cancel is left out because it carries no meaningful
  // position.
  if (e.finger == 0 && e.type != T::FingerCancel) mousePosition_ = e.position;
  if (ignoredFingers_.contains(e.finger)) {
    // The lift ends the ignoring, so the same id can start a normal touch later.
    if (e.type == T::FingerUp || e.type == T::FingerCancel) ignoredFingers_.erase(e.finger);
    return true;
  }
  Finger* f = finger(e.finger);
  if (e.type == T::FingerDown) {
    // A second down for a finger that is still down is dropped as a duplicate.
    if (f) return !f->ended;  // down again after an up in this frame: next frame
    if (!multiTouch_ && !fingers_.empty()) {
      ignoredFingers_.insert(e.finger);
      return true;
    }
    fingers_.push_back({e.finger, e.position, e.position, true});
    return true;
  }
  if (!f || f->ended) return true;  // unknown finger, or one already lifted: nothing to do
  if (e.type == T::FingerMove) {
    f->position = e.position;
    return true;
  }
  // A cancel waits here as well, so each finger is reported as Began before it is Ended or
  // Canceled.
  if (f->began) return false;  // released in the frame it began: seen as ended next frame
  if (e.type == T::FingerUp) f->position = e.position;
  f->ended = true;
  f->canceled = e.type == T::FingerCancel;
  return true;
}

bool Input::applyKey(Key k, bool down) {
  if (k == Key::None || k == Key::Count) return true;
  const int i = static_cast<int>(k);
  // Repeated downs of a held key, such as keyboard auto-repeat, change nothing and don't count as
  // a new press.
  if (keys_[i] == down) return true;
  if (keysChanged_[i]) return false;
  keys_[i] = down;
  keysChanged_[i] = true;
  return true;
}

bool Input::applyButton(const std::string& name, bool down) {
  const int b = buttonId(name);
  if (b < 0) {
    warnOnce("button", name);
    return true;
  }
  if (virtualButtons_[b] == down) return true;
  if (virtualChanged_[b]) return false;
  virtualButtons_[b] = down;
  virtualChanged_[b] = true;
  return true;
}

// An override replaces the axis target until it is released; after that the keys or the mouse
// motion count again.
void Input::applyAxis(const std::string& name, bool set, float value) {
  const int a = axisId(name);
  if (a < 0) {
    warnOnce("axis", name);
    return;
  }
  axes_[a].overridden = set;
  axes_[a].overrideValue = value;
}

void Input::buildTouches() {
  touches_.clear();
  for (const Finger& f : fingers_) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    // A finger going from (10, 10) to (14, 10) gives (4, 0) and Moved. One that moves away and
    // returns within the frame gives zero and Stationary.
    t.deltaPosition = f.began ? Vec2(0) : f.position - f.previous;
    if (f.began)
      t.phase = TouchPhase::Began;
    else if (f.ended)
      t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
    else
      t.phase = t.deltaPosition != Vec2(0) ? TouchPhase::Moved : TouchPhase::Stationary;
    touches_.push_back(t);
    // fingers_ is in the order of touching, so the first entry is the oldest finger still tracked.
    if (!multiTouch_) break;
  }
}

const std::vector<std::pair<std::string, Key>>& Input::keyActions() {
  static const std::vector<std::pair<std::string, Key>> actions = {
      {"Fire", Key::F}, {"Scope", Key::Z}, {"Jump", Key::Space}, {"Forward", Key::W},
      {"Back", Key::S}, {"Left", Key::A},  {"Right", Key::D},
  };
  return actions;
}

bool Input::setKeyBinding(std::string_view action, Key key) {
  for (const auto& [name, defaultKey] : keyActions()) {
    if (name != action) continue;
    // The table is indexed by the default key. Binding "Fire" to G stores G at F, so a query for F
    // reads the state of G. Key::None means no redirection. The lookup takes a single step, so two
    // actions can swap keys without a loop.
    boundTo_[static_cast<int>(defaultKey)] = key == defaultKey ? Key::None : key;
    return true;
  }
  return false;
}

Key Input::keyBinding(std::string_view action) const {
  for (const auto& [name, defaultKey] : keyActions())
    if (name == action) return bound(defaultKey);
  return Key::None;
}

// Reads keys_ directly, bypassing the bindings. When several keys go down in one frame, the lowest
// key code wins, not the earliest press.
Key Input::firstKeyDown() const {
  for (int k = 1; k < kKeyCount; ++k) {
    const Key key = static_cast<Key>(k);
    if (key == Key::Mouse0 || key == Key::Mouse1 || key == Key::Mouse2) continue;
    if (keys_[static_cast<std::size_t>(k)] && keysChanged_[static_cast<std::size_t>(k)]) return key;
  }
  return Key::None;
}

float Input::axisTarget(AxisId a) const {
  if (axes_[a].overridden) return axes_[a].overrideValue;
  auto pair = [this](Key neg1, Key neg2, Key pos1, Key pos2) {
    // Opposite directions cancel out: A and D together give 1 - 1 = 0. Two keys for the same
    // direction count once. held() follows bindings, so rebinding "Forward" also moves the
    // vertical axis.
    return (held(pos1) || held(pos2) ? 1.0f : 0.0f) - (held(neg1) || held(neg2) ? 1.0f : 0.0f);
  };
  switch (a) {
    case kHorizontal:
      return pair(Key::A, Key::LeftArrow, Key::D, Key::RightArrow);
    case kVertical:
      return pair(Key::S, Key::DownArrow, Key::W, Key::UpArrow);
    case kMouseX:
      return mouseDelta_.x * kMouseAxisScale;
    case kMouseY:
      return mouseDelta_.y * kMouseAxisScale;
    default:
      return 0;
  }
}

// Keyboard axes ramp towards their target at the sensitivity, jump to 0 first when the target
// points the other way, and fall back to 0 at the gravity when no key is held.
void Input::smoothAxes(float dt) {
  for (AxisId a : {kHorizontal, kVertical}) {
    float& v = axes_[a].value;
    const float target = axisTarget(a);
    if (target == 0) {
      v = moveTowards(v, 0, kAxisGravity * dt);
      continue;
    }
    // With v at -0.6, target 1 and dt 0.1, v drops to 0 and then climbs to 0.3 within the same
    // frame.
    if (v != 0 && (v > 0) != (target > 0)) v = 0;
    v = moveTowards(v, target, kAxisSensitivity * dt);
  }
  // Mouse axes skip the smoothing, since the motion already belongs to this frame alone.
  axes_[kMouseX].value = axisTarget(kMouseX);
  axes_[kMouseY].value = axisTarget(kMouseY);
}

// The pointer goes into fingers_, so it must not be kept across an insertion or removal there.
Input::Finger* Input::finger(int id) {
  for (Finger& f : fingers_)
    if (f.id == id) return &f;
  return nullptr;
}

const Touch& Input::touch(int i) const {
  static const Touch kNone{};
  return i >= 0 && i < touchCount() ? touches_[static_cast<std::size_t>(i)] : kNone;
}

std::optional<Key> Input::namedKey(std::string_view name) const {
  auto k = keyFromName(name);
  if (!k) warnOnce("key", name);
  return k;
}

bool Input::getKey(std::string_view name) const {
  auto k = namedKey(name);
  return k && held(*k);
}
bool Input::getKeyDown(std::string_view name) const {
  auto k = namedKey(name);
  return k && pressedNow(*k);
}
bool Input::getKeyUp(std::string_view name) const {
  auto k = namedKey(name);
  return k && releasedNow(*k);
}

// Other numbers map to Key::None, which reads as neither held, pressed nor released.
static Key mouseKey(int b) { return b == 0 ? Key::Mouse0 : b == 1 ? Key::Mouse1 : b == 2 ? Key::Mouse2 : Key::None; }
bool Input::getMouseButton(int b) const { return held(mouseKey(b)); }
bool Input::getMouseButtonDown(int b) const { return pressedNow(mouseKey(b)); }
bool Input::getMouseButtonUp(int b) const { return releasedNow(mouseKey(b)); }

// Expects a valid ButtonId, because b indexes the array unchecked; anything but kJump is treated
// as Fire1.
bool Input::buttonHeld(int b) const {
  if (virtualButtons_[b]) return true;
  if (b == kJump) return held(Key::Space);
  return held(Key::Mouse0) || held(Key::LeftControl);
}

bool Input::getButton(std::string_view name) const {
  const int b = buttonId(name);
  if (b < 0) warnOnce("button", name);
  return b >= 0 && buttonHeld(b);
}
bool Input::getButtonDown(std::string_view name) const {
  const int b = buttonId(name);
  if (b < 0) warnOnce("button", name);
  // Compares the combined state, so pressing the virtual "Jump" while Space is already held gives
  // no second press.
  return b >= 0 && buttonHeld(b) && !buttonsBefore_[b];
}
bool Input::getButtonUp(std::string_view name) const {
  const int b = buttonId(name);
  if (b < 0) warnOnce("button", name);
  return b >= 0 && !buttonHeld(b) && buttonsBefore_[b];
}

float Input::getAxis(std::string_view name) const {
  const int a = axisId(name);
  if (a < 0) warnOnce("axis", name);
  return a < 0 ? 0.0f : axes_[a].value;
}
float Input::getAxisRaw(std::string_view name) const {
  const int a = axisId(name);
  if (a < 0) warnOnce("axis", name);
  return a < 0 ? 0.0f : axisTarget(static_cast<AxisId>(a));
}

int Input::buttonId(std::string_view name) const {
  for (std::size_t i = 0; i < kButtonNames.size(); ++i)
    if (kButtonNames[i] == name) return static_cast<int>(i);
  return -1;
}
int Input::axisId(std::string_view name) const {
  for (std::size_t i = 0; i < kAxisNames.size(); ++i)
    if (kAxisNames[i] == name) return static_cast<int>(i);
  return -1;
}

// The kind is part of the remembered key, so the same unknown name is logged once as a button and
// once as an axis.
void Input::warnOnce(std::string_view what, std::string_view name) const {
  std::string key = fmt::format("{} {}", what, name);
  if (warned_.contains(key)) return;
  logSystem(LogLevel::Error, "input", fmt::format("unknown {} '{}'", what, name));
  warned_.insert(std::move(key));
}

}  // namespace ns
