/*
 * Paces the game's ads across two networks and a house ad, with the configuration deciding whether
 * and when they appear. onCreate puts up the loading page and onStart wires the rewarded video;
 * with no ad networks, requests to them are skipped. RunActions is the entry for page changes: it
 * requests ads ahead of use and delays showing them through invoke, so ShowAd tests its conditions
 * when it runs, not when it was asked for. admobTimer and istimerShowAd carry the cool-down from
 * ShowAdmobAdd through Timer. Rewarded videos of either network end in VideoSuccessEvent, which
 * pays the coins.
 */
#include "promo/AdScript.h"

#include "frontend/PageHandler.h"
#include "missions/GameEnums.h"
#include "missions/Profile.h"
#include "missions/ResultPage.h"
#include "platform/core/GameEvents.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/net/Downloads.h"
#include "platform/os/Desktop.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiFieldCodecs.h"
#include "promo/OrvexXMLReader.h"
#include "promo/ShareApp.h"

namespace {

// Per-build addresses: the store scheme opens the store's web page on the desktop.
constexpr const char* kStorePagePrefix = "https://store.nightscope.example/app?id=";
constexpr const char* kPackageId = "org.nightscope.sniper";
constexpr const char* kCrossPromoA = "market://details?id=org.nightscope.deadcity";
constexpr const char* kCrossPromoB = "market://details?id=org.nightscope.nightraid";
constexpr const char* kRewardedPlacement = "rewardedVideo";
constexpr int kResultPageVideoCoins = 1000;
constexpr float kMenuAdPictureWait = 8;

void setActive(const ns::Ref<ns::GameObject>& obj, bool active) {
  if (obj) obj->setActive(active);
}

bool hasSprite(const ns::Ref<ns::UIImage>& image) { return image && image->sprite; }

const OrvexXMLReader* config() { return OrvexXMLReader::mee.get(); }

}  // namespace

// CloseAllPopUps also hides the loading page, so it has to run before that page is switched on;
// the other way round, start-up would begin without it.
void AdScript::onCreate() {
  _instance = this;
  CloseAllPopUps();
  gameLink = std::string(kStorePagePrefix) + kPackageId;
  setActive(loadingPage, true);
}

void AdScript::onStart() {
  ns::KeyValueStore& store = profileStore(world());
  // Missing keys get the text "false" and existing ones keep their value, so an answer stored in
  // an earlier run survives.
  for (const std::string& key : {GameEnumsData::isFbLike, GameEnumsData::isShare, GameEnumsData::isSubscribe})
    if (!store.hasKey(key)) store.setString(key, "false");
  ns::AdNetworks* ads = networks();
  // Without networks rewardBasedVideo stays null. The methods that use it test for that, so the
  // game runs on without this video.
  if (!ads) return;
  rewardBasedVideo = &ads->rewardedVideo();
  // The handlers reach the scheduler through a weak reference: the network object outlives it.
  ns::Ref<AdScript> self(this);
  rewardBasedVideo->onAdLoaded = [self] {
    if (self) self->HandleRewardBasedVideoLoaded();
  };
  rewardBasedVideo->onAdFailedToLoad = [self](const std::string& m) {
    if (self) self->HandleRewardBasedVideoFailedToLoad(m);
  };
  rewardBasedVideo->onAdOpening = [self] {
    if (self) self->HandleRewardBasedVideoOpened();
  };
  rewardBasedVideo->onAdStarted = [self] {
    if (self) self->HandleRewardBasedVideoStarted();
  };
  rewardBasedVideo->onAdClosed = [self] {
    if (self) self->HandleRewardBasedVideoClosed();
  };
  rewardBasedVideo->onAdRewarded = [self](const std::string& type, double amount) {
    if (self) self->HandleRewardBasedVideoRewarded(type, amount);
  };
  rewardBasedVideo->onAdLeftApplication = [self] {
    if (self) self->HandleRewardBasedVideoLeftApplication();
  };
  ads->videoNetwork().initialize(nelvoID, false);
}

void AdScript::onUpdate() {
  // Runs ahead of the early returns below, since a waiting pop-up has to open on frames without a
  // back key press too.
  openWaitingPopUp();
  const ns::Input* input = world().system<ns::Input>();
  if (!input || !input->backKeyDown()) return;
  if (!config() || config()->MenuAdActive != 1 || !InternetRechability()) return;
  setActive(exitPopUp, true);
  if (ExitAdImage && !ExitAdImage->sprite) ExitAdImage->sprite = dummyExitAd;
}

// The queue is emptied along with hiding the pop-ups; otherwise openWaitingPopUp would find none
// open on the next frame and bring a waiting one straight back.
void AdScript::CloseAllPopUps() {
  for (const auto* obj : {&loadingPage, &exitPopUp, &MenuAd, &ratePopup, &sharePopup, &freeGiftPopUp, &moreGamesPopup})
    setActive(*obj, false);
  waitingPopUps_.clear();
}

bool AdScript::rateOrShareOpen() const {
  return (ratePopup && ratePopup->activeSelf()) || (sharePopup && sharePopup->activeSelf());
}

// Keeps a queue without duplicates: with the rate pop-up open, a request for the share one is
// queued, and a second request finds it there and returns.
void AdScript::OpenRateSharePopUp(const ns::Ref<ns::GameObject>& popup) {
  if (!popup || popup->activeSelf()) return;
  for (const auto& waiting : waitingPopUps_)
    if (waiting.get() == popup.get()) return;
  if (rateOrShareOpen())
    waitingPopUps_.push_back(popup);
  else
    popup->setActive(true);
}

// The next waiting pop-up opens in the frame after the open one has closed itself.
void AdScript::openWaitingPopUp() {
  // Opening the rate or share pop-up makes rateOrShareOpen true and so ends the loop. An entry
  // that has become null is dropped, and the next one gets its turn in the same frame.
  while (!waitingPopUps_.empty() && !rateOrShareOpen()) {
    const ns::Ref<ns::GameObject> next = waitingPopUps_.front();
    waitingPopUps_.erase(waitingPopUps_.begin());
    if (next) next->setActive(true);
  }
}

ns::AdNetworks* AdScript::networks() const {
  ns::AdNetworks* ads = world().system<ns::AdNetworks>();
  if (!ads) logWarn("no ad networks in this run");
  return ads;
}

bool AdScript::InternetRechability() const {
  const ns::Downloads* downloads = world().system<ns::Downloads>();
  return downloads && downloads->reachable();
}

// --- start-up ---

void AdScript::CheckMenuAd() {
  if (hasSprite(MenuAdImage))
    LoadNextScene();
  else
    invoke("LoadNextScene", kMenuAdPictureWait);
}

void AdScript::LoadNextScene() {
  OpenMenuScene();
  // The delay counts from the load request, not from the moment the menu scene is ready: 1.2 s by
  // default.
  invoke("ShowMenuAd", menuAdDelay);
}

// The ad test scene, opened over the start-up scene's kept root (--scene AdTest), stays open when
// the start-up hands over.
void AdScript::OpenMenuScene() {
  setActive(loadingPage, false);
  if (world().scenes().activeName() == "AdTest") {
    logInfo("the ad test scene is open; the menu scene is not loaded over it");
    return;
  }
  world().scenes().load(1);
}

void AdScript::ShowMenuAd() {
  // The dummy picture goes in only when none is set, so one that has arrived is kept. ShowAd also
  // comes here, as its last choice during the cool-down.
  if (MenuAdImage && !MenuAdImage->sprite) MenuAdImage->sprite = dummyMenuAd;
  setActive(MenuAd, true);
  world().events().publish(ns::event::AdShown{"house", "menu"});
}

// --- page actions ---

void AdScript::RunActions(myPage currentPage, int levelNo) {
  switch (currentPage) {
    case myPage::menu:
      RequestRewardBasedVideo();
      break;
    case myPage::upgrade:
    case myPage::levelSelection:
      break;
    case myPage::inGame:
      if (_instance) _instance->InitializeAllAds();
      break;
    case myPage::levelComplete:
      // Without a configuration the delay is 0, and ShowAd, which tests for one itself, then shows
      // nothing.
      invoke("ShowAd", config() ? config()->LC_delay : 0.0f);
      if (OrvexXMLReader* reader = OrvexXMLReader::mee.get()) reader->CheckRateSharePopUp(levelNo);
      break;
    case myPage::levelFail:
      invoke("ShowAd", config() ? config()->LF_Delay : 0.0f);
      break;
  }
}

void AdScript::InitializeAllAds() {
  if (!InternetRechability()) {
    logInfo("no network: no interstitial is requested");
    return;
  }
  RequestInterstitialAds();
  // Entering a level during a running cool-down starts the count over: with the default, 20 s left
  // become 60 again. Offline, the return above leaves the count as it was.
  admobTimer = AdtoAdDelay;
}

void AdScript::RequestInterstitialAds() {
  if (interstitial) return;
  ns::AdNetworks* ads = networks();
  if (!ads) return;
  interstitial = ads->createInterstitial(admobID);
  interstitial->onAdClosed = [self = ns::Ref<AdScript>(this)] {
    if (self) self->Interstitial_OnAdClosed();
  };
  interstitial->loadAd();
}

void AdScript::ShowAd() {
  // AdsActive 0 turns off everything this method could show, the house ad included.
  if (!config() || config()->AdsActive == 0) return;
  // Outside the cool-down it is the interstitial or nothing: one that isn't loaded yet means no ad
  // this time. During the cool-down the second network's video steps in, or the menu ad when no
  // video is ready.
  if (istimerShowAd) {
    if (interstitial && interstitial->isLoaded()) ShowAdmobAdd();
    return;
  }
  ns::AdNetworks* ads = networks();
  if (ads && ads->videoNetwork().isReady())
    ShowNelvoAd();
  else
    ShowMenuAd();
}

// Needs a loaded interstitial, which ShowAd has checked. admobTimer is already filled by then: the
// interstitial is created through InitializeAllAds, which sets the counter, and Timer refills it
// when a cool-down ends.
void AdScript::ShowAdmobAdd() {
  interstitial->show();
  istimerShowAd = false;
  startRoutine(Timer(), "Timer");
}

// Each run waits one second, takes one off admobTimer and starts the next run. From 60, the
// sixtieth run reaches 0, allows interstitials again and refills the counter. A delay of 0 still
// blocks for one second, because the test comes after the wait.
ns::Routine AdScript::Timer() {
  co_await ns::waitSeconds(1);
  admobTimer = admobTimer - 1;
  if (admobTimer <= 0) {
    istimerShowAd = true;
    admobTimer = AdtoAdDelay;
    stopRoutines("Timer");
    co_return;
  }
  startRoutine(Timer(), "Timer");
}

void AdScript::ShowNelvoAd() {
  if (ns::AdNetworks* ads = networks()) ads->videoNetwork().show();
}

// --- rewarded videos ---

void AdScript::RequestRewardBasedVideo() {
  // The flag stays up from this request until HandleRewardBasedVideoClosed lowers it, so returning
  // to the menu page doesn't stack up loads.
  if (isAdmobRewardedVideoRequested || !rewardBasedVideo) return;
  isAdmobRewardedVideoRequested = true;
  rewardBasedVideo->loadAd(admobRewardedID);
}

void AdScript::ShowRewardedVideo() {
  if (rewardBasedVideo && rewardBasedVideo->isLoaded())
    rewardBasedVideo->show();
  else
    ShowNelvoRewardedAd();
}

void AdScript::ShowAdmobRewardedAd() {
  if (rewardBasedVideo && rewardBasedVideo->isLoaded()) rewardBasedVideo->show();
}

void AdScript::ShowNelvoRewardedAd() {
  ns::AdNetworks* ads = networks();
  if (!ads || !ads->videoNetwork().isReady()) return;
  ads->videoNetwork().show(kRewardedPlacement, [self = ns::Ref<AdScript>(this)](ns::ShowResult r) {
    if (self) self->HandleAdResult(r);
  });
}

void AdScript::HandleRewardBasedVideoLoaded() { logInfo("rewarded video loaded"); }
void AdScript::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
  logInfo("rewarded video failed to load: {}", message);
}
void AdScript::HandleRewardBasedVideoOpened() { logInfo("rewarded video opened"); }
void AdScript::HandleRewardBasedVideoStarted() { logInfo("rewarded video started"); }
void AdScript::HandleRewardBasedVideoLeftApplication() { logInfo("rewarded video left the game"); }
void AdScript::Interstitial_OnAdClosed() { logInfo("interstitial closed"); }

void AdScript::HandleRewardBasedVideoClosed() {
  // The flag has to drop first, or the request on the next line would return without loading
  // another video.
  isAdmobRewardedVideoRequested = false;
  RequestRewardBasedVideo();
}

// The type and amount the network reports are ignored, so both networks pay the same reward.
void AdScript::HandleRewardBasedVideoRewarded(const std::string&, double) { VideoSuccessEvent(); }

void AdScript::HandleAdResult(ns::ShowResult result) {
  if (result == ns::ShowResult::Finished)
    VideoSuccessEvent();
  else
    logInfo("video {}", result == ns::ShowResult::Skipped ? "skipped" : "failed");
}

// A result page pays 1000; anywhere else the amount the free-gift panel promises.
void AdScript::VideoSuccessEvent() {
  // What counts is whether a result page exists at payout time, not where the video was started.
  const int coins = ResultPage::instance ? kResultPageVideoCoins : videoRewardCoins;
  PageHandler::AddCoins(world(), coins);
  world().events().publish(ns::event::RewardPaid{"video", coins});
  logInfo("video reward: {} coins", coins);
}

// --- buttons ---

void AdScript::openPage(const std::string& url) const {
  if (ns::Desktop* desktop = world().system<ns::Desktop>())
    desktop->openUrl(url);
  else
    logWarn("no desktop bridge: {} is not opened", url);
}

void AdScript::RateApp() { openPage(gameLink); }

void AdScript::Share() {
  if (ShareApp::_instance)
    ShareApp::_instance->shareMe();
  else
    logWarn("no share component");
}

void AdScript::ShowMoreGames() {
  // The more-games pop-up hangs on MenuAdActive, the same switch that allows the exit pop-up;
  // without a configuration it stays shut.
  if (config() && config()->MenuAdActive == 1) setActive(moreGamesPopup, true);
}

void AdScript::ShowRatePopup() { OpenRateSharePopUp(ratePopup); }
void AdScript::ShowSharePopup() { OpenRateSharePopUp(sharePopup); }
void AdScript::ShowFreeGiftPopUp() { setActive(freeGiftPopUp, true); }
void AdScript::CrossPromoLinkA() { openPage(kCrossPromoA); }
void AdScript::CrossPromoLinkB() { openPage(kCrossPromoB); }

NS_REGISTER_COMPONENT(AdScript) {
  t.field("admobID", &AdScript::admobID);
  t.field("admobRewardedID", &AdScript::admobRewardedID);
  t.field("nelvoID", &AdScript::nelvoID);
  t.field("AdtoAdDelay", &AdScript::AdtoAdDelay);
  t.field("menuAdDelay", &AdScript::menuAdDelay);
  t.field("gameName", &AdScript::gameName);
  t.field("videoRewardCoins", &AdScript::videoRewardCoins);
  t.field("loadingPage", &AdScript::loadingPage);
  t.field("MenuAd", &AdScript::MenuAd);
  t.field("exitPopUp", &AdScript::exitPopUp);
  t.field("ratePopup", &AdScript::ratePopup);
  t.field("sharePopup", &AdScript::sharePopup);
  t.field("moreGamesPopup", &AdScript::moreGamesPopup);
  t.field("freeGiftPopUp", &AdScript::freeGiftPopUp);
  t.field("MenuAdImage", &AdScript::MenuAdImage);
  t.field("ExitAdImage", &AdScript::ExitAdImage);
  t.field("MoreGamesImg1", &AdScript::MoreGamesImg1);
  t.field("MoreGamesImg2", &AdScript::MoreGamesImg2);
  t.field("dummyMenuAd", &AdScript::dummyMenuAd);
  t.field("dummyExitAd", &AdScript::dummyExitAd);
  t.field("debugTxt", &AdScript::debugTxt);
  // ShowAd, ShowMenuAd and LoadNextScene are also started by these names through invoke, so a
  // rename has to reach those strings as well.
  t.op("ShowAd", &AdScript::ShowAd);
  t.op("ShowNelvoAd", &AdScript::ShowNelvoAd);
  t.op("ShowRewardedVideo", &AdScript::ShowRewardedVideo);
  t.op("ShowAdmobRewardedAd", &AdScript::ShowAdmobRewardedAd);
  t.op("ShowNelvoRewardedAd", &AdScript::ShowNelvoRewardedAd);
  t.op("ShowMenuAd", &AdScript::ShowMenuAd);
  t.op("CheckMenuAd", &AdScript::CheckMenuAd);
  t.op("LoadNextScene", &AdScript::LoadNextScene);
  t.op("OpenMenuScene", &AdScript::OpenMenuScene);
  t.op("RateApp", &AdScript::RateApp);
  t.op("Share", &AdScript::Share);
  t.op("ShowMoreGames", &AdScript::ShowMoreGames);
  t.op("ShowRatePopup", &AdScript::ShowRatePopup);
  t.op("ShowSharePopup", &AdScript::ShowSharePopup);
  t.op("ShowFreeGiftPopUp", &AdScript::ShowFreeGiftPopUp);
  t.op("CrossPromoLinkA", &AdScript::CrossPromoLinkA);
  t.op("CrossPromoLinkB", &AdScript::CrossPromoLinkB);
}
