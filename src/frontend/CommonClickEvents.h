#pragma once
// Button handlers any page or scene can bind: they forward to the ad scheduler (skipped while it
// does not exist) or open the menu scene. No state.
#include "platform/core/Component.h"

class CommonClickEvents : public ns::Component {
 public:
  void RateUs();
  void ShareUs();
  void MoreGames();
  void FreeGift();
  void WatchVideoBtn();
  /// Loads "MenuScene" in place of the current scene.
  void OpenMenuPage();
  /// Ends the program (the main menu's quit button).
  void QuitGame();
};
