#pragma once
// The UI service of a world: screen size, the overlay hit test, delivery of pointer presses, drags
// and releases to components, button clicks, and the alpha cross-fades. Draws nothing.
// Add it after the Input service, so that it sees the touches of the same frame.
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/System.h"

namespace ns {

class GameObject;
class Component;
class UIGraphic;

/// One graphic under a screen point.
struct UIHit {
  GameObject* gameObject = nullptr;
  UIGraphic* graphic = nullptr;
};

class UISystem : public System {
 public:
  /// What each component type (by its type_info) is to the overlay walk, learnt as types are met.
  using KindCache = std::vector<std::pair<const void*, int>>;

  /// Registers the sprite loader with the world's assets.
  explicit UISystem(World& world);

  /// The window size in pixels (1280x720 until set).
  Vec2 screenSize() const { return screenSize_; }
  void setScreenSize(Vec2 pixels) { screenSize_ = pixels; }

  /// The overlay's graphics under `screenPoint`, top-most first. Only active, enabled graphics with
  /// raycastTarget under a canvas, not in a canvas group that stops blocking raycasts. Canvases draw
  /// in sortingOrder; within one, later siblings and deeper children lie on top.
  std::vector<UIHit> raycastAll(Vec2 screenPoint) const;
  /// Something of the overlay lies under `screenPoint`.
  bool isPointerOverUI(Vec2 screenPoint) const { return !raycastAll(screenPoint).empty(); }
  /// The finger (this frame's touch with that id) lies over the overlay.
  bool isPointerOverUI(int fingerId) const;
  /// Any finger down, or the mouse when none is, lies over the overlay.
  bool isPointerOverUI() const;
  /// The component that took the press of `fingerId`, while that finger is down.
  Component* pressTarget(int fingerId) const;

  /// Finds the scene object under a screen point that the overlay does not cover (a collider seen
  /// by the main camera), so presses and drags also reach 3D objects; none until one is set.
  using WorldPicker = std::function<GameObject*(Vec2 screenPoint)>;
  void setWorldPicker(WorldPicker picker) { picker_ = std::move(picker); }

  /// Runs `g`'s cross-fade in the animation phase until it ends.
  void trackFade(UIGraphic& g);

  /// Keeps canvases and layouts current, then delivers this frame's touches.
  void beginFrame(World& world, float unscaledDt) override;
  void animate(World& world, float dt) override;
  void sceneUnloading(World&) override { presses_.clear(); }

 private:
  struct Press {
    int fingerId;
    Ref<Component> target;
    Vec2 pressPosition;
    Vec2 lastPosition;
  };
  /// The taker of a press at `p`: walks up from the top-most hit (or, off the overlay, the picked
  /// scene object) to the first component that takes it.
  Component* takerAt(Vec2 p) const;
  void dispatch(World& world);
  Press* press(int fingerId);

  World* world_;
  Vec2 screenSize_{1280, 720};
  std::vector<Press> presses_;
  std::vector<Ref<UIGraphic>> fades_;
  WorldPicker picker_;
  mutable KindCache kinds_;  // a cache only: raycasts are const queries
};

}  // namespace ns
