#pragma once
// Lays out the mission page's level buttons: one copy of a template button per level of the game
// scene's level container, bound to MissionSelection.LevelSelected with its number (every text "#"
// in the copy shows the number), in rows of `columns`, so the page follows the game scene when
// levels are added. Runs when created, before the mission page is first shown.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class MissionSelection;

class LevelButtonRow : public ns::Component {
 public:
  ns::Ref<ns::GameObject> buttonTemplate;  ///< an inactive level button: image, button, decoration first
  ns::Ref<MissionSelection> missionPage;   ///< receives the buttons in its levelImages
  std::string gameScene = "GameScene";     ///< the scene whose LevelManager.allLevels is counted
  int columns = 5;
  ns::Vec2 spacing{220, 150};  ///< canvas units between button centres
  int fallbackCount = 6;       ///< levels laid out when the game scene cannot be read

  void onCreate() override;

 private:
  void makeButton(int levelNumber, int count);
};
