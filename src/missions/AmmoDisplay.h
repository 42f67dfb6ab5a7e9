#pragma once
// The HUD's ammunition line: magazine / reserve of the rifle in hand, and a reload indicator.
//
// Rifles report to it every frame through `instance` (as they write the look camera's field of
// view), so any rifle kind shows here: call `showAmmo` from the rifle's frame step with its loaded
// rounds, its reserve, and whether and how far it is reloading. A frame without a report keeps
// the last one on screen.
#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class AmmoDisplay : public ns::Component {
 public:
  inline static ns::Ref<AmmoDisplay> instance;
  ns::Ref<ns::UIText> ammoText;             ///< shows "magazine / reserve"
  ns::Ref<ns::GameObject> reloadIndicator;  ///< shown while reloading
  ns::Ref<ns::UIImage> reloadFill;          ///< filled image: how far the reload has come (0 to 1)

  /// The rifle in hand: rounds loaded, rounds in reserve, reloading and the reload's progress (0-1).
  void showAmmo(int magazine, int reserve, bool reloading, float progress);

  void onCreate() override;

 private:
  int shownMagazine_ = -1;
  int shownReserve_ = -1;
};
