// The effects of the game's content go away by themselves: pooled impact marks come back to their
// pool, per-hit effects and casings hide, kill texts remove themselves, and world-space health bars
// follow their fill.
#include <glm/gtc/epsilon.hpp>

#include <algorithm>
#include <set>

#include "EffectsWorld.h"
#include "missions/GameController.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshFill.h"
#include "platform/render/MeshRenderer.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "player/raycastfire.h"

namespace {

int activeCount(const std::vector<ns::Ref<ns::GameObject>>& pool) {
  return static_cast<int>(std::count_if(pool.begin(), pool.end(), [](const auto& o) { return o && o->activeSelf(); }));
}

/// The mission fixture's game scene, loaded and running.
struct GameFixture {
  GameFixture() : tw(nstest::fixtures() / "game", 3) {
    tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
    ns::installEngineServices(tw.world);
    EXPECT_TRUE(tw.world.scenes().loadBuildList());
    EXPECT_TRUE(tw.world.scenes().loadNow("GameScene"));
    tw.seconds(0.5f);
  }
  nstest::TestWorld tw;
};

}  // namespace

// Shots at the ground every 0.4 s: each leaves a mark although the pool holds only ten, because
// the marks go back to it on their own.
TEST(GameEffects, ElevenSceneryHitsSpreadOverTimeAllLeaveAMark) {
  GameFixture g;
  raycastfire* rf = raycastfire::_instance.get();
  ASSERT_NE(rf, nullptr);
  ASSERT_EQ(rf->Allbulletshots.size(), 10u);
  ns::Transform& aim = rf->transform();
  int most = 0;
  for (int shot = 0; shot < 11; ++shot) {
    SCOPED_TRACE(shot);
    const ns::Vec3 ground(aim.position().x + static_cast<float>(shot % 5) - 2, 0, aim.position().z + 6);
    aim.lookAt(ground);
    const int before = activeCount(rf->Allbulletshots);
    rf->fire();
    const int after = activeCount(rf->Allbulletshots);
    EXPECT_EQ(after, before + 1) << "a mark from the pool";
    most = std::max(most, after);
    g.tw.seconds(0.4f);
  }
  EXPECT_LT(most, 10) << "the pool never ran dry";
  g.tw.seconds(3);
  EXPECT_EQ(activeCount(rf->Allbulletshots), 0);
  EXPECT_EQ(activeCount(rf->Allbulletimpactparticle), 0);
}

TEST(GameEffects, KillTextsShowAndAreGoneOneAndAHalfSecondsAfterTheyAppear) {
  GameFixture g;
  GameController* gc = GameController::instance.get();
  ASSERT_NE(gc, nullptr);
  ns::GameObject* canvas = g.tw.world.find("Canvas");
  ASSERT_NE(canvas, nullptr);
  std::set<const ns::GameObject*> old;
  for (const auto& ch : canvas->children()) old.insert(ch.get());
  gc->ShowKillTextEffect("Awsome.");
  ns::Ref<ns::GameObject> copy;
  for (const auto& ch : canvas->children())
    if (!old.count(ch.get())) copy = ch.get();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->activeInHierarchy()) << "the copy shows";
  EXPECT_EQ(copy->getComponent<ns::UIText>()->text, "Awsome.");
  g.tw.seconds(1.4f);
  EXPECT_TRUE(copy);
  g.tw.seconds(0.15f);
  EXPECT_FALSE(copy);
}

TEST(GameEffects, TheBloodOverlayHidesItselfAfterAHit) {
  GameFixture g;
  ns::GameObject* overlay = g.tw.world.find("Canvas/HitEffect");
  ASSERT_NE(overlay, nullptr);
  overlay->setActive(true);
  g.tw.seconds(0.5f);
  EXPECT_TRUE(overlay->activeSelf());
  g.tw.seconds(0.2f);
  EXPECT_FALSE(overlay->activeSelf());
}

// The game's own effect resources hide themselves (they stay, inactive, for their pools).
TEST(GameEffects, TheGamesEffectObjectsHideThemselves) {
  const struct {
    const char* resource;
    float hiddenAfter;
  } rows[] = {{"Impact", 2.5f}, {"Blood", 1.2f}, {"Casing", 2}, {"AcidBomb", 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.resource);
    nstest::TestWorld game(nstest::gameAssets());
    ns::installEngineServices(game.world);
    const ns::GameObject* tmpl = game.world.resource(r.resource);
    ASSERT_NE(tmpl, nullptr);
    ns::GameObject& copy = game.world.instantiate(*tmpl, ns::Vec3(0, 5, 0), ns::Quat(1, 0, 0, 0));
    game.seconds(r.hiddenAfter - 0.1f);
    EXPECT_TRUE(copy.activeSelf());
    game.seconds(0.2f);
    EXPECT_FALSE(copy.activeSelf());
  }
}

// Each zombie kind's health bar sits in front of its backing, as seen by the player the zombie faces,
// and its mesh follows the image's fill, keeping the end that is on the player's left.
TEST(GameEffects, ZombieHealthBarsShrinkWithTheirFill) {
  for (const char* kind : {"Zombie", "ZombieBrute", "ZombieCrawler", "ZombieRunner"}) {
    SCOPED_TRACE(kind);
    nstest::TestWorld game(nstest::gameAssets());
    ns::installEngineServices(game.world);
    const ns::GameObject* tmpl = game.world.resource(kind);
    ASSERT_NE(tmpl, nullptr);
    ns::GameObject& zombie = game.world.instantiate(*tmpl);
    ns::GameObject* fill = zombie.find("HealthBar")->child(1);
    ASSERT_NE(fill, nullptr);
    auto* image = fill->getComponent<ns::UIImage>();
    auto* mesh = fill->getComponent<ns::MeshRenderer>();
    ASSERT_TRUE(image && mesh && fill->getComponent<ns::MeshFill>());
    ns::GameObject* back = zombie.find("HealthBar")->child(0);
    EXPECT_GT(fill->transform().localPosition().z, back->transform().localPosition().z) << "towards the zombie's front";
    EXPECT_EQ(image->fillOrigin, 1) << "the zombie faces the player: its own +x end is on the player's left";
    game.frames(1);
    // Measured on the bar, which rides above the zombie's moving head.
    const ns::Transform& bar = zombie.find("HealthBar")->transform();
    const ns::Vec3 leftEnd(mesh->size.x / 2, 0, 0);
    const ns::Vec3 fullLeft = bar.inverseTransformPoint(fill->transform().transformPoint(leftEnd));
    image->fillAmount = 0.25f;
    game.frames(1);
    EXPECT_NEAR(fill->transform().localScale().x, 0.25f, 1e-5f);
    EXPECT_TRUE(glm::all(
        glm::epsilonEqual(bar.inverseTransformPoint(fill->transform().transformPoint(leftEnd)), fullLeft, 1e-4f)))
        << "the player's left end stays";
  }
}
