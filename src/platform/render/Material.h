#pragma once
// How a renderer's surface looks: colour, an optional picture, emission and the unlit switch.
#include <string>

#include "platform/core/Math.h"

namespace ns {

struct Material {
  static constexpr bool kIsRecord = true;
  Color color{1, 1, 1, 1};     ///< multiplies the texture
  std::string texture;         ///< picture path under assets/ ("" for none); loaded by the renderer
  Color emission{0, 0, 0, 1};  ///< added after lighting
  bool unlit = false;          ///< ignores lights and fog's lighting, shows colour × texture
};

}  // namespace ns
