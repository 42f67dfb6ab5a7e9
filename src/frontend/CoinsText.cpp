/*
 * Reads the balance afresh at each call; the label does not follow later changes.
 */
#include "frontend/CoinsText.h"

#include <string>

#include "missions/GameEnums.h"
#include "missions/Profile.h"
#include "platform/ui/UIText.h"

void showCoins(ns::World& world, const ns::Ref<ns::UIText>& text) {
  if (text) text->text = std::to_string(GameSavedData::totalCoins(profileStore(world)));
}
