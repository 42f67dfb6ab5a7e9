#pragma once
// The ad scheduler. It drives the start-up (loading page, then the menu scene, with the menu ad
// when the configuration asks for it) and, for the rest of the run, the pages' ad actions. It lives
// under the start-up scene's root that survives scene loads, so there is exactly one.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIImage.h"

class AdScript : public ns::Component {
 public:
  enum class myPage { menu = 0, upgrade = 1, levelSelection = 2, inGame = 3, levelComplete = 4, levelFail = 5 };
  inline static ns::Ref<AdScript> _instance;

  int AdtoAdDelay = 60;        ///< s of interstitial cool-down; the configuration replaces it
  float menuAdDelay = 1.2f;    ///< s from opening the menu scene to showing the menu ad
  std::string gameLink;        ///< the game's store page, set when created
  std::string gameName;        ///< the game's title (share text)
  int videoRewardCoins = 500;  ///< what the free-gift panel names for a video
  ns::Ref<ns::GameObject> loadingPage, MenuAd, exitPopUp, ratePopup, sharePopup, moreGamesPopup, freeGiftPopUp;
  ns::Ref<ns::UIImage> MenuAdImage, ExitAdImage, MoreGamesImg1, MoreGamesImg2;
  ns::Asset<ns::Sprite> dummyMenuAd, dummyExitAd;

  /// Runs the ad actions configured for `page` at level `levelNo`.
  void RunActions(myPage page, int levelNo);

  /// Opens the menu scene now when the menu ad picture has arrived, else after 8 s more.
  void CheckMenuAd();
  /// Opens the menu scene, then the menu ad `menuAdDelay` s later.
  void LoadNextScene();
  /// Hides the loading page and loads the menu scene (build index 1) in place of this one.
  void OpenMenuScene();
  /// Shows the menu ad, with the dummy picture when none has arrived.
  void ShowMenuAd();
  /// True when the platform reports any network reachability.
  bool InternetRechability() const;

  void RateApp();
  void Share();
  void ShowMoreGames();
  void ShowRatePopup();
  void ShowSharePopup();
  void ShowFreeGiftPopUp();
  void ShowRewardedVideo();

  void onCreate() override;
  void onStart() override;

 private:
  void CloseAllPopUps();
};
