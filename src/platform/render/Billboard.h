#pragma once
// Turns its object's renderer to face whichever camera draws it (a quad then shows its front), for
// blood and impact effects. Billboards draw unlit and blended by the material colour's alpha.
#include "platform/core/Component.h"

namespace ns {

class Billboard : public Component {
 public:
  /// Turns about the world's Y axis only, so the quad stays vertical (smoke, standing decals).
  bool upright = false;
};

}  // namespace ns
