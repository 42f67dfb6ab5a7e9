/*
 * Drains SDL's event queue on each poll and appends the matching input events to the caller's
 * list, which is never cleared here. A poll sets up controllers the first time, measures the time
 * since the last poll, applies a requested change of look capture, translates the queued events
 * one by one, and last sends the look motion they added up to. Fingers, open controllers, stick
 * and trigger readings live in one state struct and carry over between polls, because SDL reports
 * changes, not what is held. The setters only write that struct, and the next poll acts on it.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include <cmath>
#include <map>
#include <set>

namespace ns {
namespace {

using T = InputEvent::Type;

// Maps by physical key position, not by the letter of the layout. The ranges rely on Key listing
// its letters, digits and function keys in SDL's order without gaps: scancode C is 2 past A, so it
// gives Key::A + 2.
Key keyFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  // SDL numbers 0 after 9, so 0 falls outside this range and has its own case below.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) {
    return static_cast<Key>(static_cast<int>(Key::Alpha1) + (s - SDL_SCANCODE_1));
  }
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    case SDL_SCANCODE_0:
      return Key::Alpha0;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
      return Key::Return;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_AC_BACK:
      return Key::Escape;  // the back key of phones
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_DELETE:
      return Key::Delete;
    case SDL_SCANCODE_UP:
      return Key::UpArrow;
    case SDL_SCANCODE_DOWN:
      return Key::DownArrow;
    case SDL_SCANCODE_LEFT:
      return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT:
      return Key::RightArrow;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightControl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    default:
      return Key::None;
  }
}

Key mouseButtonKey(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return Key::Mouse0;
    case SDL_BUTTON_RIGHT:
      return Key::Mouse1;
    case SDL_BUTTON_MIDDLE:
      return Key::Mouse2;
    default:
      return Key::None;
  }
}

// Size in SDL's window coordinates, the units mouse events use. An id of 0, or one whose window is
// gone, falls back to the window with mouse focus, then keyboard focus; with none of them the size
// is 0 x 0.
Vec2 windowSize(Uint32 windowId) {
  SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  if (!w) w = SDL_GetMouseFocus();
  if (!w) w = SDL_GetKeyboardFocus();
  int width = 0, height = 0;
  if (w) SDL_GetWindowSize(w, &width, &height);
  return {static_cast<float>(width), static_cast<float>(height)};
}

// The raw range is lopsided: -32768 / 32767 comes out just below -1, so the result is clamped to
// -1..1.
float stickValue(Sint16 raw) {
  const float v = static_cast<float>(raw) / 32767.0f;
  return v > 1 ? 1 : v < -1 ? -1 : v;
}

}  // namespace

struct SdlInput::Impl {
  void translate(const SDL_Event& e, std::vector<InputEvent>& out) {
    switch (e.type) {
      case SDL_QUIT:
        out.push_back({.type = T::Quit});
        break;
      case SDL_WINDOWEVENT:
        window(e.window, out);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Stands before the repeat test, so a key held down also counts as the latest use; a key
        // release does not.
        if (e.type == SDL_KEYDOWN) touchInUse_ = false;
        // SDL resends the press while a key is held; only the first one goes on.
        if (e.key.repeat) break;
        if (Key k = keyFromScancode(e.key.keysym.scancode); k != Key::None) {
          out.push_back({.type = e.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp, .key = k});
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        mouseButton(e.button, out);
        break;
      case SDL_MOUSEMOTION:
        mouseMotion(e.motion, out);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        touch(e.tfinger, e.type, out);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        openPad(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        closePad(e.cdevice.which, out);
        break;
      case SDL_CONTROLLERAXISMOTION:
        padAxis(e.caxis, out);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        padButton(e.cbutton, out);
        break;
      default:
        break;
    }
  }

  void window(const SDL_WindowEvent& w, std::vector<InputEvent>& out) {
    if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED) out.push_back({.type = T::FocusGained});
    if (w.event == SDL_WINDOWEVENT_FOCUS_LOST) out.push_back({.type = T::FocusLost});
    // SDL normally follows the closing of the last window with SDL_QUIT, so one close can give two
    // Quit events.
    if (w.event == SDL_WINDOWEVENT_CLOSE) out.push_back({.type = T::Quit});
  }

  // SDL counts y down from the top: in a window 720 high, y = 700 becomes 20.
  static Vec2 mousePixels(Uint32 windowId, int x, int y) {
    const Vec2 size = windowSize(windowId);
    return {static_cast<float>(x), size.y - static_cast<float>(y)};
  }

  void mouseButton(const SDL_MouseButtonEvent& b, std::vector<InputEvent>& out) {
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    if (b.which != SDL_TOUCH_MOUSEID) touchInUse_ = false;
    // The key goes out before the touch test below, so a tap that SDL mirrors as a mouse click
    // presses Mouse0 too.
    if (Key k = mouseButtonKey(b.button); k != Key::None)
      out.push_back({.type = down ? T::KeyDown : T::KeyUp, .key = k});
    // Touches also arrive as mouse events; those are handled as real touches below.
    if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return;
    const Vec2 pos = mousePixels(b.windowID, b.x, b.y);
    // A captured cursor is hidden: its clicks fire, they do not press what lies under it.
    if (down && !mouseFinger_ && touchIds_.empty() && !lookOn_) {
      mouseFinger_ = true;
      out.push_back({.type = T::FingerDown, .finger = 0, .position = pos});
    } else if (!down && mouseFinger_) {
      // The release asks only whether the mouse finger is down, so a press that began before
      // capture was switched on, or before a touch landed, still gets its FingerUp.
      mouseFinger_ = false;
      out.push_back({.type = T::FingerUp, .finger = 0, .position = pos});
    }
  }

  void mouseMotion(const SDL_MouseMotionEvent& m, std::vector<InputEvent>& out) {
    const Vec2 pos = mousePixels(m.windowID, m.x, m.y);
    const Vec2 delta{static_cast<float>(m.xrel), -static_cast<float>(m.yrel)};
    out.push_back({.type = T::MouseMotion, .position = pos, .delta = delta});
    // Motion mirrored from a touch ends here: it neither moves finger 0 nor turns the view.
    if (m.which == SDL_TOUCH_MOUSEID) return;
    touchInUse_ = false;
    if (mouseFinger_) out.push_back({.type = T::FingerMove, .finger = 0, .position = pos});
    // Added up for emitLook, so several motions in one poll make one look event: 3 and 5 counts
    // give 8.
    if (captured_) lookMotion_ += delta;
  }

  void touch(const SDL_TouchFingerEvent& f, Uint32 type, std::vector<InputEvent>& out) {
    const Vec2 size = windowSize(f.windowID);
    // Touch coordinates are fractions of the window from the top left: f.y = 0.25 in a window 800
    // high gives 600.
    const Vec2 pos{f.x * size.x, (1.0f - f.y) * size.y};
    auto it = touchIds_.find(f.fingerId);
    if (type == SDL_FINGERDOWN) {
      touchInUse_ = true;
      if (it != touchIds_.end()) return;
      const int id = lowestFreeId();
      touchIds_[f.fingerId] = id;
      out.push_back({.type = T::FingerDown, .finger = id, .position = pos});
      return;
    }
    // A move or lift of a finger whose press was not seen has no id to report and is dropped.
    if (it == touchIds_.end()) return;
    out.push_back({.type = type == SDL_FINGERUP ? T::FingerUp : T::FingerMove, .finger = it->second, .position = pos});
    // Erased only after the event has read the id through `it`; from here the id is free for the
    // next finger.
    if (type == SDL_FINGERUP) touchIds_.erase(it);
  }

  // Ids are reused from the bottom: with 0 and 2 taken the next finger gets 1. A held mouse button
  // occupies 0, so a touch arriving then starts at 1.
  int lowestFreeId() const {
    std::set<int> used;
    for (auto& [sdlId, id] : touchIds_) used.insert(id);
    if (mouseFinger_) used.insert(0);
    int id = 0;
    while (used.contains(id)) ++id;
    return id;
  }

  // --- game controllers ---
  void openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    if (SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex)) {
      // Keyed by instance id, which the removal event carries; the device index of the added event
      // can change as devices come and go.
      pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
    }
  }

  void closePad(SDL_JoystickID id, std::vector<InputEvent>& out) {
    auto it = pads_.find(id);
    if (it == pads_.end()) return;
    SDL_GameControllerClose(it->second);
    pads_.erase(it);
    // Nothing stays held by a controller that went away.
    out.push_back({.type = T::AxisRelease, .name = "Horizontal"});
    out.push_back({.type = T::AxisRelease, .name = "Vertical"});
    // The stick and trigger are remembered readings, and a removed controller sends no more events
    // to reset them: a stick left at 1 would go on turning the view.
    rightStick_ = Vec2(0);
    fireHeld_ = false;
  }

  // The left stick is passed on as axis events at once. The right stick and the triggers are only
  // stored, for emitLook and the query methods to read.
  void padAxis(const SDL_ControllerAxisEvent& a, std::vector<InputEvent>& out) {
    const float v = stickValue(a.value);
    switch (a.axis) {
      case SDL_CONTROLLER_AXIS_LEFTX:
        stickAxis("Horizontal", v, out);
        break;
      case SDL_CONTROLLER_AXIS_LEFTY:
        stickAxis("Vertical", -v, out);  // the stick reads down as positive
        break;
      case SDL_CONTROLLER_AXIS_RIGHTX:
        rightStick_.x = v;
        break;
      case SDL_CONTROLLER_AXIS_RIGHTY:
        rightStick_.y = -v;
        break;
      case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
        fireHeld_ = v > kTriggerThreshold;
        break;
      case SDL_CONTROLLER_AXIS_TRIGGERLEFT: {
        const bool pulled = v > kTriggerThreshold;
        // Only the crossing of the threshold counts: readings of 0.3, 0.6 and 0.9 make one pull,
        // at 0.6. The flag stays set even if the trigger is let go within the same poll.
        if (pulled && !zoomHeld_) zoomPulled_ = true;
        zoomHeld_ = pulled;
        break;
      }
      default:
        break;
    }
  }

  // A centred stick lets the keyboard drive the axis again.
  static void stickAxis(const char* name, float v, std::vector<InputEvent>& out) {
    if (std::abs(v) < kStickDeadZone) {
      out.push_back({.type = T::AxisRelease, .name = name});
    } else {
      // The value is not rescaled past the dead zone, so the axis steps from released straight to
      // about 0.2.
      out.push_back({.type = T::AxisRaw, .name = name, .value = v});
    }
  }

  void padButton(const SDL_ControllerButtonEvent& b, std::vector<InputEvent>& out) {
    const bool down = b.type == SDL_CONTROLLERBUTTONDOWN;
    switch (b.button) {
      case SDL_CONTROLLER_BUTTON_A:
        out.push_back({.type = down ? T::ButtonDown : T::ButtonUp, .name = "Jump"});
        break;
      case SDL_CONTROLLER_BUTTON_B:
      case SDL_CONTROLLER_BUTTON_START:
        out.push_back({.type = down ? T::KeyDown : T::KeyUp, .key = Key::Escape});
        break;
      default:
        break;
    }
  }

  // --- captured look ---
  void applyCapture() {
    if (lookOn_ == captured_) return;
    // Relative mode needs a window with the mouse in it; without one the look motion still works.
    SDL_SetRelativeMouseMode(lookOn_ ? SDL_TRUE : SDL_FALSE);
    captured_ = lookOn_;
    // Motion gathered under the previous mode is dropped, so switching does not jerk the view.
    lookMotion_ = Vec2(0);
  }

  void emitLook(float dt, std::vector<InputEvent>& out) {
    if (!captured_) return;
    Vec2 turn = lookMotion_;
    // One axis outside the dead zone lets both through, so a slight sideways lean is kept while
    // looking up. A stick gives a rate and needs the frame time, which mouse motion does not: full
    // deflection for 1/60 s adds 2400 / 60 = 40 counts.
    if (std::abs(rightStick_.x) >= kStickDeadZone || std::abs(rightStick_.y) >= kStickDeadZone)
      turn += rightStick_ * (kStickLookRate * dt);
    lookMotion_ = Vec2(0);
    turn *= lookScale_;
    if (invertY_) turn.y = -turn.y;
    if (turn != Vec2(0)) out.push_back({.type = T::LookMotion, .delta = turn});
  }

  float sincePoll() {
    const Uint64 now = SDL_GetPerformanceCounter();
    // The first poll has no earlier time to measure from and gets 0, so the stick adds nothing in
    // it.
    const float dt =
        lastPoll_ ? static_cast<float>(now - lastPoll_) / static_cast<float>(SDL_GetPerformanceFrequency()) : 0;
    lastPoll_ = now;
    return dt > 0.1f ? 0.1f : dt;  // a stalled frame must not spin the view
  }

  void initPads() {
    if (padsInit_) return;
    // Set before the attempt, so a failed start is not tried again on every poll.
    padsInit_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;  // no controllers, the rest works
    padsReady_ = true;
    // Controllers already plugged in report SDL_CONTROLLERDEVICEADDED at the first poll.
  }

  // Controllers are closed while their subsystem still runs, and that is shut down only if
  // initPads started it.
  ~Impl() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (captured_) SDL_SetRelativeMouseMode(SDL_FALSE);
  }

  // SDL's finger ids to the small ids reported; an entry lasts from the finger's press to its
  // lift.
  std::map<SDL_FingerID, int> touchIds_;
  // Open controllers by instance id; the handles are owned here and closed on removal or
  // destruction.
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  // Finger 0 is held down by the left mouse button.
  bool mouseFinger_ = false;
  bool touchInUse_ = false;
  bool lookOn_ = false;    // asked for
  bool captured_ = false;  // relative mode is on
  Vec2 lookMotion_{0};     // captured mouse motion since the last poll, counts (y up)
  float lookScale_ = 1;
  bool invertY_ = false;
  Vec2 rightStick_{0};
  bool fireHeld_ = false;
  bool zoomHeld_ = false;
  // Gathers pulls while a poll's events are translated; zoomReported_ is the finished answer
  // callers read until the next poll.
  bool zoomPulled_ = false;
  bool zoomReported_ = false;
  bool padsInit_ = false;
  bool padsReady_ = false;
  // Performance counter ticks; 0 until the first poll.
  Uint64 lastPoll_ = 0;
};

SdlInput::SdlInput() : impl_(std::make_unique<Impl>()) {}
SdlInput::~SdlInput() = default;

void SdlInput::poll(std::vector<InputEvent>& out) {
  Impl& m = *impl_;
  m.initPads();
  const float dt = m.sincePoll();
  // Comes before the events, so this poll's motion is already treated under the new mode.
  m.applyCapture();
  m.zoomPulled_ = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) m.translate(e, out);
  m.zoomReported_ = m.zoomPulled_;
  // Comes after the events, so it takes in all of this poll's mouse motion and the newest stick
  // reading.
  m.emitLook(dt, out);
}

void SdlInput::setLookCapture(bool on) { impl_->lookOn_ = on; }
// Gives the mode asked for, which relative mode follows at the next poll.
bool SdlInput::lookCapture() const { return impl_->lookOn_; }
void SdlInput::setLookScale(float scale, bool invertY) {
  impl_->lookScale_ = scale;
  impl_->invertY_ = invertY;
}
bool SdlInput::gamepadFireHeld() const { return impl_->fireHeld_; }
bool SdlInput::gamepadZoomPulled() const { return impl_->zoomReported_; }
bool SdlInput::hasGamepad() const { return !impl_->pads_.empty(); }
bool SdlInput::touchInUse() const { return impl_->touchInUse_; }

std::unique_ptr<InputBackend> makeSdlInput() { return std::make_unique<SdlInput>(); }

}  // namespace ns
