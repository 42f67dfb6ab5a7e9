#pragma once
// Layer numbers and their names; scene files may use either.
#include <string>
#include <string_view>

namespace ns {

constexpr int kLayerDefault = 0;
constexpr int kLayerIgnoreRaycast = 2;
constexpr int kLayerUI = 5;
constexpr int kLayerCount = 32;

/// The layer's number for a name ("Default", "Ignore Raycast", "Weapon"...), or -1.
int layerFromName(std::string_view name);
/// The name of a layer, or "" when it has none.
std::string layerName(int layer);
/// A culling or ray-cast mask bit.
constexpr unsigned layerBit(int layer) { return 1u << static_cast<unsigned>(layer); }

}  // namespace ns
