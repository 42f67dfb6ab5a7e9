/*
 * Translates between key codes and their spellings. Both the typed name and the canonical names
 * are reduced to one plain form before they are compared, so case and separators don't matter. The
 * lookup tries canonical names first, then the aliases, then single digits. The reverse direction
 * is a plain index into the same name table.
 */
#include "platform/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace ns {
namespace {

// An alias is compared as written against the reduced input, so an entry with a capital, space,
// underscore or hyphen could never match.
struct Alias {
  std::string_view name;  // lower case, without spaces or underscores
  Key key;
};

// Extra spellings beyond the canonical names.
constexpr std::array kAliases = {
    Alias{"enter", Key::Return},     Alias{"esc", Key::Escape},           Alias{"back", Key::Escape},
    Alias{"up", Key::UpArrow},       Alias{"down", Key::DownArrow},       Alias{"left", Key::LeftArrow},
    Alias{"right", Key::RightArrow}, Alias{"leftctrl", Key::LeftControl}, Alias{"rightctrl", Key::RightControl},
    Alias{"ctrl", Key::LeftControl}, Alias{"shift", Key::LeftShift},      Alias{"alt", Key::LeftAlt},
    Alias{"del", Key::Delete},
};

// Indexed by the value of Key, so the order must follow the enum exactly. A key added in the
// middle of the enum needs its name at the same place here, or the names after it shift.
constexpr std::array<std::string_view, kKeyCount> kNames = {"None",       "A",           "B",
                                                            "C",          "D",           "E",
                                                            "F",          "G",           "H",
                                                            "I",          "J",           "K",
                                                            "L",          "M",           "N",
                                                            "O",          "P",           "Q",
                                                            "R",          "S",           "T",
                                                            "U",          "V",           "W",
                                                            "X",          "Y",           "Z",
                                                            "Alpha0",     "Alpha1",      "Alpha2",
                                                            "Alpha3",     "Alpha4",      "Alpha5",
                                                            "Alpha6",     "Alpha7",      "Alpha8",
                                                            "Alpha9",     "Space",       "Return",
                                                            "Escape",     "Tab",         "Backspace",
                                                            "Delete",     "UpArrow",     "DownArrow",
                                                            "LeftArrow",  "RightArrow",  "LeftShift",
                                                            "RightShift", "LeftControl", "RightControl",
                                                            "LeftAlt",    "RightAlt",    "F1",
                                                            "F2",         "F3",          "F4",
                                                            "F5",         "F6",          "F7",
                                                            "F8",         "F9",          "F10",
                                                            "F11",        "F12",         "Mouse0",
                                                            "Mouse1",     "Mouse2"};

// "Left Ctrl" and "left_ctrl" both become "leftctrl". The cast to unsigned char is needed because
// std::tolower is undefined for negative char values.
std::string squeeze(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '_' && c != '-') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<Key> keyFromName(std::string_view name) {
  const std::string n = squeeze(name);
  // A name made only of separators is empty by now. "None" is refused too, so a returned key is a
  // real one, and the loop below can start at 1.
  if (n.empty() || n == "none") return std::nullopt;
  for (int i = 1; i < kKeyCount; ++i)
    if (squeeze(kNames[static_cast<std::size_t>(i)]) == n) return static_cast<Key>(i);
  for (const Alias& a : kAliases)
    if (a.name == n) return a.key;
  // Digits have no entry of their own in the tables: "7" becomes Alpha0 + 7, which is Alpha7. This
  // relies on Alpha0 to Alpha9 being consecutive in the enum.
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9')
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (n[0] - '0'));
  return std::nullopt;
}

// Codes outside the table, Key::Count included, read as "None", which keyFromName does not turn
// back into a key.
std::string_view keyName(Key key) {
  const int i = static_cast<int>(key);
  return i >= 0 && i < kKeyCount ? kNames[static_cast<std::size_t>(i)] : "None";
}

}  // namespace ns
