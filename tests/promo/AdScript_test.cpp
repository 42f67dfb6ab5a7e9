// The ad scheduler after start-up: page actions, the interstitial cool-down, the rate and share
// rule, rewarded videos and the exit pop-up.
#include <gtest/gtest.h>

#include "PromoRig.h"
#include "missions/ResultPage.h"

using promotest::PromoRig;
using Page = AdScript::myPage;

namespace {

/// Started with the sample document (menu ad on, adDelay 60, LC_Delay 2, LF_Delay 1.5) and in the menu.
struct Online : PromoRig {
  Online() {
    start();
    until([&] { return menuAd->activeSelf(); }, 20);
    menuAd->setActive(false);
  }
  ns::AdNetworks& networks() { return *world.system<ns::AdNetworks>(); }
  std::string shownKind() {
    const auto* o = networks().overlay();
    return o ? o->network + ":" + o->placement : "";
  }
  /// Closes whatever ad shows (after its close button appears, or the video's end).
  void closeAd() {
    until([&] { return networks().closeOverlay() || networks().watchToEnd(); }, 5);
    tw.frames(1);
  }
};

TEST(AdScript, PagesWithoutActionsChangeNothing) {
  Online r;
  r.scheduler->RunActions(Page::upgrade, 1);
  r.scheduler->RunActions(Page::levelSelection, 1);
  r.seconds(3);
  EXPECT_FALSE(r.networks().showing());
  EXPECT_FALSE(r.scheduler->interstitialAd());
  EXPECT_FALSE(AdScript::isAdmobRewardedVideoRequested);
  EXPECT_FALSE(r.ratePopup->activeSelf());
}

// AdtoAdDelay 60: the first result page shows the interstitial; while the cool-down runs (counted
// again from 60 at each mission start) result pages get the second network's video, or the menu
// ad when none is ready; after it, no interstitial is left for this run.
TEST(AdScript, InterstitialCoolDown) {
  Online r;
  r.scheduler->RunActions(Page::inGame, 1);
  r.seconds(1.1f);
  ASSERT_TRUE(r.scheduler->interstitialAd()->isLoaded());
  r.scheduler->RunActions(Page::levelFail, 1);
  r.seconds(1.45f);
  EXPECT_FALSE(r.networks().showing()) << "LF_Delay is 1.5 s";
  r.seconds(0.1f);
  EXPECT_EQ(r.shownKind(), "first:nightscope-interstitial");
  EXPECT_FALSE(r.scheduler->interstitialAllowed());
  r.closeAd();

  r.seconds(20);
  EXPECT_LE(r.scheduler->cooldownLeft(), 40);
  r.scheduler->RunActions(Page::inGame, 2);  // a mission start restarts the count
  EXPECT_EQ(r.scheduler->cooldownLeft(), 60);
  r.scheduler->RunActions(Page::levelFail, 2);
  r.seconds(1.6f);
  EXPECT_EQ(r.shownKind(), "second:video");
  r.ads->queue(ns::AdFill{true, 30, {}});  // the next video takes its time to load
  r.closeAd();
  r.scheduler->RunActions(Page::levelFail, 2);  // the second network's next video is still loading
  r.seconds(1.6f);
  EXPECT_FALSE(r.networks().showing());
  EXPECT_TRUE(r.menuAd->activeSelf()) << "the menu ad stands in";
  r.menuAd->setActive(false);

  r.seconds(54);
  EXPECT_FALSE(r.scheduler->interstitialAllowed());
  r.seconds(3);
  EXPECT_TRUE(r.scheduler->interstitialAllowed());
  EXPECT_EQ(r.scheduler->cooldownLeft(), 60);
  r.scheduler->RunActions(Page::levelFail, 3);
  r.seconds(2);
  EXPECT_FALSE(r.networks().showing()) << "the interstitial is loaded once per run";
  EXPECT_FALSE(r.menuAd->activeSelf());
}

// Level 9 is in both lists: the rate pop-up opens at once and the share pop-up once it has closed,
// never the two over each other; the interstitial keeps to LC_Delay whatever the pop-ups do.
TEST(AdScript, WonMissionOpensItsPopUpsOneAfterTheOtherAndTheAdAfterLcDelay) {
  Online r;
  r.scheduler->RunActions(Page::inGame, 9);
  r.seconds(1.1f);
  r.scheduler->RunActions(Page::levelComplete, 9);
  EXPECT_TRUE(r.ratePopup->activeSelf());
  EXPECT_FALSE(r.sharePopup->activeSelf()) << "waits for the rate pop-up";
  r.scheduler->ShowSharePopup();  // asked again while waiting: still one share pop-up, later
  r.seconds(1.0f);
  EXPECT_FALSE(r.sharePopup->activeSelf());
  r.ratePopup->getComponent<RatePopUp>()->RateClose();
  r.seconds(0.28f);
  EXPECT_TRUE(r.ratePopup->activeSelf()) << "still shrinking";
  EXPECT_FALSE(r.sharePopup->activeSelf());
  r.seconds(0.05f);
  EXPECT_FALSE(r.ratePopup->activeSelf());
  EXPECT_TRUE(r.sharePopup->activeSelf()) << "opens once the rate pop-up has gone";
  r.seconds(0.6f);
  EXPECT_FALSE(r.networks().showing());
  r.seconds(0.1f);
  EXPECT_TRUE(r.networks().showing());
  // Closed in its turn, the share pop-up opens nothing after it.
  r.sharePopup->getComponent<SharePopUp>()->ShareYes();
  r.tw.frames(2);
  EXPECT_FALSE(r.ratePopup->activeSelf());
  EXPECT_FALSE(r.sharePopup->activeSelf());
}

struct RateShare {
  int level;
  bool rate, share;
};

TEST(AdScript, RateAndShareLevels) {
  Online r;
  const RateShare cases[] = {
      {4, true, false}, {9, true, true}, {30, false, true}, {31, false, false}, {4, true, false}};
  for (const RateShare& c : cases) {
    r.ratePopup->setActive(false);
    r.sharePopup->setActive(false);
    r.tw.frames(1);
    r.reader->CheckRateSharePopUp(c.level);
    EXPECT_EQ(r.ratePopup->activeSelf(), c.rate) << c.level;
    EXPECT_EQ(r.sharePopup->activeSelf(), c.share && !c.rate) << c.level;
    r.ratePopup->setActive(false);
    r.tw.frames(1);
    EXPECT_EQ(r.sharePopup->activeSelf(), c.share) << c.level << ": after the rate pop-up";
  }
}

TEST(AdScript, RewardedVideoPaysOnAResultPageAndInTheMenu) {
  Online r;
  r.store->setInt("totalCoins", 100);
  r.scheduler->ShowRewardedVideo();  // the first network's video is not requested: the second network's
  ASSERT_EQ(r.shownKind(), "second:rewardedVideo");
  EXPECT_TRUE(r.networks().watchToEnd());
  r.tw.frames(1);
  EXPECT_EQ(r.coins(), 600) << "outside a result page a video pays videoRewardCoins";

  ns::GameObject& page = r.world.createObject("ResultPage");
  page.addComponent<ResultPage>();
  r.scheduler->RunActions(Page::menu, 0);  // requests the first network's video
  r.seconds(1.1f);
  r.scheduler->ShowRewardedVideo();
  ASSERT_EQ(r.shownKind(), "first:rewardedVideo");
  r.seconds(3.1f);
  EXPECT_TRUE(r.networks().skipOverlay());
  r.tw.frames(2);
  EXPECT_EQ(r.coins(), 600) << "a skipped video pays nothing";
  EXPECT_TRUE(AdScript::isAdmobRewardedVideoRequested) << "closing requested the next one at once";
  r.seconds(1.1f);
  r.scheduler->ShowRewardedVideo();
  r.seconds(5.1f);
  r.tw.frames(1);
  EXPECT_EQ(r.coins(), 1600) << "on a result page a finished video pays 1000";
}

TEST(AdScript, ExitPopUpFreezesTheGameAndNoResumesIt) {
  Online r;
  r.scheduler->RunActions(Page::inGame, 1);
  r.seconds(1.1f);
  r.scheduler->RunActions(Page::levelFail, 1);  // "ShowAd" due in 1.5 s
  r.seconds(1);
  r.pressBack();
  ASSERT_TRUE(r.exitPopUp->activeSelf());
  EXPECT_EQ(r.exitAdImage->sprite->width(), 900) << "the downloaded exit picture";
  EXPECT_EQ(r.world.time().timeScale, 0);
  r.seconds(5);
  EXPECT_FALSE(r.networks().showing()) << "timed calls stand still";
  r.pressBack();
  EXPECT_TRUE(r.exitPopUp->activeSelf());
  ExitPage::_instance->No();
  EXPECT_FALSE(r.exitPopUp->activeSelf());
  EXPECT_EQ(r.world.time().timeScale, 1);
  r.seconds(0.6f);
  EXPECT_TRUE(r.networks().showing());
  r.closeAd();
  ExitPage::_instance->ExitGameLink();
  ExitPage::_instance->Yes();
  EXPECT_TRUE(r.world.system<ns::Desktop>()->quitRequested());
  EXPECT_EQ(r.desktop->opened.back(), "https://store.nightscope.example/app?id=org.nightscope.nightraid");
}

}  // namespace
