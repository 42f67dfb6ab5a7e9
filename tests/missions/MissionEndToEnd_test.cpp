// A whole two-wave mission, played headless through the input layer only.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "missions/GameController.h"
#include "missions/ResultPage.h"
#include "platform/engine/EngineServices.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UIText.h"
#include "player/CharacterController.h"
#include "support/MissionDriver.h"

namespace {

// A page absent from the scene and a page that is present but hidden both count as not shown,
// which lets the play loop poll this at any time.
bool resultShown(ns::World& w) {
  auto* page = w.find("Canvas/ResultPage");
  return page && page->activeInHierarchy();
}

TEST(MissionEndToEnd, ATwoWaveMissionPlayedThroughTheInputLayerIsWonAndPaid) {
  nstest::TestWorld tw(nstest::fixtures() / "game", 7);
  // The store is added before the scene loads, so the mission uses this one and the reference can
  // read the resulting profile at the end.
  auto& store = tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::installEngineServices(tw.world);
  std::vector<ns::GameEvent> told;
  // Subscribed before the load, because the event list checked at the end begins with
  // scene_loaded.
  auto listening = tw.world.events().subscribe([&](const ns::GameEvent& e) { told.push_back(e); });
  ASSERT_TRUE(tw.world.scenes().loadBuildList());
  ASSERT_TRUE(tw.world.scenes().loadNow("GameScene"));
  nstest::MissionDriver play(tw);

  tw.seconds(1.5f);  // the briefing has slid in
  ASSERT_FALSE(GameController::instance->isGameStarted);
  play.tap("Canvas/Briefing/StartButton");
  tw.seconds(1.5f);
  ASSERT_TRUE(GameController::instance->isGameStarted) << "the start button hands over play";

  const ns::GameObject* aim = tw.world.find("Player/MainCamera/AimPoint");
  ASSERT_NE(aim, nullptr);
  int shots = 0;
  // The attempt limit makes a stuck mission fail instead of looping forever. Waiting uses up
  // attempts too: a 3 s gap between waves costs about six of them at 0.5 s each.
  for (int attempt = 0; attempt < 200 && !resultShown(tw.world); ++attempt) {
    ZombieBehaviour* target = play.nearestLiveZombie();
    if (!target) {  // between waves, or the win's result page is on its way
      tw.seconds(0.5f);
      continue;
    }
    const ns::Vec3 body = target->gameObject().find("Body")->transform().position();
    play.dragToward(body);
    // Gives the view up to 120 frames to come to rest on the target, stopping as soon as the
    // target is in the sights.
    for (int settle = 0; settle < 120 && play.inSights(*aim) != target; ++settle) tw.frames(1);
    // Going round again without firing keeps missed aims out of the shot count, which has an upper
    // bound below.
    if (play.inSights(*aim) != target) continue;  // it moved: aim again
    play.holdDown("Canvas/Controls/FireButton");
    tw.frames(4);
    play.letGo();
    ++shots;
    // Waits up to 90 frames for the death to register, so the next attempt does not spend a second
    // shot on a zombie already hit.
    for (int wait = 0; wait < 90 && !target->dead(); ++wait) tw.frames(1);
  }
  tw.seconds(3.5f);
  ASSERT_TRUE(resultShown(tw.world));
  EXPECT_EQ(tw.world.find("Canvas/ResultPage/Title")->getComponent<ns::UIText>()->text, "Mission Completed");
  EXPECT_GE(shots, 4);
  EXPECT_LE(shots, 12) << "each aimed shot should land";
  EXPECT_GT(GameController::instance->myPlayer->hitpoints, 0) << "won, not lost";
  EXPECT_EQ(store.getInt("totalCoins"), 100) << "level 1's reward on a fresh profile";
  EXPECT_EQ(store.getInt("isLevelUnlocked"), 2);
  EXPECT_EQ(store.getInt("currentlevel"), 1);

  // The events in the order the mission produced them: the scene, each kill with the zone of its last
  // hit, the win with the kill count, then the reward.
  std::vector<std::string> names;
  for (const auto& e : told) names.emplace_back(ns::eventName(e));
  // The expected list is built from the number of kills seen, so the comparison fixes only the
  // order and the absence of other events. The separate check for at least 4 kills guards the
  // number.
  const int kills = static_cast<int>(std::count(names.begin(), names.end(), "kill"));
  std::vector<std::string> expected{"scene_loaded"};
  expected.insert(expected.end(), static_cast<std::size_t>(kills), "kill");
  expected.insert(expected.end(), {"mission_won", "coins_added"});
  EXPECT_EQ(names, expected);
  EXPECT_GE(kills, 4);
  for (const auto& e : told) {
    if (const auto* k = std::get_if<ns::event::Kill>(&e)) {
      EXPECT_EQ(k->zone, "Body") << k->target << " was shot in the body";
    }
  }
  // The reward event comes last, so the win is the one just before it, at size - 2.
  const auto* won = std::get_if<ns::event::MissionWon>(&told[told.size() - 2]);
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won->level, 1);
  EXPECT_EQ(won->gun, 1);
  EXPECT_EQ(won->kills, kills);
  const auto* paid = std::get_if<ns::event::CoinsAdded>(&told.back());
  ASSERT_NE(paid, nullptr);
  EXPECT_EQ(paid->amount, 100);
  EXPECT_EQ(paid->total, 100);
}

}  // namespace
