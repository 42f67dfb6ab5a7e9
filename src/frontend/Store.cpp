/*
 * Hands the page's coin label to showCoins, the same helper the settings page uses.
 */
#include "frontend/Store.h"

#include "frontend/CoinsText.h"
#include "platform/core/Register.h"

void Store::UpdateCoinsText() { showCoins(world(), coinsText); }

NS_REGISTER_COMPONENT(Store) {
  t.field("coinsText", &Store::coinsText);
  t.op("UpdateCoinsText", &Store::UpdateCoinsText);
}
