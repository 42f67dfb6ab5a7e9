#pragma once
// The hit marker around the crosshair: a brief mark on every hit on a zombie, a larger red one for
// a head shot. Shot resolution calls `Show` through `instance`.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class HitMarker : public ns::Component {
 public:
  inline static ns::Ref<HitMarker> instance;
  ns::Ref<ns::GameObject> marker;      ///< shown for a hit
  ns::Ref<ns::GameObject> headMarker;  ///< shown instead for a head shot
  float showTime = 0.18f;              ///< s each mark stays

  /// Shows the mark of one hit, replacing one still shown.
  void Show(bool head);
  void HideMarkers();

  void onCreate() override;
  void onStart() override;
};
