#pragma once
// A line or block of text on the overlay.
#include <string>

#include "platform/ui/UIGraphic.h"

namespace ns {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class UIText : public UIGraphic {
 public:
  std::string text;
  /// Pixels per em in canvas units.
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
};

}  // namespace ns
