#include "missions/AmmoDisplay.h"

#include <algorithm>
#include <string>

#include "platform/core/Register.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

NS_REGISTER_COMPONENT(AmmoDisplay) {
  t.field("ammoText", &AmmoDisplay::ammoText);
  t.field("reloadIndicator", &AmmoDisplay::reloadIndicator);
  t.field("reloadFill", &AmmoDisplay::reloadFill);
}

void AmmoDisplay::onCreate() { instance = this; }

void AmmoDisplay::showAmmo(int magazine, int reserve, bool reloading, float progress) {
  // The text is rebuilt only when a count changes: a new text is a new texture to lay out.
  if (ammoText && (magazine != shownMagazine_ || reserve != shownReserve_)) {
    ammoText->text = std::to_string(std::max(magazine, 0)) + " / " + std::to_string(std::max(reserve, 0));
    shownMagazine_ = magazine;
    shownReserve_ = reserve;
  }
  if (reloadIndicator && reloadIndicator->activeSelf() != reloading) reloadIndicator->setActive(reloading);
  if (reloadFill && reloading) reloadFill->fillAmount = std::clamp(progress, 0.0f, 1.0f);
}
