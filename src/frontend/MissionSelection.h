#pragma once
// The mission page: one button per level, open up to the number of open levels; choosing an open
// level shows the loading picture and opens the loading scene, which then loads the game scene.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

class MissionSelection : public ns::Component {
 public:
  /// The current mission page, set when it first starts.
  inline static ns::Ref<MissionSelection> _instance;
  /// The level last chosen (1-based), kept after the menu scene is gone; 1 when the program starts.
  inline static int chosenLevel = 1;

  /// One per level in level order; each carries a button, and its first child is the open-level decoration.
  std::vector<ns::Ref<ns::UIImage>> levelImages;
  int lvlNumber = 1;  ///< the level last chosen on this page (1-based)
  ns::Ref<ns::UIText> coinsText;
  ns::Ref<ns::GameObject> loadingImg;

  void LevelSelected(int levelNumber);
  void BackBtnClicked() {}
  void UpdateCoinsText();
  /// Leaves the name of the scene the loading screen loads.
  void LoadGame(const std::string& levelName);

  void onStart() override { _instance = this; }
  void onEnable() override;

 private:
  void openLevels();
};
