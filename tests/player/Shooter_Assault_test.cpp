// The assault rifle: ten rounds a second on a held trigger, the fixed-time reload and its phases, a
// short reserve, and the bullet holes of its second resolver (scatter, parent, cap of 30).
#include "player/Shooter_Assault.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "missions/AmmoDisplay.h"
#include "missions/GameUiManager.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIText.h"
#include "player/RayCastFire_Assault.h"
#include "support/TestWorld.h"

namespace {
/// Stands in for the shot resolver on the aim point: counts the "fire" requests it gets.
struct RoundCounter : ns::Component {
  int shots = 0;
  void fire() { ++shots; }
};
}  // namespace

NS_REGISTER_COMPONENT(RoundCounter) { t.op("fire", &RoundCounter::fire); }

namespace {

std::shared_ptr<const ns::AnimatorController> cycleController() {
  auto c = std::make_shared<ns::AnimatorController>();
  c->params.push_back({"AnimCount", ns::ParamType::Int, 0});
  c->states.push_back({});
  c->states.back().name = "Idle";
  return c;
}

struct Assault {
  nstest::TestWorld tw;
  ns::World& world = tw.world;
  ns::GameObject& view = world.createObject("MainCamera");
  ns::GameObject& gun = world.createObject("Rifle", &view);
  ns::GameObject& aim = world.createObject("AimPoint", &view);
  RoundCounter& counter = aim.addComponent<RoundCounter>();
  ns::Animator* animator = nullptr;
  Shooter_Assault* rifle = nullptr;

  Assault() {
    world.addSystem(std::make_unique<ns::Input>());
    ns::AnimationSystem::install(world);
    GameUiManager::Enableshoot = false;
    GameUiManager::Enablezoom = false;
  }
  ~Assault() {
    GameUiManager::Enableshoot = false;
    GameUiManager::Enablezoom = false;
  }
  Shooter_Assault& build(int magazine = 20, int reserve = 200) {
    gun.setActive(false);
    animator = &gun.addComponent<ns::Animator>();
    animator->controller = {"cycle", cycleController()};
    rifle = &gun.addComponent<Shooter_Assault>();
    rifle->rayfirer = &aim;
    rifle->Cam = &view.addComponent<ns::Camera>();
    rifle->currentammo = magazine;
    rifle->ammo = reserve;
    gun.setActive(true);
    tw.frames(1);
    return *rifle;
  }
};

TEST(Shooter_Assault, AHeldTriggerFiresTenRoundsASecondAtEveryFrameRate) {
  // A cycle ends in a timed call, after the frame's updates, and the next round waits for the next
  // update; counted from the frame it was noticed in, each cycle would grow to whole frames plus one
  // (7.5 rounds a second at 30 fps, 8.6 at 60). Over 3 s the rate stays within half a round of ten,
  // and no gap strays more than the frame it waits for (two after the first round) from 0.1 s.
  constexpr float kSeconds = 3;
  for (const float fps : {30.0f, 60.0f, 144.0f, 240.0f}) {
    Assault a;
    a.build(60, 0);
    GameUiManager::Enableshoot = true;
    std::vector<float> at;
    for (int i = 0; i < static_cast<int>(kSeconds * fps); ++i) {
      const int before = a.counter.shots;
      a.tw.frames(1, 1 / fps);
      if (a.counter.shots > before) at.push_back(a.world.time().time);
    }
    EXPECT_GE(a.counter.shots, 9.5f * kSeconds) << fps << " fps";
    EXPECT_LE(a.counter.shots, 10.5f * kSeconds) << fps << " fps";
    ASSERT_FALSE(at.empty()) << fps << " fps";
    const float rate = static_cast<float>(at.size() - 1) / (at.back() - at.front());
    EXPECT_NEAR(rate, 10, 0.5f) << fps << " fps: rounds a second from the first to the last";
    for (std::size_t i = 1; i < at.size(); ++i) {
      const float late = (i == 1 ? 2 : 1) / fps + 1e-4f;
      EXPECT_GE(at[i] - at[i - 1], 0.1f - 1 / fps - 1e-4f) << fps << " fps, round " << i;
      EXPECT_LE(at[i] - at[i - 1], 0.1f + late) << fps << " fps, round " << i;
    }
    EXPECT_EQ(a.rifle->currentammo, 60 - a.counter.shots) << fps << " fps";
  }
}

TEST(Shooter_Assault, ARoundAfterAPauseInTheTriggerStartsAFullCycle) {
  // Only a round fired in the first update after the cycle ended continues the burst; one fired later
  // is not credited with the wait and its cycle lasts the full 0.1 s.
  Assault a;
  a.build(20, 0);
  GameUiManager::Enableshoot = true;
  a.tw.frames(1);
  GameUiManager::Enableshoot = false;
  a.tw.frames(10);  // the cycle ends after six frames; four more without the trigger
  ASSERT_EQ(a.animator->getInteger("AnimCount"), 0);
  GameUiManager::Enableshoot = true;
  a.tw.frames(1);
  ASSERT_EQ(a.counter.shots, 2);
  const float second = a.world.time().time;
  while (a.counter.shots < 3 && a.world.time().time - second < 1) a.tw.frames(1);
  EXPECT_GE(a.world.time().time - second, 0.1f + 1 / 60.0f - 1e-4f);
  EXPECT_LE(a.world.time().time - second, 0.1f + 2 / 60.0f + 1e-4f);
}

TEST(Shooter_Assault, TheCycleRaisesAnimCountToOneThenBackToZero) {
  Assault a;
  a.build();
  GameUiManager::Enableshoot = true;
  a.tw.frames(1);
  GameUiManager::Enableshoot = false;
  EXPECT_EQ(a.counter.shots, 1);
  EXPECT_EQ(a.animator->getInteger("AnimCount"), 1);
  a.tw.seconds(0.12f);
  EXPECT_EQ(a.animator->getInteger("AnimCount"), 0);
}

TEST(Shooter_Assault, ReloadFillsAtOnceAndRunsItsPhasesUntilFiringResumesAt175Seconds) {
  Assault a;
  a.build(1, 200);
  GameUiManager::Enableshoot = true;
  a.tw.frames(1);  // the last round: the reload begins
  const float began = a.world.time().time;
  EXPECT_EQ(a.rifle->currentammo, 20);
  EXPECT_EQ(a.rifle->ammo, 180);
  EXPECT_EQ(a.animator->getInteger("AnimCount"), 2);
  struct Phase {
    float at;  // s after the reload began
    int animCount;
    bool aiming;
  };
  const Phase phases[] = {{0.7f, 2, false}, {0.8f, 3, false}, {1.3f, 3, false}, {1.4f, 3, true}, {1.7f, 3, true}};
  for (const Phase& p : phases) {
    while (a.world.time().time - began < p.at) a.tw.frames(1);
    EXPECT_EQ(a.animator->getInteger("AnimCount"), p.animCount) << "at " << p.at << " s";
    EXPECT_EQ(a.rifle->aimingAllowed(), p.aiming) << "at " << p.at << " s";
    EXPECT_EQ(a.counter.shots, 1) << "at " << p.at << " s";
  }
  while (a.counter.shots < 2 && a.world.time().time - began < 3) a.tw.frames(1);
  // Two chained timed calls and the next update: 1.75 s, late by at most three 60 fps frames.
  EXPECT_GE(a.world.time().time - began, 1.75f - 1e-4f);
  EXPECT_LE(a.world.time().time - began, 1.75f + 3 / 60.0f + 1e-4f);
}

TEST(Shooter_Assault, TheHudShowsMagazineAndReserveAndTheReloadUntilFiringResumes) {
  Assault a;
  ns::GameObject& hud = a.world.createObject("Ammo");
  auto& display = hud.addComponent<AmmoDisplay>();
  display.ammoText = &a.world.createObject("Text", &hud).addComponent<ns::UIText>();
  display.reloadIndicator = &a.world.createObject("Reloading", &hud);
  a.build(1, 50);
  EXPECT_EQ(display.ammoText->text, "1 / 50");
  GameUiManager::Enableshoot = true;
  a.tw.frames(1);  // the last round: the reload begins and refills at once
  GameUiManager::Enableshoot = false;
  EXPECT_EQ(display.ammoText->text, "20 / 30");
  EXPECT_TRUE(display.reloadIndicator->activeSelf());
  a.tw.seconds(1.6f);
  EXPECT_TRUE(display.reloadIndicator->activeSelf()) << "the magazine is still going in";
  a.tw.seconds(0.3f);
  EXPECT_FALSE(display.reloadIndicator->activeSelf());
}

TEST(Shooter_Assault, AShortReserveFillsTheMagazineWithWhatIsLeft) {
  Assault a;
  a.build(1, 7);
  GameUiManager::Enableshoot = true;
  a.tw.frames(1);
  EXPECT_EQ(a.rifle->currentammo, 7);
  EXPECT_EQ(a.rifle->ammo, 0);
}

// A held zoom key narrows the view until the result page opens; behind it the rifle goes back to the
// normal view, as the sniper rifle's scope drops.
TEST(Shooter_Assault, HeldZAimsUntilTheResultPageOpens) {
  Assault a;
  ns::GameObject& hud = a.world.createObject("HUD");
  ns::GameObject& result = a.world.createObject("ResultPage", &hud);
  result.setActive(false);
  hud.addComponent<GameUiManager>().ResultPage = &result;
  a.build();
  ns::ScriptedInput& script = *a.world.system<ns::Input>()->scripted();
  script.keyDown(ns::Key::Z);
  a.tw.frames(5);
  EXPECT_FLOAT_EQ(a.rifle->inaccuracy, a.rifle->spreadAim);
  result.setActive(true);
  a.tw.seconds(2);
  EXPECT_FLOAT_EQ(a.rifle->inaccuracy, a.rifle->spreadNormal) << "no aiming behind the result page";
  EXPECT_NEAR(a.rifle->Cam->fieldOfView, a.rifle->normalFOV, 0.5f);
  script.keyUp(ns::Key::Z);
}

struct Range {
  nstest::TestWorld tw;
  ns::World& world = tw.world;
  ns::PhysicsWorld& physics = world.addSystem(std::make_unique<ns::PhysicsWorld>());
  ns::GameObject& wall = world.createObject("Wall");
  ns::GameObject& aim = world.createObject("AimPoint");
  std::unique_ptr<ns::GameObject> holeTemplate = world.createDetached("Hole");
  RayCastFire_Assault* holes = nullptr;

  Range() {
    wall.transform().setPosition({0, 0, 10});
    wall.addComponent<ns::BoxCollider>().size = {20, 20, 1};
    aim.setActive(false);
    holes = &aim.addComponent<RayCastFire_Assault>();
    holes->impactnormal = holeTemplate.get();
    aim.setActive(true);
    tw.frames(1);
  }
  int holesOnWall() const {
    int n = 0;
    for (int i = 0; i < wall.childCount(); ++i) n += wall.child(i)->name() == "BulletShot";
    return n;
  }
};

TEST(RayCastFire_Assault, AShotAtAWallLeavesOneScatteredHoleOnIt) {
  Range r;
  r.holes->fire();
  ASSERT_EQ(r.holesOnWall(), 1);
  const ns::Vec3 p = r.wall.child(0)->transform().position();
  EXPECT_NEAR(p.z, 9.5f, 1e-3f);                    // on the wall's face
  EXPECT_GT(std::abs(p.x) + std::abs(p.y), 1e-3f);  // scattered off the centre line
  EXPECT_LE(std::abs(p.x), 10 * 0.1f + 1e-3f);
  EXPECT_NEAR(glm::dot(r.wall.child(0)->transform().up(), ns::Vec3(0, 0, -1)), 1, 1e-3f);
}

TEST(RayCastFire_Assault, OnlyUntaggedObjectsGetHoles) {
  Range r;
  r.wall.setTag("AiCar");
  r.holes->fire();
  EXPECT_EQ(r.holesOnWall(), 0);
}

TEST(RayCastFire_Assault, The31stHoleRemovesTheFirst) {
  Range r;
  r.holes->fire();
  const ns::Ref<ns::GameObject> first = r.wall.child(0);
  for (int i = 1; i < 30; ++i) r.holes->fire();
  r.tw.frames(1);
  EXPECT_EQ(r.holesOnWall(), 30);
  EXPECT_TRUE(first);
  r.holes->fire();
  r.tw.frames(1);
  EXPECT_FALSE(first);
  EXPECT_EQ(r.holesOnWall(), 30);
  EXPECT_EQ(r.holes->holeCount(), 30u);
}

}  // namespace
