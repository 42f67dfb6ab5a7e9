/*
 * Hands a page's address to the desktop bridge or logs why it can't. The address is tested first
 * because both later branches dereference it.
 */
#include "promo/PromoLinks.h"

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/os/Desktop.h"

void openPromoPage(const ns::Component& from, const std::optional<std::string>& url, const char* what) {
  if (!url) {
    from.logWarn("no address for {} (no configuration was read)", what);
    return;
  }
  if (ns::Desktop* desktop = from.world().system<ns::Desktop>())
    desktop->openUrl(*url);
  else
    from.logWarn("no desktop bridge: {} is not opened", *url);
}
