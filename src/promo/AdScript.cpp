#include "promo/AdScript.h"

void AdScript::RunActions(myPage page, int levelNo) {
  // No ad network or configuration is wired in yet: the request is recorded and nothing is shown.
  logInfo("ad actions requested for page {} at level {}", static_cast<int>(page), levelNo);
}
