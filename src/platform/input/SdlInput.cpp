#include "platform/input/SdlInput.h"

#include <SDL.h>

#include <map>
#include <set>

namespace ns {
namespace {

using T = InputEvent::Type;

Key keyFromScancode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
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

Vec2 windowSize(Uint32 windowId) {
  SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  if (!w) w = SDL_GetMouseFocus();
  if (!w) w = SDL_GetKeyboardFocus();
  int width = 0, height = 0;
  if (w) SDL_GetWindowSize(w, &width, &height);
  return {static_cast<float>(width), static_cast<float>(height)};
}

class SdlInput : public InputBackend {
 public:
  void poll(std::vector<InputEvent>& out) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) translate(e, out);
  }

 private:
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
      default:
        break;
    }
  }

  void window(const SDL_WindowEvent& w, std::vector<InputEvent>& out) {
    if (w.event == SDL_WINDOWEVENT_FOCUS_GAINED) out.push_back({.type = T::FocusGained});
    if (w.event == SDL_WINDOWEVENT_FOCUS_LOST) out.push_back({.type = T::FocusLost});
    if (w.event == SDL_WINDOWEVENT_CLOSE) out.push_back({.type = T::Quit});
  }

  static Vec2 mousePixels(Uint32 windowId, int x, int y) {
    const Vec2 size = windowSize(windowId);
    return {static_cast<float>(x), size.y - static_cast<float>(y)};
  }

  void mouseButton(const SDL_MouseButtonEvent& b, std::vector<InputEvent>& out) {
    const bool down = b.type == SDL_MOUSEBUTTONDOWN;
    if (Key k = mouseButtonKey(b.button); k != Key::None)
      out.push_back({.type = down ? T::KeyDown : T::KeyUp, .key = k});
    // Touches also arrive as mouse events; those are handled as real touches below.
    if (b.which == SDL_TOUCH_MOUSEID || b.button != SDL_BUTTON_LEFT) return;
    const Vec2 pos = mousePixels(b.windowID, b.x, b.y);
    if (down && !mouseFinger_ && touchIds_.empty()) {
      mouseFinger_ = true;
      out.push_back({.type = T::FingerDown, .finger = 0, .position = pos});
    } else if (!down && mouseFinger_) {
      mouseFinger_ = false;
      out.push_back({.type = T::FingerUp, .finger = 0, .position = pos});
    }
  }

  void mouseMotion(const SDL_MouseMotionEvent& m, std::vector<InputEvent>& out) {
    const Vec2 pos = mousePixels(m.windowID, m.x, m.y);
    const Vec2 delta{static_cast<float>(m.xrel), -static_cast<float>(m.yrel)};
    out.push_back({.type = T::MouseMotion, .position = pos, .delta = delta});
    if (mouseFinger_ && m.which != SDL_TOUCH_MOUSEID)
      out.push_back({.type = T::FingerMove, .finger = 0, .position = pos});
  }

  void touch(const SDL_TouchFingerEvent& f, Uint32 type, std::vector<InputEvent>& out) {
    const Vec2 size = windowSize(f.windowID);
    const Vec2 pos{f.x * size.x, (1.0f - f.y) * size.y};
    auto it = touchIds_.find(f.fingerId);
    if (type == SDL_FINGERDOWN) {
      if (it != touchIds_.end()) return;
      const int id = lowestFreeId();
      touchIds_[f.fingerId] = id;
      out.push_back({.type = T::FingerDown, .finger = id, .position = pos});
      return;
    }
    if (it == touchIds_.end()) return;
    out.push_back({.type = type == SDL_FINGERUP ? T::FingerUp : T::FingerMove, .finger = it->second, .position = pos});
    if (type == SDL_FINGERUP) touchIds_.erase(it);
  }

  int lowestFreeId() const {
    std::set<int> used;
    for (auto& [sdlId, id] : touchIds_) used.insert(id);
    if (mouseFinger_) used.insert(0);
    int id = 0;
    while (used.contains(id)) ++id;
    return id;
  }

  std::map<SDL_FingerID, int> touchIds_;
  bool mouseFinger_ = false;
};

}  // namespace

std::unique_ptr<InputBackend> makeSdlInput() { return std::make_unique<SdlInput>(); }

}  // namespace ns
