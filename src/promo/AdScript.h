#pragma once
// The ad scheduler of the start-up scene (kept across scenes). It drives the start-up (loading
// page, the wait for the menu ad picture, the menu scene, the menu ad), answers each page's ad
// actions (RunActions), shows interstitials with their cool-down, videos and rewarded videos of the
// two ad networks, and opens the exit pop-up on the back key.
#include <memory>
#include <string>
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/ads/AdNetworks.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Sprite.h"

class AdScript : public ns::Component {
 public:
  enum class myPage { menu = 0, upgrade = 1, levelSelection = 2, inGame = 3, levelComplete = 4, levelFail = 5 };
  inline static ns::Ref<AdScript> _instance;
  /// A first-network rewarded video was requested and has not closed since.
  inline static bool isAdmobRewardedVideoRequested = false;

  std::string admobID = "nightscope-interstitial";
  std::string admobRewardedID = "nightscope-rewarded";
  std::string nelvoID = "nightscope-game";
  /// Interstitial cool-down, s; the configuration's "adDelay" replaces it.
  int AdtoAdDelay = 60;
  /// s from opening the menu scene to showing the menu ad.
  float menuAdDelay = 1.2f;
  /// The store page of this game (set when the scheduler is created).
  std::string gameLink;
  std::string gameName = "Nightscope";
  /// Coins a video watched outside a result page pays (the free-gift panel promises them).
  int videoRewardCoins = 500;
  ns::Ref<ns::GameObject> loadingPage, MenuAd, exitPopUp, ratePopup, sharePopup, moreGamesPopup, freeGiftPopUp;
  ns::Ref<ns::UIImage> MenuAdImage, ExitAdImage, MoreGamesImg1, MoreGamesImg2;
  ns::Asset<ns::Sprite> dummyMenuAd, dummyExitAd;
  ns::Ref<ns::UIText> debugTxt;

  /// Runs the ad actions of `currentPage`; `levelNo` counts for levelComplete only.
  void RunActions(myPage currentPage, int levelNo);

  void ShowAd();
  void ShowNelvoAd();
  void ShowRewardedVideo();
  void ShowAdmobRewardedAd();
  void ShowNelvoRewardedAd();
  void ShowMenuAd();
  void CheckMenuAd();
  void LoadNextScene();
  void OpenMenuScene();
  /// True when the platform reports a network route.
  bool InternetRechability() const;
  void RateApp();
  void Share();
  void ShowMoreGames();
  void ShowRatePopup();
  void ShowSharePopup();
  /// Opens `popup` (the rate or the share pop-up) now, or once the other one has closed: a level
  /// named in both of the configuration's lists opens them one after the other, never one over the
  /// other. Asking again for one that is open or waiting changes nothing.
  void OpenRateSharePopUp(const ns::Ref<ns::GameObject>& popup);
  void ShowFreeGiftPopUp();
  void CrossPromoLinkA();
  void CrossPromoLinkB();

  // The ad networks' events (main thread).
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(const std::string& message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoRewarded(const std::string& type, double amount);
  void HandleRewardBasedVideoLeftApplication();
  void Interstitial_OnAdClosed();
  void HandleAdResult(ns::ShowResult result);

  /// Seconds left of the running cool-down, and whether an interstitial may show.
  int cooldownLeft() const { return admobTimer; }
  bool interstitialAllowed() const { return istimerShowAd; }
  /// The first network's interstitial (absent until the first in-game page with a network).
  const ns::InterstitialAd* interstitialAd() const { return interstitial.get(); }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

 private:
  void CloseAllPopUps();
  void InitializeAllAds();
  void RequestInterstitialAds();
  void RequestRewardBasedVideo();
  void ShowAdmobAdd();
  void VideoSuccessEvent();
  ns::Routine Timer();
  ns::AdNetworks* networks() const;
  void openPage(const std::string& url) const;

  bool rateOrShareOpen() const;
  void openWaitingPopUp();

  std::vector<ns::Ref<ns::GameObject>> waitingPopUps_;  // rate or share, oldest first
  int admobTimer = 0;
  bool istimerShowAd = true;
  ns::RewardedVideoAd* rewardBasedVideo = nullptr;
  std::shared_ptr<ns::InterstitialAd> interstitial;
};
