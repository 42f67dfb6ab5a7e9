#pragma once
// Keys of the keyboard and the mouse buttons, by code and by name.
#include <optional>
#include <string_view>

namespace ns {

/// Key codes the game can ask about. The mouse buttons count as keys (Mouse0 is the left button).
enum class Key {
  None,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Alpha0,
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  Space,
  Return,
  Escape,
  Tab,
  Backspace,
  Delete,
  UpArrow,
  DownArrow,
  LeftArrow,
  RightArrow,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Mouse0,
  Mouse1,
  Mouse2,
  Count
};

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

/// A key by name, case-insensitive: "z", "Escape", "space", "left ctrl", "LeftControl", "up", "mouse 0".
std::optional<Key> keyFromName(std::string_view name);
/// The canonical name of a key ("Escape", "Z", "LeftControl").
std::string_view keyName(Key key);

}  // namespace ns
