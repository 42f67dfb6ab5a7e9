/*
 * Runs the ad layer on a scripted backend, so that load times and outcomes are fixed, and moves a
 * test world's clock to the moments that matter. An ad is loaded, put on screen as an overlay, and
 * ended through AdNetworks (closed, skipped or watched) or by running out. The ending reaches the
 * caller's callback in a later frame, so the tests step a frame after ending an ad and before they
 * check what was reported. The last two tests need no world: one reads settings from a JSON file,
 * the other checks the simulated fill decisions.
 */
#include "platform/ads/AdNetworks.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ads/ScriptedAds.h"
#include "platform/ui/UISystem.h"
#include "support/TempPath.h"
#include "support/TestWorld.h"

namespace {

struct AdsRig {
  nstest::TestWorld tw;
  // Has to stay above ads: make() sets it while ads is being initialised, and an initialiser that
  // ran after that would put it back to null.
  ns::ScriptedAds* script = nullptr;
  ns::AdNetworks& ads = make();
  std::vector<std::string> shown;

  ns::AdNetworks& make() {
    auto backend = std::make_unique<ns::ScriptedAds>();
    // Taken before the move below, which hands ownership to AdNetworks; the pointer is good as
    // long as that system lives.
    script = backend.get();
    // An ad with no queued outcome loads in 1 s, so the tests look at 0.9 s for "not yet" and at
    // 1.1 s for "loaded".
    script->defaultSeconds = 1;
    auto& a = tw.world.addSystem(std::make_unique<ns::AdNetworks>(tw.world, std::move(backend)));
    // Captures this, so a rig must stay where it was built. The entries read like "first:unit-1",
    // network before placement.
    a.onShown = [this](const ns::AdNetworks::Overlay& o) { shown.push_back(o.network + ":" + o.placement); };
    return a;
  }
  void seconds(float s) { tw.seconds(s); }
  bool overlayObjectExists() { return tw.world.find("AdOverlay") != nullptr; }
};

TEST(Interstitial, LoadsAfterItsTimeShowsUntilClosedAndIsNotLoadedAfterwards) {
  AdsRig r;
  auto ad = r.ads.createInterstitial("unit-1");
  int closed = 0;
  ad->onAdClosed = [&] { ++closed; };
  ad->show();  // not loaded: nothing
  EXPECT_FALSE(r.ads.showing());
  ad->loadAd();
  r.seconds(0.9f);
  EXPECT_FALSE(ad->isLoaded());
  r.seconds(0.2f);
  ASSERT_TRUE(ad->isLoaded());
  ad->show();
  EXPECT_TRUE(r.ads.showing());
  // Showing uses the ad up at once; another show would need a new loadAd().
  EXPECT_FALSE(ad->isLoaded());
  r.tw.frames(1);
  EXPECT_TRUE(r.overlayObjectExists());
  EXPECT_FALSE(r.ads.closeOverlay()) << "no close button before 2 s";
  r.seconds(2.0f);
  EXPECT_TRUE(r.ads.closeOverlay());
  EXPECT_EQ(closed, 0) << "the closed event is delivered in a later frame, not inside the call";
  r.tw.frames(1);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(r.overlayObjectExists());
  EXPECT_EQ(r.shown, std::vector<std::string>{"first:unit-1"});
}

TEST(Interstitial, DroppedWhileLoadingEndsUnseen) {
  AdsRig r;
  auto ad = r.ads.createInterstitial("unit");
  ad->loadAd();
  // Given up with the 1 s load still pending. The 2 s that follow run past the moment it would
  // have finished, so a late result has to cope with the ad being gone.
  ad.reset();
  r.seconds(2);
  EXPECT_FALSE(r.ads.showing());
}

TEST(RewardedVideo, RewardsOnlyAVideoWatchedToTheEnd) {
  AdsRig r;
  ns::RewardedVideoAd& v = r.ads.rewardedVideo();
  // One list for all callbacks, so the order between them is checked and not just their number.
  std::vector<std::string> events;
  v.onAdLoaded = [&] { events.push_back("loaded"); };
  v.onAdOpening = [&] { events.push_back("opening"); };
  v.onAdStarted = [&] { events.push_back("started"); };
  v.onAdRewarded = [&](const std::string&, double) { events.push_back("rewarded"); };
  v.onAdClosed = [&] { events.push_back("closed"); };
  v.onAdFailedToLoad = [&](const std::string& m) { events.push_back("failed " + m); };

  v.loadAd("rv");
  r.seconds(1.1f);
  v.show();
  r.seconds(3.1f);
  EXPECT_TRUE(r.ads.skipOverlay());  // skipped after 3 s: closed, no reward
  r.tw.frames(1);
  v.loadAd("rv");
  r.seconds(1.1f);
  v.show();
  // Nobody ends this one: 5.1 s is just past the video's 5 s, so it closes itself, and "rewarded"
  // comes before "closed".
  r.seconds(5.1f);  // a video ends by itself after 5 s
  r.tw.frames(1);
  EXPECT_FALSE(r.ads.showing());
  const std::vector<std::string> expected = {"loaded",  "opening", "started",  "closed", "loaded",
                                             "opening", "started", "rewarded", "closed"};
  EXPECT_EQ(events, expected);

  // A queued outcome replaces the default for the next load: no ad, reported after 0.5 s, so 0.6 s
  // is enough. The failure text puts the placement in front of the error.
  r.script->queue(ns::AdFill{false, 0.5f, "no fill"});
  v.loadAd("rv");
  r.seconds(0.6f);
  EXPECT_EQ(events.back(), "failed rv: no fill");
  EXPECT_FALSE(v.isLoaded());
}

TEST(SecondNetwork, LoadsOnceInitializedReportsEachEndingAndLoadsAgain) {
  AdsRig r;
  ns::VideoAdNetwork& n = r.ads.videoNetwork();
  std::vector<ns::ShowResult> results;
  auto record = [&](ns::ShowResult s) { results.push_back(s); };
  // Ends as Failed through the callback and puts nothing on screen, which is why r.shown has only
  // two entries at the end.
  n.show("rewardedVideo", record);  // not initialized: failed
  r.tw.frames(1);
  n.initialize("game-1", false);
  EXPECT_FALSE(n.isReady());
  r.seconds(1.1f);
  ASSERT_TRUE(n.isReady());
  n.show("rewardedVideo", record);
  EXPECT_FALSE(r.ads.skipOverlay()) << "no skip before 3 s";
  // Ends the video as watched without running the clock, and the result is Finished.
  EXPECT_TRUE(r.ads.watchToEnd());
  r.tw.frames(1);
  EXPECT_FALSE(n.isReady());
  r.seconds(1.1f);
  ASSERT_TRUE(n.isReady()) << "the next ad loads by itself";
  // No callback is passed, so the skip below adds nothing to results and two entries remain.
  n.show();  // the default placement: skippable video
  r.seconds(3.1f);
  EXPECT_FALSE(r.ads.closeOverlay()) << "a video has no close button, only skip";
  EXPECT_TRUE(r.ads.skipOverlay());
  r.tw.frames(1);
  EXPECT_EQ(results, (std::vector<ns::ShowResult>{ns::ShowResult::Failed, ns::ShowResult::Finished}));
  EXPECT_EQ(r.shown, (std::vector<std::string>{"second:rewardedVideo", "second:video"}));
}

TEST(AdNetworks, OneAdOnScreenAtATimeAndTheOverlayRunsInRealTime) {
  AdsRig r;
  r.ads.videoNetwork().initialize("g", true);
  auto ad = r.ads.createInterstitial("u");
  ad->loadAd();
  r.seconds(1.1f);
  ad->show();
  std::vector<ns::ShowResult> results;
  // The interstitial holds the screen, so this is refused with Failed although its own ad is
  // ready.
  r.ads.videoNetwork().show("rewardedVideo", [&](ns::ShowResult s) { results.push_back(s); });
  // With game time stopped, the 2 s wait for the close button can only be met by real time.
  r.tw.world.time().timeScale = 0;
  r.seconds(2.1f);
  EXPECT_TRUE(r.ads.closeOverlay()) << "real time passed while the game stood still";
  r.tw.frames(1);
  EXPECT_EQ(results, std::vector<ns::ShowResult>{ns::ShowResult::Failed});
  EXPECT_TRUE(r.ads.videoNetwork().isReady()) << "a refused show keeps the ad";
}

TEST(AdSettings, ReadsTheFileAndNamesBadKeys) {
  const auto file = nstest::tempPath("ads.json");
  // One good value, one out of range and one of the wrong type. The bad ones fall back to their
  // defaults, 1 and 0, without costing the good one.
  std::ofstream(file) << R"({"fillRate": 0.5, "loadSeconds": -1, "failureRate": "x"})";
  std::vector<std::string> problems;
  const ns::AdSettings s = ns::AdSettings::load(file, &problems);
  EXPECT_FLOAT_EQ(s.fillRate, 0.5f);
  EXPECT_FLOAT_EQ(s.loadSeconds, 1);
  EXPECT_FLOAT_EQ(s.failureRate, 0);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("loadSeconds"), std::string::npos);
  EXPECT_NE(problems[1].find("failureRate"), std::string::npos);
  EXPECT_NE(problems[0].find(file.string()), std::string::npos);
  std::filesystem::remove(file);
  const ns::AdSettings missing = ns::AdSettings::load(file);
  EXPECT_FLOAT_EQ(missing.fillRate, 1);
  EXPECT_FLOAT_EQ(missing.loadSeconds, 1);
}

TEST(SimulatedAds, FillRateDecidesAndASeedRepeats) {
  // The settings are fill rate, load seconds and failure rate, in that order. With a failure rate
  // of 1 the network error wins even at a fill rate of 1.
  auto never = ns::makeSimulatedAds(ns::AdSettings{0, 1, 0}, 7);
  EXPECT_EQ(never->decide(ns::AdKind::Video).error, "no fill");
  auto broken = ns::makeSimulatedAds(ns::AdSettings{1, 1, 1}, 7);
  EXPECT_EQ(broken->decide(ns::AdKind::Video).error, "network error");
  auto a = ns::makeSimulatedAds(ns::AdSettings{0.5f, 1, 0}, 42);
  auto b = ns::makeSimulatedAds(ns::AdSettings{0.5f, 1, 0}, 42);
  int fills = 0;
  for (int i = 0; i < 200; ++i) {
    const bool fa = a->decide(ns::AdKind::Interstitial).filled;
    // Compared draw by draw, so the two sequences must match and not merely their totals.
    EXPECT_EQ(fa, b->decide(ns::AdKind::Interstitial).filled);
    fills += fa;
  }
  // 200 draws at 0.5 average 100 with a deviation of about 7, so 60 and 140 lie more than five
  // deviations out; the fixed seed keeps the count the same on each run.
  EXPECT_GT(fills, 60);
  EXPECT_LT(fills, 140);
}

}  // namespace
