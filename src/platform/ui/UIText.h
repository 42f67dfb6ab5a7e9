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
  /// The whole of a text being typed out: while `text` is a beginning of it, the label is laid out
  /// for all of it and shows that beginning in place, so each letter appears where the finished
  /// text has it (lines do not re-wrap or re-centre as it grows). Empty, or a `text` that is no
  /// beginning of it: `text` is laid out alone.
  std::string fullText;
};

}  // namespace ns
