#include "promo/AdScript.h"

#include "missions/GameEnums.h"
#include "missions/Profile.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/net/Downloads.h"
#include "platform/store/KeyValueStore.h"
#include "promo/OrvexXMLReader.h"

namespace {
constexpr const char* kStorePagePrefix = "https://play.google.com/store/apps/details?id=";
constexpr const char* kPackageId = "com.nightscope.game";
constexpr float kMenuAdPictureWait = 8;  // s more for the menu ad picture before the menu opens anyway
constexpr int kMenuScene = 1;

void setActive(const ns::Ref<ns::GameObject>& obj, bool active) {
  if (obj) obj->setActive(active);
}
}  // namespace

void AdScript::onCreate() {
  _instance = this;
  CloseAllPopUps();
  gameLink = std::string(kStorePagePrefix) + kPackageId;
  setActive(loadingPage, true);
}

void AdScript::onStart() {
  ns::KeyValueStore& store = profileStore(world());
  for (const std::string* key : {&GameEnumsData::isFbLike, &GameEnumsData::isShare, &GameEnumsData::isSubscribe})
    if (!store.hasKey(*key)) store.setString(*key, "false");
}

void AdScript::CloseAllPopUps() {
  for (const auto* popUp :
       {&loadingPage, &exitPopUp, &MenuAd, &ratePopup, &sharePopup, &freeGiftPopUp, &moreGamesPopup})
    setActive(*popUp, false);
}

void AdScript::RunActions(myPage page, int levelNo) {
  // The ad networks are not part of this build: the request is recorded and nothing is shown.
  logInfo("ad actions requested for page {} at level {}", static_cast<int>(page), levelNo);
}

void AdScript::CheckMenuAd() {
  if (MenuAdImage && MenuAdImage->sprite) {
    LoadNextScene();
  } else {
    invoke("LoadNextScene", kMenuAdPictureWait);
  }
}

void AdScript::LoadNextScene() {
  OpenMenuScene();
  invoke("ShowMenuAd", menuAdDelay);
}

void AdScript::OpenMenuScene() {
  setActive(loadingPage, false);
  world().scenes().load(kMenuScene);
}

void AdScript::ShowMenuAd() {
  if (MenuAdImage && !MenuAdImage->sprite) MenuAdImage->sprite = dummyMenuAd;
  setActive(MenuAd, true);
}

// Without the download service (tests, or a build without networking) every start counts as offline.
bool AdScript::InternetRechability() const {
  const auto* net = world().system<ns::Downloads>();
  return net && net->reachable();
}

void AdScript::RateApp() { logInfo("rate: the store page {} is opened by the desktop bridge", gameLink); }

void AdScript::Share() { logInfo("share: the share sheet comes with the social rewards"); }

// The more-games pop-up, like the menu ad, shows only when the configuration switches the menu ad on.
void AdScript::ShowMoreGames() {
  if (OrvexXMLReader::mee && OrvexXMLReader::mee->MenuAdActive == 1) setActive(moreGamesPopup, true);
}

void AdScript::ShowRatePopup() { setActive(ratePopup, true); }

void AdScript::ShowSharePopup() { setActive(sharePopup, true); }

void AdScript::ShowFreeGiftPopUp() { setActive(freeGiftPopUp, true); }

void AdScript::ShowRewardedVideo() { logInfo("rewarded video: no ad network is part of this build"); }

NS_REGISTER_COMPONENT(AdScript) {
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
  t.op("CheckMenuAd", &AdScript::CheckMenuAd);
  t.op("LoadNextScene", &AdScript::LoadNextScene);
  t.op("OpenMenuScene", &AdScript::OpenMenuScene);
  t.op("ShowMenuAd", &AdScript::ShowMenuAd);
  t.op("RateApp", &AdScript::RateApp);
  t.op("Share", &AdScript::Share);
  t.op("ShowMoreGames", &AdScript::ShowMoreGames);
  t.op("ShowRatePopup", &AdScript::ShowRatePopup);
  t.op("ShowSharePopup", &AdScript::ShowSharePopup);
  t.op("ShowFreeGiftPopUp", &AdScript::ShowFreeGiftPopUp);
  t.op("ShowRewardedVideo", &AdScript::ShowRewardedVideo);
}
