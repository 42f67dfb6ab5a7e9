#pragma once
// The root of a screen-space overlay. Its units scale to the window from a reference resolution;
// under it, world positions are screen pixels (origin bottom-left). Its pivot is the screen's centre,
// so a child placed at local position (0, 0) sits in the middle of the screen.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace ns {

class Canvas final : public Component {
 public:
  /// The layout's design size in canvas units.
  Vec2 referenceResolution{1280, 720};
  /// 0 scales with the width, 1 with the height, in between a logarithmic blend.
  float matchWidthOrHeight = 0.5f;
  /// Scales by the smaller of the width's and the height's scales instead, so the whole reference
  /// rectangle fits the screen: a page laid out at the reference size is never cut off, on any
  /// window shape (the canvas grows past the reference size in the other direction).
  bool expand = false;
  /// Canvases with a higher order draw on top (and are hit first).
  int sortingOrder = 0;

  /// The window's size in pixels (the UI service's screen size; the reference without one).
  Vec2 screenSize() const;
  /// Pixels per canvas unit.
  float scaleFactor() const;
  /// The canvas rectangle's size in canvas units (screen / scale).
  Vec2 size() const;
  /// The canvas rectangle in canvas units, relative to its pivot (the centre).
  Rect rect() const;
  /// Places the canvas's object at the screen centre with the scale factor (root canvases only).
  void apply();

  void onCreate() override { apply(); }
};

}  // namespace ns
