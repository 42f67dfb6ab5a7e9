#pragma once
// The ad test scene's dummy pages: each opens alone and asks the scheduler for its ad actions.
#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace ns {
class Canvas;
}

class AdsetupDummyUI : public ns::Component {
 public:
  ns::Ref<ns::Canvas> AdsCanvas;
  ns::Ref<ns::GameObject> menu, upgrade, levelselection, ingame, levelcomplete, levelfail;
  /// The test level handed to the scheduler; grows by one per level-complete page.
  int levelnum = 0;

  void OpenMenuPage();
  void OpenUpgradePage();
  void OpenLevelSelectionPage();
  void OpenInGame();
  void ShowLevelCompletePage();
  void ShowLevelFailPage();

  void onCreate() override { levelnum = 0; }

 private:
  void open(const ns::Ref<ns::GameObject>& page, int pageId);
};
