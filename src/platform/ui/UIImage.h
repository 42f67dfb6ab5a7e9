#pragma once
// A picture on the overlay, optionally drawn partly filled (health bars, radial timers).
#include "platform/core/Assets.h"
#include "platform/ui/Fraction.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIGraphic.h"

namespace ns {

enum class ImageType { Simple, Filled };
/// For Filled images. fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
/// Radial360 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod { Horizontal, Vertical, Radial360 };

class UIImage : public UIGraphic {
 public:
  Asset<Sprite> sprite;
  /// Simple, or Filled (drawn as far as fillAmount). Written "imageType" in scene files.
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  /// Shown part of a Filled image; always within 0..1 whatever is assigned.
  Fraction fillAmount = 1;
};

}  // namespace ns
