#pragma once
// The game scene's pause page: Escape or the pause button stops the game clock and shows the page
// (Resume, Settings, Menu); Escape again, or Resume, goes back to the mission. Only while a mission
// is being played: not on the briefing or the result page.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class PauseMenu : public ns::Component {
 public:
  ns::Ref<ns::GameObject> pausePage;
  ns::Ref<ns::GameObject> settingsPanel;  ///< the player's settings, opened from the pause page
  ns::Ref<ns::GameObject> resultPage;     ///< no pausing once it shows

  void Pause();
  void Resume();
  void ShowSettings();
  /// Back from the settings to the pause page.
  void HideSettings();
  bool paused() const { return paused_; }

  void onUpdate() override;
  void onDestroy() override;

 private:
  bool canPause() const;
  bool paused_ = false;
  float scaleBefore_ = 1;  // the time scale the pause replaced
};
