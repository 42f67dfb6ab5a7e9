#pragma once
// A level's own sky, fog and ambient light, in place of the scene's, while the level is the one
// played: a night level puts one on its level object with a dark sky and fog and a dim ambient, so
// its lamps' pools of light and the moon carry the scene.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

class LevelAtmosphere : public ns::Component {
 public:
  ns::Color skyColor{0.04f, 0.05f, 0.08f, 1};  ///< the clear colour, seen where nothing is drawn
  ns::Color fogColor{0.04f, 0.05f, 0.08f, 1};
  float fogDensity = 0.02f;  ///< exponential fog, per m
  ns::Color ambientLight{0.08f, 0.09f, 0.13f, 1};

  void onEnable() override;
};
