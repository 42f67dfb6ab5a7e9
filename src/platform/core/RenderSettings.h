#pragma once
// A scene's lighting and fog settings.
#include "platform/core/Math.h"

namespace ns {

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

struct RenderSettings {
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStart = 0;    ///< m, linear mode
  float fogEnd = 300;    ///< m, linear mode
  Color ambientLight{0.2f, 0.2f, 0.22f, 1};
  Color clearColor{0.19f, 0.3f, 0.47f, 1};
};

}  // namespace ns
