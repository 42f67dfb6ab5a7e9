#pragma once
// The page at the end of every mission: outcome, kills, reward, perfect shots, total; progression.
#include <string>
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

/// One sibling game of the more-games icons: its key and the store page address that opens for it.
struct MoreGamesLink {
  static constexpr bool kIsRecord = true;
  std::string key;
  std::string address;
};

class ResultPage : public ns::Component {
 public:
  inline static ns::Ref<ResultPage> instance;
  ns::Ref<ns::UIText> noOfTargetsKilled, perfectShot, levelReward, totalCash, resultTitle;
  ns::Ref<ns::UIText> lossReason;  ///< line under the title telling how a mission was lost
  ns::Ref<ns::GameObject> moreGamesBox;
  std::vector<ns::Ref<ns::GameObject>> moregamesIcons;
  /// The five sibling games and their store pages; the addresses are per-build settings.
  std::vector<MoreGamesLink> moreGamesLinks = {
      {"DeadCitySniper", "https://store.example.com/apps/deadcitysniper"},
      {"NightRaid", "https://store.example.com/apps/nightraid"},
      {"WastelandHunter", "https://store.example.com/apps/wastelandhunter"},
      {"BorderPatrol", "https://store.example.com/apps/borderpatrol"},
      {"RooftopSniper", "https://store.example.com/apps/rooftopsniper"},
  };

  void MoreGamesButton(std::string GameName);
  /// Raises "isLevelUnlocked" and "currentlevel" after a won mission (bounded by the level count).
  void UnlockNextLevel();

  void onCreate() override;
  void onEnable() override;
  void onStart() override;

 private:
  void showOneIcon();
  void showWon();
  void showLost();
  int rewardOfPlayedLevel() const;
  int levelNumberForAds() const;
  void showCounts();

  int perfectShotIndex = 0;
};
