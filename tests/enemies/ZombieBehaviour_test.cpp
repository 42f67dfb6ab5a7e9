// Zombies on a flat navigation mesh: animator states, the shared death rotation, bites, damage, death.
#include "enemies/ZombieBehaviour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "missions/GameController.h"
#include "missions/LevelDetails.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIImage.h"
#include "player/CharacterController.h"
#include "support/TestWorld.h"

namespace {

const std::vector<std::string> kTriggers = {"Idle",        "Walk",      "Run",   "Attack1",   "Attack2",
                                            "Dead1",       "Dead2",     "Dead3", "CrawlIdle", "CrawlWalk",
                                            "CrawlAttack", "CrawlDead", "Arise1"};

// A controller with every trigger a zombie uses and no transitions, so set triggers stay readable.
std::shared_ptr<const ns::AnimatorController> zombieController() {
  auto c = std::make_shared<ns::AnimatorController>();
  for (const auto& name : kTriggers) c->params.push_back({name, ns::ParamType::Trigger, 0});
  c->states.push_back({});
  c->states.back().name = "Idle";
  return c;
}

ns::NavGeometry floor(float half) {
  ns::NavGeometry g;
  g.vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
  g.indices = {0, 2, 1, 0, 3, 2};
  return g;
}

// One mission: a 40 x 40 floor, a game controller, a level director and the player at the origin.
struct Mission {
  Mission() {
    auto& nav = tw.world.addSystem(std::make_unique<ns::NavigationSystem>());
    EXPECT_TRUE(nav.build(floor(20), nav.buildSettings()));
    game = &tw.world.createObject("GameController").addComponent<GameController>();
    level = &tw.world.createObject("Level").addComponent<LevelDetails>();
    player = &tw.world.createObject("Player").addComponent<CharacterController>();
  }

  ZombieBehaviour& zombie(ns::Vec3 at, ZombieAnimations state = ZombieAnimations::idle, float health = 50,
                          ns::GameObject* parent = nullptr, bool head = false) {
    ns::GameObject& z = tw.world.createObject("Zombie", parent);
    z.setActive(false);  // fields first, hooks on activation
    z.transform().setLocalPosition(at);
    ns::GameObject& bar = tw.world.createObject("HealthBar", &z);
    tw.world.createObject("Frame", &bar);
    ns::GameObject& fill = tw.world.createObject("Fill", &bar);
    fill.addComponent<ns::UIImage>().fillAmount = 1;
    z.addComponent<ns::Animator>().controller = {"zombie", controller};
    if (!head) {  // a head rides on its body and has no agent of its own
      auto& agent = z.addComponent<ns::NavMeshAgent>();
      agent.speed = 0;  // stands where it is put unless a state gives it a speed
    }
    auto& zb = z.addComponent<ZombieBehaviour>();
    zb.HealthBar = &bar;
    zb.animationState = state;
    zb.damageValue = health;
    zb.runSpeed = 0;
    zb.walkSpeed = 0;
    zb.thisIsHead = head;
    z.setActive(true);
    return zb;
  }

  static ns::Animator& animOf(ZombieBehaviour& z) { return *z.gameObject().getComponent<ns::Animator>(); }
  static ns::UIImage& fillOf(ZombieBehaviour& z) { return *z.HealthBar->child(1)->getComponent<ns::UIImage>(); }
  static void clearTriggers(ZombieBehaviour& z) {
    for (const auto& t : kTriggers) animOf(z).resetTrigger(t);
  }

  std::shared_ptr<const ns::AnimatorController> controller = zombieController();
  nstest::TestWorld tw;
  GameController* game = nullptr;
  LevelDetails* level = nullptr;
  CharacterController* player = nullptr;
};

std::vector<std::string> deathTriggers(ZombieBehaviour& z) {
  std::vector<std::string> out;
  for (const char* t : {"Dead1", "Dead2", "Dead3"})
    if (Mission::animOf(z).isTriggerSet(t)) out.push_back(t);
  return out;
}

using Names = std::vector<std::string>;

TEST(ZombieDeath, RotationRunsAcrossZombiesAndCarriesIntoTheNextMission) {
  ZombieBehaviour::deadIndex = 1;
  std::vector<Names> seen;
  for (int mission = 0; mission < 2; ++mission) {
    Mission m;
    for (int i = 0; i < 2; ++i) {
      ZombieBehaviour& z = m.zombie({static_cast<float>(i * 2), 0, 10});
      m.tw.frames(1);
      Mission::clearTriggers(z);
      z.ApplyDamage(100);
      seen.push_back(deathTriggers(z));
    }
  }
  const std::vector<Names> expected = {{"Dead1"}, {"Dead1", "Dead2"}, {"Dead1", "Dead3"}, {"Dead1"}};
  EXPECT_EQ(seen, expected);
}

TEST(ZombieDeath, HidesTheBarReportsTheKillAndIsRemovedThreeSecondsLater) {
  Mission m;
  ZombieBehaviour& z = m.zombie({0, 0, 10});
  m.tw.frames(1);
  ns::Ref<ns::GameObject> obj = &z.gameObject();
  ns::Ref<ns::GameObject> bar = z.HealthBar;
  z.ApplyDamage(50);
  EXPECT_TRUE(z.dead());
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_EQ(m.level->zombiesKilledCount, 1);
  z.ApplyDamage(50);  // a dead zombie ignores further shots and reports nothing more
  EXPECT_EQ(m.level->zombiesKilledCount, 1);
  m.tw.seconds(2.9f);
  EXPECT_TRUE(obj);
  m.tw.seconds(0.2f);
  EXPECT_FALSE(obj);
}

struct HitCase {
  float health;
  std::vector<float> hits;
  std::vector<float> fills;  // the bar after each hit
  int fatalHit;              // 1-based
};

TEST(ZombieDamage, HealthBarFallsWithEachHitAndTheZombieDiesWhenHealthRunsOut) {
  const std::vector<HitCase> cases = {
      {50, {25, 25, 25}, {0.5f, 0, 0}, 2},
      {50, {60}, {0}, 1},
      {100, {35, 35, 35}, {0.65f, 0.3f, 0}, 3},
      {100, {100}, {0}, 1},
  };
  for (const HitCase& c : cases) {
    Mission m;
    ZombieBehaviour& z = m.zombie({0, 0, 10}, ZombieAnimations::idle, c.health);
    m.tw.frames(1);
    for (std::size_t i = 0; i < c.hits.size(); ++i) {
      z.ApplyDamage(c.hits[i]);
      SCOPED_TRACE("health " + std::to_string(c.health) + ", hit " + std::to_string(i + 1));
      EXPECT_NEAR(Mission::fillOf(z).fillAmount, c.fills[i], 1e-4f);
      EXPECT_EQ(z.dead(), static_cast<int>(i) + 1 >= c.fatalHit);
    }
  }
}

TEST(ZombieBite, BitesEverySecondWithinThreeUnitsAndStopsBeyondThem) {
  Mission m;
  m.game->isGameStarted = true;
  m.player->transform().setPosition({0, 0, 2});
  ZombieBehaviour& z = m.zombie({0, 0, 0});
  m.tw.seconds(4.9f);  // no target before 5 s
  EXPECT_EQ(z.animationState, ZombieAnimations::idle);
  m.tw.seconds(0.6f);  // the cycle starts, and its first bite comes a second later
  EXPECT_EQ(z.animationState, ZombieAnimations::attack);
  EXPECT_FLOAT_EQ(m.player->hitpoints, 100);
  m.tw.seconds(1.0f);
  EXPECT_FLOAT_EQ(m.player->hitpoints, 90);
  m.tw.seconds(2.0f);
  EXPECT_FLOAT_EQ(m.player->hitpoints, 70);

  m.player->transform().setPosition({0, 0, 12});
  m.tw.seconds(1.2f);
  EXPECT_EQ(z.animationState, ZombieAnimations::run);
  const float left = m.player->hitpoints;
  m.tw.seconds(3.0f);
  EXPECT_FLOAT_EQ(m.player->hitpoints, left);
}

// The 5 s mark with frame times jittering by a millisecond or two, as in a window: a zombie whose
// start of attacking and a distance check fall due in the same timed-call phase has no destination
// yet at that check, and must not read that as being within biting range.
TEST(ZombieBite, NoBiteCycleBeforeARealPathWithJitteredFrames) {
  Mission m;
  m.game->isGameStarted = true;
  std::vector<ZombieBehaviour*> zombies;
  ns::Random jitter(7);
  for (int i = 0; i < 48; ++i) {
    zombies.push_back(&m.zombie({static_cast<float>(i % 8) * 2 - 7, 0, 10.0f + static_cast<float>(i / 8)}));
    m.tw.frames(1, 0.015f + 0.003f * jitter.value());  // each starts at its own moment
  }
  int entered = 0;
  for (int f = 0; f < 60 * 7; ++f) {
    m.tw.frames(1, 0.015f + 0.003f * jitter.value());
    for (ZombieBehaviour* z : zombies) entered += z->animationState == ZombieAnimations::attack;
  }
  EXPECT_EQ(entered, 0) << "zombie-frames spent biting from 10 units away";
  EXPECT_FLOAT_EQ(m.player->hitpoints, 100);
}

TEST(ZombieBite, AZombieKilledWhileBitingBitesNoMore) {
  Mission m;
  m.game->isGameStarted = true;
  m.player->transform().setPosition({0, 0, 1});
  ZombieBehaviour& z = m.zombie({0, 0, 0});
  m.tw.seconds(7.0f);
  ASSERT_LT(m.player->hitpoints, 100);
  z.ApplyDamage(50);
  const float left = m.player->hitpoints;
  m.tw.seconds(2.5f);
  EXPECT_FLOAT_EQ(m.player->hitpoints, left);
}

TEST(ZombieBite, AttackAnimationsAlternateAcrossZombies) {
  ZombieBehaviour::attackIndex = 1;
  Mission m;
  std::vector<Names> seen;
  for (int i = 0; i < 3; ++i) {
    ZombieBehaviour& z = m.zombie({static_cast<float>(i), 0, 10});
    m.tw.frames(1);
    Mission::clearTriggers(z);
    z.animationState = ZombieAnimations::attack;
    z.AnimationBehaviour();
    Names set;
    for (const char* t : {"Attack1", "Attack2"})
      if (Mission::animOf(z).isTriggerSet(t)) set.push_back(t);
    seen.push_back(set);
  }
  const std::vector<Names> expected = {{"Attack1"}, {"Attack2"}, {"Attack1"}};
  EXPECT_EQ(seen, expected);
}

TEST(ZombieBeforePlay, AnimatesInPlaceAndNeitherMovesNorBites) {
  Mission m;
  m.player->transform().setPosition({0, 0, 1});
  ZombieBehaviour& z = m.zombie({0, 0, 0}, ZombieAnimations::walk);
  z.walkSpeed = 1;
  m.tw.seconds(8.0f);
  EXPECT_TRUE(Mission::animOf(z).isTriggerSet("Walk"));
  EXPECT_NEAR(z.transform().position().z, 0, 1e-4f);
  EXPECT_FLOAT_EQ(m.player->hitpoints, 100);

  m.game->isGameStarted = true;  // the HUD hands over play: the walk moves it along its forward axis
  m.tw.seconds(0.5f);
  EXPECT_GT(z.transform().position().z, 0.3f);
}

TEST(ZombieStates, AriseThenRunsTwoSecondsLater) {
  Mission m;
  ZombieBehaviour& z = m.zombie({0, 0, 10}, ZombieAnimations::arise);
  z.runSpeed = 6;
  m.tw.frames(1);
  ns::Animator& anim = Mission::animOf(z);
  EXPECT_TRUE(anim.isTriggerSet("Arise1"));
  EXPECT_EQ(z.animationState, ZombieAnimations::run);
  EXPECT_FALSE(anim.isTriggerSet("Run"));
  m.tw.seconds(1.9f);
  EXPECT_FALSE(anim.isTriggerSet("Run"));
  m.tw.seconds(0.2f);
  EXPECT_TRUE(anim.isTriggerSet("Run"));
  EXPECT_FLOAT_EQ(z.gameObject().getComponent<ns::NavMeshAgent>()->speed, 6);
}

TEST(ZombieStates, EachStateSetsItsTrigger) {
  const std::vector<std::pair<ZombieAnimations, const char*>> cases = {
      {ZombieAnimations::idle, "Idle"},
      {ZombieAnimations::walk, "Walk"},
      {ZombieAnimations::run, "Run"},
      {ZombieAnimations::crawlIdle, "CrawlIdle"},
      {ZombieAnimations::crawlWalk, "CrawlWalk"},
      {ZombieAnimations::crawlAttack, "CrawlAttack"},
      {ZombieAnimations::crawlDead, "CrawlDead"},
  };
  Mission m;
  for (const auto& [state, trigger] : cases) {
    ZombieBehaviour& z = m.zombie({0, 0, 10}, state);
    m.tw.frames(1);
    EXPECT_TRUE(Mission::animOf(z).isTriggerSet(trigger)) << trigger;
  }
}

TEST(ZombieHead, BurstsIntoAnAcidBlastUnderItsParent) {
  Mission m;
  ns::GameObject& body = m.tw.world.createObject("Body");
  body.addComponent<ns::Animator>().speed = 0;
  ZombieBehaviour& head = m.zombie({0, 1.7f, 0}, ZombieAnimations::walk, 50, &body, true);
  m.tw.frames(1);
  EXPECT_FLOAT_EQ(body.getComponent<ns::Animator>()->speed, 1);
  EXPECT_FALSE(Mission::animOf(head).isTriggerSet("Walk"));  // a head plays no states of its own
  head.ApplyDamage(50);
  EXPECT_FALSE(head.gameObject().activeSelf());
  ns::GameObject* blast = body.find("AcidBomb");
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(blast->transform().localPosition(), ns::Vec3(0, 1.7f, 0));
  EXPECT_EQ(m.level->zombiesKilledCount, 1);
}

TEST(ZombieWithoutAgent, RidesAlongHarmlesslyAndStillDies) {
  Mission m;
  m.game->isGameStarted = true;
  m.player->transform().setPosition({0, 0, 1});
  ns::GameObject& z = m.tw.world.createObject("Rider");
  z.addComponent<ns::Animator>().controller = {"zombie", m.controller};
  auto& zb = z.addComponent<ZombieBehaviour>();
  zb.animationState = ZombieAnimations::run;
  zb.runSpeed = 0;
  m.tw.seconds(7.0f);
  EXPECT_FLOAT_EQ(m.player->hitpoints, 100);
  zb.ApplyDamage(50);
  EXPECT_TRUE(zb.dead());
  EXPECT_EQ(m.level->zombiesKilledCount, 1);
}

// The agent taken away in the middle of a chase (its component destroyed, the zombie kept): the
// frame it goes still uses it, the next ones find none (the sanitizer build catches a look at the
// freed agent), and the zombie stays harmless and can still be killed.
TEST(ZombieWithoutAgent, AnAgentRemovedMidChaseIsNotUsedOnceGone) {
  Mission m;
  m.game->isGameStarted = true;
  m.player->transform().setPosition({0, 0, 18});
  ZombieBehaviour& z = m.zombie({0, 0, -18}, ZombieAnimations::run);
  m.tw.seconds(6.0f);
  auto* agent = z.gameObject().getComponent<ns::NavMeshAgent>();
  ASSERT_NE(agent, nullptr);
  ASSERT_TRUE(agent->hasPath());
  const ns::Ref<ns::NavMeshAgent> gone = agent;
  m.tw.world.destroy(*agent);
  m.tw.frames(1);
  EXPECT_FALSE(gone);
  m.game->isGameStarted = false;  // no update finds the agent again; checks asked for before still run
  m.tw.seconds(1.5f);
  m.game->isGameStarted = true;
  m.tw.seconds(2.0f);
  EXPECT_EQ(z.animationState, ZombieAnimations::run);
  EXPECT_FLOAT_EQ(m.player->hitpoints, 100);
  z.ApplyDamage(50);
  EXPECT_TRUE(z.dead());
}

TEST(ZombiePaused, SchedulesNoDistanceChecksWhileTimeStandsStill) {
  Mission m;
  m.game->isGameStarted = true;
  m.zombie({0, 0, 10});
  m.tw.seconds(2.0f);
  m.tw.world.time().timeScale = 0;
  const std::size_t pending = m.tw.world.timers().size();
  m.tw.frames(120);
  EXPECT_EQ(m.tw.world.timers().size(), pending);
  m.tw.world.time().timeScale = 1;
}

}  // namespace

namespace {
// The shipped zombies, each in its opening state for two seconds: the health bar sits just above
// the head, a crawler's (near the ground) included.
TEST(ZombieHealthBar, SitsJustAboveTheHeadOfEveryShippedZombie) {
  for (const char* kind : {"Zombie", "ZombieRunner", "ZombieBrute", "ZombieCrawler"}) {
    SCOPED_TRACE(kind);
    nstest::TestWorld tw{nstest::gameAssets()};
    ns::AnimationSystem::install(tw.world);
    const ns::GameObject* original = tw.world.resource(kind);
    ASSERT_NE(original, nullptr);
    ns::GameObject& z = tw.world.instantiate(*original, ns::Vec3(0), ns::Quat(1, 0, 0, 0));
    tw.seconds(2);
    const ns::GameObject* head = z.find("Body/Head");
    const ZombieBehaviour& zb = *z.getComponent<ZombieBehaviour>();
    ASSERT_NE(head, nullptr);
    ASSERT_TRUE(zb.HealthBar);
    const ns::Vec3 h = head->transform().position();
    const ns::Vec3 bar = zb.HealthBar->transform().position();
    EXPECT_GT(bar.y - h.y, 0.15f);
    EXPECT_LT(bar.y - h.y, 0.6f) << "head at " << h.y << ", bar at " << bar.y;
    EXPECT_LT(glm::length(ns::Vec2(bar.x - h.x, bar.z - h.z)), 0.3f);
  }
}
}  // namespace

namespace {
// A shipped zombie in a started game, under a turned wave scaled evenly or not: at the end of every
// frame its health bar sits above the head and faces the main camera from there, after the camera
// moves while the zombie stands still, after the zombie turns under a still camera, while it walks,
// and as the main camera changes; before the game starts it is not turned.
TEST(ZombieHealthBar, FacesTheMainCameraAtTheEndOfEachFrame) {
  struct Case {
    ZombieAnimations state;
    ns::Vec3 waveScale;
  };
  for (const Case& c : {Case{ZombieAnimations::idle, ns::Vec3(1.3f)}, Case{ZombieAnimations::walk, ns::Vec3(1.3f)},
                        Case{ZombieAnimations::idle, ns::Vec3(0.9f, 1.3f, 1.1f)}}) {
    const ZombieAnimations state = c.state;
    SCOPED_TRACE(testing::Message() << static_cast<int>(state) << " scale " << c.waveScale.x);
    nstest::TestWorld tw{nstest::gameAssets()};
    ns::AnimationSystem::install(tw.world);
    auto& nav = tw.world.addSystem(std::make_unique<ns::NavigationSystem>());
    ASSERT_TRUE(nav.build(floor(20), nav.buildSettings()));
    GameController& game = tw.world.createObject("GameController").addComponent<GameController>();
    tw.world.createObject("Level").addComponent<LevelDetails>();
    tw.world.createObject("Player").addComponent<CharacterController>().transform().setPosition({0, 0, 12});
    ns::GameObject& eye = tw.world.createObject("Eye");
    eye.addComponent<ns::Camera>();
    eye.setTag("MainCamera");
    eye.transform().setPosition({6, 1.7f, -5});
    ns::GameObject& wave = tw.world.createObject("Wave");
    wave.transform().setLocalRotation(glm::angleAxis(glm::radians(70.0f), ns::Vec3(0, 1, 0)));
    wave.transform().setLocalScale(c.waveScale);
    ns::GameObject& z = tw.world.instantiate(*tw.world.resource("Zombie"), ns::Vec3(0), ns::Quat(1, 0, 0, 0), &wave);
    ZombieBehaviour& zb = *z.getComponent<ZombieBehaviour>();
    zb.animationState = state;
    ASSERT_TRUE(zb.HealthBar);
    const ns::Transform& bar = zb.HealthBar->transform();
    tw.frames(5);
    EXPECT_NEAR(std::abs(glm::dot(bar.localRotation(), ns::Quat(1, 0, 0, 0))), 1, 1e-5f) << "turned before the start";

    game.isGameStarted = true;
    const ns::Vec3 start = z.transform().position();
    const ns::Transform& head = z.find("Body/Head")->transform();
    const auto facesEye = [&](const char* when) {
      const ns::Vec3 toEye = glm::normalize(eye.transform().position() - bar.position());
      EXPECT_GT(glm::dot(bar.forward(), toEye), 0.99999f) << when;
      EXPECT_LT(glm::distance(bar.position(), head.position() + ns::Vec3(0, 0.32f * 1.3f, 0)), 1e-4f)
          << when << ": 0.32 m above the head at the wave's scale";
    };
    for (const ns::Vec3 at : {ns::Vec3(6, 1.7f, -5), ns::Vec3(-8, 3, 4), ns::Vec3(0, 12, 0.5f)}) {
      eye.transform().setPosition(at);
      tw.frames(1);
      facesEye("the frame the camera moved");
      tw.seconds(0.3f);
      facesEye("a while after");
    }
    z.transform().rotate(ns::Vec3(0, 50, 0));  // as its agent turns it
    tw.frames(1);
    facesEye("the frame the zombie turned");
    if (state == ZombieAnimations::idle) {
      EXPECT_LT(glm::distance(z.transform().position(), start), 1e-4f) << "the idle zombie stood still";
    }
    tw.seconds(6);  // past the 5 s wait the zombie heads for the player
    EXPECT_GT(glm::distance(z.transform().position(), start), 0.5f);
    facesEye("after the chase");

    // The camera it faces follows the main camera: another while the main one is off, a new main one.
    ns::GameObject& other = tw.world.createObject("Other");
    other.addComponent<ns::Camera>();
    other.transform().setPosition({-10, 4, 2});
    const auto faces = [&](const ns::GameObject& cam, const char* when) {
      const ns::Vec3 to = glm::normalize(cam.transform().position() - bar.position());
      EXPECT_GT(glm::dot(bar.forward(), to), 0.99999f) << when;
    };
    tw.frames(1);
    faces(eye, "a second, untagged camera");
    eye.getComponent<ns::Camera>()->setEnabled(false);
    tw.frames(1);
    faces(other, "the main camera switched off");
    eye.getComponent<ns::Camera>()->setEnabled(true);
    tw.frames(1);
    faces(eye, "the main camera back on");
    eye.setTag("Untagged");
    other.setTag("MainCamera");
    tw.frames(1);
    faces(other, "the tag moved to the other camera");
  }
}

// A zombie chasing a player who stands still asks its agent again whenever the agent lost the path:
// after it was dropped, and after the agent was moved elsewhere.
TEST(ZombieChase, AsksAgainForTheSamePlaceOnceTheAgentLostItsPath) {
  Mission m;
  m.game->isGameStarted = true;
  m.player->transform().setPosition({0, 0, 10});
  ZombieBehaviour& z = m.zombie({0, 0, -10});
  ns::NavMeshAgent& agent = *z.gameObject().getComponent<ns::NavMeshAgent>();
  m.tw.seconds(5.5f);
  ASSERT_TRUE(agent.destination());
  EXPECT_NEAR(glm::distance(*agent.destination(), ns::Vec3(0, 0, 10)), 0, 0.3f);
  agent.resetPath();
  ASSERT_FALSE(agent.destination());
  m.tw.frames(1);
  ASSERT_TRUE(agent.destination()) << "asked again after the path was dropped";
  EXPECT_NEAR(glm::distance(*agent.destination(), ns::Vec3(0, 0, 10)), 0, 0.3f);
  ASSERT_TRUE(agent.warp({5, 0, -5}));
  m.tw.frames(3);
  EXPECT_TRUE(agent.hasPath()) << "asked again after a warp";
  m.player->transform().setPosition({-6, 0, 8});
  m.tw.frames(3);
  ASSERT_TRUE(agent.destination());
  EXPECT_NEAR(glm::distance(*agent.destination(), ns::Vec3(-6, 0, 8)), 0, 0.3f) << "follows a player who moved";
}
}  // namespace
