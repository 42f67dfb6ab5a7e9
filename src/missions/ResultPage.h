#pragma once
// The page at the end of every mission: outcome, kills, reward, perfect shots, total; progression.
#include <string>
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class ResultPage : public ns::Component {
 public:
  inline static ns::Ref<ResultPage> instance;
  ns::Ref<ns::UIText> noOfTargetsKilled, perfectShot, levelReward, totalCash, resultTitle;
  ns::Ref<ns::GameObject> moreGamesBox;
  std::vector<ns::Ref<ns::GameObject>> moregamesIcons;

  void MoreGamesButton(std::string GameName);
  /// Raises "isLevelUnlocked" and "currentlevel" after a won mission (bounded by the level count).
  void UnlockNextLevel();

  void onCreate() override;
  void onEnable() override;
  void onStart() override;

 private:
  int perfectShotIndex = 0;
};
