#pragma once
// A light for the renderer: the sun (directional, along its object's forward axis) or a point light.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ns {

enum class LightType { Directional, Point };

class Light : public Component {
 public:
  LightType type = LightType::Directional;  ///< "lightType" in scene files
  Color color{1, 1, 1, 1};
  float intensity = 1;  ///< multiplies colour
  float range = 10;     ///< m, point lights fade to nothing there

  /// Direction the light travels (directional lights): the object's forward axis.
  Vec3 direction() const;
};

}  // namespace ns
