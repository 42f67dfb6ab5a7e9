// The game event stream: delivery order, subscriptions that end, and the names reports use.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameEvents.h"
#include "platform/core/World.h"
#include "support/TestWorld.h"

namespace {

// Both listeners write to one vector, so it shows the order between them as well: each event
// reaches the first subscriber, then the second, before the next event. Ending the first
// subscription must leave the second in place.
TEST(GameEvents, ListenersHearEveryEventInPublishingOrderAndStopWhenTheirSubscriptionEnds) {
  ns::GameEvents stream;
  std::vector<std::string> heard;
  auto first = stream.subscribe([&](const ns::GameEvent& e) { heard.push_back("1:" + std::string(ns::eventName(e))); });
  auto second =
      stream.subscribe([&](const ns::GameEvent& e) { heard.push_back("2:" + std::string(ns::eventName(e))); });
  stream.publish(ns::event::Kill{"Zombie", "Head"});
  stream.publish(ns::event::MissionWon{1, 1, 7});
  first.reset();
  stream.publish(ns::event::CoinsAdded{100, 100});
  EXPECT_EQ(heard, (std::vector<std::string>{"1:kill", "2:kill", "1:mission_won", "2:mission_won", "2:coins_added"}));
  EXPECT_FALSE(first.active());
  EXPECT_TRUE(second.active());
}

// The order of subscribing matters: the first listener is told before the later one and ends it
// while the event is still being delivered, so publish has to check each listener again before
// calling it.
TEST(GameEvents, AListenerThatEndsAnotherSubscriptionWhileBeingToldKeepsThatOneFromHearingIt) {
  ns::GameEvents stream;
  int laterHeard = 0;
  ns::GameEvents::Subscription later;
  auto first = stream.subscribe([&](const ns::GameEvent&) { later.reset(); });
  later = stream.subscribe([&](const ns::GameEvent&) { ++laterHeard; });
  int joinedHeard = 0;
  ns::GameEvents::Subscription joined;
  auto joiner = stream.subscribe([&](const ns::GameEvent&) {
    // The check keeps the second event from subscribing again, which would replace the listener
    // that is being counted.
    if (!joined.active()) joined = stream.subscribe([&](const ns::GameEvent&) { ++joinedHeard; });
  });
  stream.publish(ns::event::PageOpened{"menu"});
  EXPECT_EQ(laterHeard, 0);
  EXPECT_EQ(joinedHeard, 0) << "a listener subscribed during delivery hears the next event, not this one";
  stream.publish(ns::event::PageOpened{"menu"});
  EXPECT_EQ(joinedHeard, 1);
}

// The inner block destroys the stream while the handle lives on. The handle must notice this:
// active() turns false, and a later reset() must not reach into the dead stream.
TEST(GameEvents, ASubscriptionOutlivingItsStreamEndsQuietly) {
  ns::GameEvents::Subscription kept;
  {
    ns::GameEvents stream;
    kept = stream.subscribe([](const ns::GameEvent&) {});
    EXPECT_TRUE(kept.active());
  }
  EXPECT_FALSE(kept.active());
  kept.reset();
}

// The names are part of the report's format and do not all follow the type's name: AddressOpened
// is written url_opened. Named brings its own name in its data.
TEST(GameEvents, NamesAsTheReportWritesThem) {
  const std::vector<std::pair<ns::GameEvent, std::string>> cases = {
      {ns::event::SceneLoaded{"GameScene"}, "scene_loaded"},
      {ns::event::MissionLost{2, 1, 3}, "mission_lost"},
      {ns::event::AddressOpened{"https://example.org"}, "url_opened"},
      {ns::event::AdClosed{"first", "rewarded", true}, "ad_closed"},
      {ns::event::KillcamStarted{"Zombie"}, "killcam_started"},
      {ns::event::Named{"gift_claimed", {{"action", "like"}}}, "gift_claimed"},
  };
  for (const auto& [e, name] : cases) EXPECT_EQ(ns::eventName(e), name);
}

// Subscribed before anything loads, so an event sent while reading the build list would show up
// too. Exactly one is expected, from the switch itself; get_if passes over events of other types.
TEST(GameEvents, TheWorldTellsOfEachSceneItSwitchesTo) {
  nstest::TestWorld tw;
  std::vector<std::string> scenes;
  auto sub = tw.world.events().subscribe([&](const ns::GameEvent& e) {
    if (const auto* s = std::get_if<ns::event::SceneLoaded>(&e)) scenes.push_back(s->scene);
  });
  ASSERT_TRUE(tw.world.scenes().loadBuildList());
  ASSERT_TRUE(tw.world.scenes().loadNow("Lifecycle"));
  EXPECT_EQ(scenes, std::vector<std::string>{"Lifecycle"});
}

}  // namespace
