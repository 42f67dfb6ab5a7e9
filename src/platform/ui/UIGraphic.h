#pragma once
// The base of everything the overlay draws and hits: colour, hit flag and the alpha cross-fade.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ns {

class RectTransform;

class UIGraphic : public Component {
 public:
  Color color;
  /// Hit by the overlay hit test (and so able to receive presses).
  bool raycastTarget = true;

  /// Fades the graphic's alpha multiplier (separate from color.a) to `alpha` over `duration` s, in
  /// game time or, with `ignoreTimeScale`, in real time. A duration of 0 sets it at once. A new
  /// fade replaces the running one and starts from the current value.
  void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  /// The current alpha multiplier of the cross-fade (1 until a fade changes it).
  float fadeAlpha() const { return fadeAlpha_; }
  bool fading() const { return fadeDuration_ > 0; }
  /// The colour to draw with: color, its alpha times the fade and the enclosing canvas groups.
  Color drawColor() const;
  /// The layout rectangle on this object, or nullptr.
  RectTransform* rectTransform() const;

  /// Advances the running fade (called by the UI service); false once none is running.
  bool advanceFade(float gameDt, float realDt);

 private:
  float fadeAlpha_ = 1;
  float fadeFrom_ = 1;
  float fadeTo_ = 1;
  float fadeDuration_ = 0;
  float fadeElapsed_ = 0;
  bool fadeRealTime_ = false;
};

}  // namespace ns
