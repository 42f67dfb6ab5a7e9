/*
 * Pays coins for promotional actions and keeps each one-time claim as a flag in the profile store.
 * Button names enter through Gifts(), which calls claim() to record and pay, then refreshClaims()
 * to bring the buttons in line with the store. The stored flag, not the button's state, decides
 * whether a claim pays.
 */
#include "promo/GiftHandler.h"

#include "frontend/PageHandler.h"
#include "missions/GameEnums.h"
#include "missions/Profile.h"
#include "platform/core/GameEvents.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/store/KeyValueStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiFieldCodecs.h"
#include "promo/AdScript.h"
#include "promo/PromoLinks.h"

namespace {

// The maker's pages (per build).
constexpr const char* kSocialPage = "https://social.nightscope.example/nightscope";
constexpr const char* kVideoChannel = "https://video.nightscope.example/nightscope";

// Only the exact text "true" counts as claimed; any other stored text means unclaimed.
bool claimed(const ns::KeyValueStore& store, const std::string& key) { return store.getString(key) == "true"; }

}  // namespace

void GiftHandler::onEnable() { world().events().publish(ns::event::PopupOpened{"free gift"}); }

void GiftHandler::onStart() {
  _instance = this;
  refreshClaims();
  // The 500 is just the figure on the label when there is no scheduler; it sets no payment.
  const int video = AdScript::_instance ? AdScript::_instance->videoRewardCoins : 500;
  if (likeText) likeText->text = "Like and Earn " + std::to_string(fbLikeCoins) + " Coins.";
  if (shareText) shareText->text = "Share and Earn " + std::to_string(fbShareCoins) + " Coins.";
  if (subscribeText) subscribeText->text = "Subscribe and Earn " + std::to_string(subscribeCoins) + " Coins.";
  if (videoText) videoText->text = "Watch and Earn " + std::to_string(video) + " Coins.";
}

// Locks the button and shows the mark of each claimed action. It never unlocks a button, and
// running it again changes nothing further, so it can follow every claim.
void GiftHandler::refreshClaims() {
  const ns::KeyValueStore& store = profileStore(world());
  const std::pair<const ns::Ref<ns::GameObject>*, const std::string*> actions[] = {
      {&fbLike, &GameEnumsData::isFbLike},
      {&share, &GameEnumsData::isShare},
      {&Subscribe, &GameEnumsData::isSubscribe}};
  for (const auto& [button, key] : actions) {
    if (!*button || !claimed(store, *key)) continue;
    if (auto* b = (*button)->getComponent<ns::UIButton>()) b->interactable = false;
    if (ns::GameObject* mark = (*button)->child(0)) mark->setActive(true);
  }
}

// With 1000 coins, the first call stores the flag and pays 1000; a second call finds the flag,
// stores it again and pays nothing.
void GiftHandler::claim(const std::string& key, int coins) {
  ns::KeyValueStore& store = profileStore(world());
  // Must be read before the flag is written below, or every claim would look already paid.
  const bool before = claimed(store, key);
  store.setString(key, "true");
  if (!before) AdCoins(coins);
}

// Names are matched exactly, including case, and an unknown name does nothing.
void GiftHandler::Gifts(std::string name) {
  if (name == "FreeGiftBtn") {
    OpenGiftPopUp();
  } else if (name == "CloseBtn") {
    gameObject().setActive(false);
  } else if (name == "Like") {
    openPromoPage(*this, std::string(kSocialPage), "the social page");
    claim(GameEnumsData::isFbLike, fbLikeCoins);
    refreshClaims();
  } else if (name == "Share") {
    claim(GameEnumsData::isShare, fbShareCoins);
    refreshClaims();
  } else if (name == "ShareMenu") {
    if (AdScript::_instance) AdScript::_instance->Share();
  } else if (name == "Subscribe") {
    openPromoPage(*this, std::string(kVideoChannel), "the video channel");
    claim(GameEnumsData::isSubscribe, subscribeCoins);
    refreshClaims();
  } else if (name == "WatchVideo") {
    // This branch records no claim and pays no coins itself, so the button stays usable.
    if (AdScript::_instance) AdScript::_instance->ShowNelvoRewardedAd();
  }
}

void GiftHandler::OpenGiftPopUp() {
  if (popup) ns::tween::moveTo(*popup, {{"y", 0}, {"time", 0.3f}, {"easetype", "linear"}, {"islocal", true}});
}

// Pays on every call. The once-only rule is kept by claim(), so a one-time reward has to go
// through there.
void GiftHandler::AdCoins(int adcoins) {
  PageHandler::AddCoins(world(), adcoins);
  world().events().publish(ns::event::RewardPaid{"free gift", adcoins});
  logInfo("free gift: {} coins", adcoins);
}

NS_REGISTER_COMPONENT(GiftHandler) {
  t.field("popup", &GiftHandler::popup);
  t.field("fbLike", &GiftHandler::fbLike);
  t.field("share", &GiftHandler::share);
  t.field("Subscribe", &GiftHandler::Subscribe);
  t.field("fbLikeCoins", &GiftHandler::fbLikeCoins);
  t.field("fbShareCoins", &GiftHandler::fbShareCoins);
  t.field("subscribeCoins", &GiftHandler::subscribeCoins);
  t.field("likeText", &GiftHandler::likeText);
  t.field("shareText", &GiftHandler::shareText);
  t.field("subscribeText", &GiftHandler::subscribeText);
  t.field("videoText", &GiftHandler::videoText);
  t.op("Gifts", &GiftHandler::Gifts);
  t.op("OpenGiftPopUp", &GiftHandler::OpenGiftPopUp);
}
