/*
 * Translates between layer numbers and layer names through one fixed table. A name's position in
 * the table is its layer number, so both directions use the same data: one searches it, the other
 * indexes it. Inserting or reordering entries would renumber layers and break the agreement with
 * the header's constants, such as 2 for "Ignore Raycast" and 5 for "UI".
 */
#include "platform/core/Layers.h"

#include <array>

namespace ns {

namespace {
// Built-in layers first, then the game's own.
constexpr std::array<std::string_view, kLayerCount> kNames = {"Default",
                                                              "TransparentFX",
                                                              "Ignore Raycast",
                                                              "",
                                                              "Water",
                                                              "UI",
                                                              "",
                                                              "",
                                                              "Weapon",
                                                              "Player",
                                                              "Enemy",
                                                              "Effects",
                                                              "Level",
                                                              "Vehicle",
                                                              "Casings",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              "",
                                                              ""};
}  // namespace

// Searches in index order for an exact, case-sensitive match: "Weapon" gives 8, "weapon" gives -1.
// Test for -1 before passing the result to layerBit, because it is not a valid shift count.
int layerFromName(std::string_view name) {
  // An empty name is turned away before the search, so it cannot select a layer.
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<int>(i);
  return -1;
}

std::string layerName(int layer) {
  // The range check has to come before the cast to size_t, which would turn -1 into a huge index;
  // valid numbers are 0 to 31.
  if (layer < 0 || layer >= kLayerCount) return {};
  return std::string(kNames[static_cast<std::size_t>(layer)]);
}

}  // namespace ns
