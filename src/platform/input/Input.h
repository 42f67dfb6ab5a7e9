#pragma once
// The input service: touches, keys, named buttons and axes of the current frame, read from a back
// end at the start of every frame. Reached as world.system<Input>().
#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/System.h"
#include "platform/input/InputBackend.h"
#include "platform/input/KeyCode.h"
#include "platform/input/Touch.h"

namespace ns {

class ScriptedInput;

class Input : public System {
 public:
  /// Smoothing of the keyboard axes "Horizontal" and "Vertical", in units per second.
  static constexpr float kAxisSensitivity = 3;
  static constexpr float kAxisGravity = 3;
  /// "Mouse X" / "Mouse Y" per pixel of mouse motion.
  static constexpr float kMouseAxisScale = 0.1f;

  /// Reads the given back end; with none, a ScriptedInput (see scripted()).
  explicit Input(std::unique_ptr<InputBackend> backend = nullptr);
  ~Input() override;
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  /// The scripted back end, or nullptr when another one is in use.
  ScriptedInput* scripted() const;
  /// The back end in use (never null).
  InputBackend* backend() const { return backend_.get(); }

  void beginFrame(World& world, float unscaledDt) override;
  /// Processes the back end's pending events as one frame of `unscaledDt` seconds (tests may call it).
  void update(float unscaledDt);

  // --- touches ---
  int touchCount() const { return static_cast<int>(touches_.size()); }
  /// Touch `i` of this frame, in the order the fingers came down; a Began touch when out of range.
  const Touch& touch(int i) const;
  const std::vector<Touch>& touches() const { return touches_; }
  /// When off, only the first finger down is seen; the others are ignored until they lift.
  bool multiTouchEnabled() const { return multiTouch_; }
  void setMultiTouchEnabled(bool on) { multiTouch_ = on; }
  /// Last position of the mouse (or of finger 0), pixels, origin bottom-left.
  Vec2 mousePosition() const { return mousePosition_; }
  /// The view turn asked for in this frame by a captured mouse or a stick: raw mouse counts (y up),
  /// after the player's sensitivity; no touch is involved.
  Vec2 lookDelta() const { return lookDelta_; }

  // --- keys ---
  bool getKey(Key k) const { return held(k); }
  /// Pressed in this frame / released in this frame.
  bool getKeyDown(Key k) const { return pressedNow(k); }
  bool getKeyUp(Key k) const { return releasedNow(k); }
  /// By name ("z", "Escape"); an unknown name logs once and reads false.
  bool getKey(std::string_view name) const;
  bool getKeyDown(std::string_view name) const;
  bool getKeyUp(std::string_view name) const;
  /// Mouse buttons 0 (left), 1 (right), 2 (middle).
  bool getMouseButton(int b) const;
  bool getMouseButtonDown(int b) const;
  bool getMouseButtonUp(int b) const;
  /// The back key (Escape) went down this frame.
  bool backKeyDown() const { return pressedNow(Key::Escape); }

  // --- key bindings ---
  /// The keyboard actions a player can move to other keys ("Fire", "Jump"...), with their default keys.
  static const std::vector<std::pair<std::string, Key>>& keyActions();
  /// From now on the action's default key is read from `key` (Key::None: from the default key
  /// again). False for an unknown action.
  bool setKeyBinding(std::string_view action, Key key);
  /// The key the action is read from now; Key::None for an unknown action.
  Key keyBinding(std::string_view action) const;
  /// The first keyboard key (mouse buttons aside) that went down this frame, as typed, whatever it
  /// is bound to; Key::None when none did.
  Key firstKeyDown() const;

  // --- named buttons and axes ---
  /// "Jump" (Space) and "Fire1" (left mouse, left ctrl). An unknown name logs once and reads false.
  bool getButton(std::string_view name) const;
  bool getButtonDown(std::string_view name) const;
  bool getButtonUp(std::string_view name) const;
  /// "Horizontal", "Vertical" (smoothed, -1..1), "Mouse X", "Mouse Y". Unknown: logged once, 0.
  float getAxis(std::string_view name) const;
  /// The unsmoothed reading: -1, 0 or 1 for the keyboard axes.
  float getAxisRaw(std::string_view name) const;

  // --- window ---
  /// The window was asked to close (stays set).
  bool quitRequested() const { return quit_; }
  /// Asks the program to end after this frame, as closing the window does (a quit button).
  void requestQuit() { quit_ = true; }
  bool hasFocus() const { return focus_; }
  /// The focus changed in this frame.
  bool focusChanged() const { return focusChanged_; }

 private:
  struct Finger {
    int id;
    Vec2 position;
    Vec2 previous;  // position at the start of the frame
    bool began = false;
    bool ended = false;
    bool canceled = false;
  };
  struct Axis {
    float value = 0;
    bool overridden = false;
    float overrideValue = 0;
  };
  enum AxisId { kHorizontal, kVertical, kMouseX, kMouseY, kAxisCount };
  enum ButtonId { kJump, kFire1, kButtonCount };

  void startFrame();
  bool apply(const InputEvent& e);  // false: the event must wait for the next frame
  bool applyFinger(const InputEvent& e);
  bool applyKey(Key k, bool down);
  bool applyButton(const std::string& name, bool down);
  void applyAxis(const std::string& name, bool set, float value);
  void buildTouches();
  void smoothAxes(float dt);
  Finger* finger(int id);
  float axisTarget(AxisId a) const;

  /// The key read for `k`: itself, or the key a player bound its action to.
  Key bound(Key k) const {
    const Key b = k == Key::None || k == Key::Count ? Key::None : boundTo_[static_cast<int>(k)];
    return b == Key::None ? k : b;
  }
  bool held(Key k) const {
    k = bound(k);
    return k != Key::None && k != Key::Count && keys_[static_cast<int>(k)];
  }
  bool pressedNow(Key k) const { return held(k) && keysChanged_[static_cast<int>(bound(k))]; }
  bool releasedNow(Key k) const {
    return k != Key::None && k != Key::Count && !held(k) && keysChanged_[static_cast<int>(bound(k))];
  }
  std::optional<Key> namedKey(std::string_view name) const;
  int buttonId(std::string_view name) const;
  int axisId(std::string_view name) const;
  bool buttonHeld(int b) const;
  bool buttonHeldBefore(int b) const;
  void warnOnce(std::string_view what, std::string_view name) const;

  std::unique_ptr<InputBackend> backend_;
  std::vector<InputEvent> pending_;
  std::vector<Finger> fingers_;
  std::set<int> ignoredFingers_;  // fingers down while multi-touch was off
  std::vector<Touch> touches_;
  std::array<bool, kKeyCount> keys_{};
  std::array<bool, kKeyCount> keysChanged_{};  // changed state this frame
  std::array<Key, kKeyCount> boundTo_{};       // Key::None: the key itself
  std::array<bool, kButtonCount> virtualButtons_{};
  std::array<bool, kButtonCount> virtualChanged_{};
  std::array<bool, kButtonCount> buttonsBefore_{};  // held at the end of the last frame
  std::array<Axis, kAxisCount> axes_{};
  Vec2 mouseDelta_{0};
  Vec2 lookDelta_{0};
  Vec2 mousePosition_{0};
  bool multiTouch_ = true;
  bool quit_ = false;
  bool focus_ = true;
  bool focusChanged_ = false;
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace ns
