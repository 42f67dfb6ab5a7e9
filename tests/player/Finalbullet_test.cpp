// The kill cam: the bullet's speed climb and its cap, the widening lens, the probe's first hit, the
// result page after the impact or after a flight that meets nothing, slow motion, the smooth drawing
// between physics steps, and the refusal of a second start.
#include "player/Finalbullet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "missions/GameUiManager.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "player/CharacterController.h"
#include "support/TestWorld.h"

namespace {
/// Reads the kill cam after each of its fixed steps (it is created after the bullet, so runs after it).
struct StepLog : ns::Component {
  ns::Ref<Finalbullet> bullet;
  ns::Ref<ns::Camera> lens;
  std::vector<float> speeds, fovs;
  void onFixedUpdate() override {
    if (!bullet || !bullet->Movenow) return;
    speeds.push_back(bullet->currentSpeed());
    fovs.push_back(lens->fieldOfView);
  }
};
}  // namespace

NS_REGISTER_COMPONENT(StepLog) {}

namespace {

struct KillCam {
  nstest::TestWorld tw;
  ns::World& world = tw.world;
  ns::PhysicsWorld& physics = world.addSystem(std::make_unique<ns::PhysicsWorld>());
  ns::GameObject& player = world.createObject("Player");
  ns::GameObject& view = world.createObject("MainCamera", &player);
  ns::GameObject& hud = world.createObject("HUD");
  ns::GameObject& page = world.createObject("ResultPage", &hud);
  ns::GameObject& set = world.createObject("KillCamSet");
  ns::GameObject& bulletObj = world.createObject("Bullet", &set);
  ns::GameObject& model = world.createObject("Model", &bulletObj);
  ns::GameObject& follow = world.createObject("FollowCamera", &bulletObj);
  Finalbullet* bullet = nullptr;
  ns::Camera* mainCam = nullptr;
  StepLog* steps = nullptr;

  explicit KillCam(ns::Vec3 target = {0, 0, 60}) {
    page.setActive(false);
    auto& ui = hud.addComponent<GameUiManager>();
    ui.ResultPage = &page;
    view.transform().setLocalPosition({0, 1.6f, 0});
    mainCam = &view.addComponent<ns::Camera>();
    mainCam->cullingMask = 0xff;
    set.setActive(false);
    player.addComponent<CharacterController>().Finalset = &set;
    follow.transform().setLocalPosition({0.3f, 0.1f, -1});
    bullet = &bulletObj.addComponent<Finalbullet>();
    bullet->Bulletobj = &bulletObj.addComponent<ns::Rigidbody>();
    bullet->Bulletobj->isKinematic = true;
    bullet->Maincamera = mainCam;
    bullet->Followcamera = &follow.addComponent<ns::Camera>();
    bullet->Bullettransform = &model;
    bullet->slowMotion = 1;
    steps = &world.createObject("Steps").addComponent<StepLog>();
    steps->bullet = bullet;
    steps->lens = bullet->Followcamera;
    Finalbullet::Finalcharacterpos = target;
    tw.frames(1);
  }
  ~KillCam() { world.time().timeScale = 1; }
  void start() { CharacterController::Obj->Enablefinalbulletnow(); }
  ns::GameObject& box(const char* name, ns::Vec3 at) {
    ns::GameObject& b = world.createObject(name);
    b.transform().setPosition(at);
    b.addComponent<ns::BoxCollider>().size = {4, 4, 1};
    return b;
  }
  /// Runs frames until `done` holds or `limit` s of real time pass; false on the limit.
  template <class F>
  bool until(F done, float limit) {
    for (int i = 0; i < static_cast<int>(limit * 60); ++i) {
      if (done()) return true;
      tw.frames(1);
    }
    return done();
  }
};

TEST(Finalbullet, SpeedClimbsByHalfAUnitPerStepToHalfThePlayersDistance) {
  KillCam k({0, 0, 60});
  k.start();
  ASSERT_TRUE(k.until([&] { return k.steps->speeds.size() >= 70; }, 5));
  for (std::size_t i = 0; i < 70; ++i)
    EXPECT_FLOAT_EQ(k.steps->speeds[i], std::min(30.0f, 1.0f + 0.5f * static_cast<float>(i))) << "step " << i;
}

TEST(Finalbullet, ACapNeverFallsBelowHalfAUnitPerSecond) {
  KillCam k({0, 0, 0});  // the target at the player's feet
  k.start();
  ASSERT_TRUE(k.until([&] { return k.steps->speeds.size() >= 5; }, 2));
  for (float s : k.steps->speeds) EXPECT_FLOAT_EQ(s, 0.5f);
}

TEST(Finalbullet, TheLensWidensFrom15To80In130StepsThenStays) {
  KillCam k;
  k.start();
  EXPECT_FLOAT_EQ(k.bullet->Followcamera->fieldOfView, 15);
  EXPECT_EQ(k.mainCam->cullingMask, 0u);
  ASSERT_TRUE(k.until([&] { return k.steps->fovs.size() >= 140; }, 6));
  EXPECT_FLOAT_EQ(k.steps->fovs[0], 15.5f);
  EXPECT_FLOAT_EQ(k.steps->fovs[128], 79.5f);
  EXPECT_FLOAT_EQ(k.steps->fovs[129], 80);
  EXPECT_FLOAT_EQ(k.steps->fovs[139], 80);
}

TEST(Finalbullet, TheFirstProbeHitFreezesTheBulletAndALaterOneChangesNothing) {
  KillCam k;
  ns::GameObject& wall = k.box("Wall", {0, 1.6f, 8});
  k.start();
  ASSERT_TRUE(k.until([&] { return k.bullet->Lookcharacternow; }, 5));
  EXPECT_EQ(k.bullet->reached(), &wall);
  EXPECT_FALSE(k.model.activeSelf());
  const ns::Vec3 stopped = k.bulletObj.transform().position();
  EXPECT_NEAR(stopped.z, 7.5f, 0.6f);
  ns::GameObject& other = k.box("Other", stopped + ns::Vec3(0, 0, 0.2f));
  wall.transform().setPosition({50, 0, 50});
  k.tw.seconds(0.5f);
  EXPECT_EQ(k.bullet->reached(), &wall);
  EXPECT_NE(k.bullet->reached(), &other);
  EXPECT_NEAR(glm::distance(k.bulletObj.transform().position(), stopped), 0, 1e-4f);
}

TEST(Finalbullet, TheResultPageOpensThreeSecondsAfterTheHitWhateverTheFlagsSay) {
  KillCam k;
  k.box("Wall", {0, 1.6f, 8});
  k.start();
  ASSERT_TRUE(k.until([&] { return k.bullet->Lookcharacternow; }, 5));
  const float hitAt = k.world.time().time;
  ASSERT_TRUE(k.until([&] { return k.page.activeSelf(); }, 5));
  EXPECT_NEAR(k.world.time().time - hitAt, 3, 0.05f);
}

TEST(Finalbullet, AFlightThatMeetsNothingEndsOnTheResultPage) {
  KillCam k({0, 1.6f, 500});
  k.start();
  ASSERT_TRUE(k.until([&] { return k.page.activeSelf(); }, 12));
  EXPECT_FALSE(k.bullet->Lookcharacternow);
  EXPECT_EQ(k.bullet->reached(), nullptr);
  EXPECT_NEAR(k.world.time().time, 0.15f + 5 + 3, 0.1f);
}

TEST(Finalbullet, TheFlightIsSlowMotionDrawnSmoothlyAndTheImpactRestoresTime) {
  KillCam k;
  k.box("Wall", {0, 1.6f, 12});
  k.bullet->slowMotion = 0.25f;
  k.start();
  ASSERT_TRUE(k.until([&] { return k.bullet->Movenow; }, 1));
  EXPECT_FLOAT_EQ(k.world.time().timeScale, 0.25f);
  k.tw.seconds(1);
  // At a quarter speed a physics step lands every 4.8 frames, yet the model moves every frame.
  int bodyMoves = 0, modelMoves = 0;
  for (int i = 0; i < 24; ++i) {
    const ns::Vec3 body = k.bulletObj.transform().position();
    const ns::Vec3 drawn = k.model.transform().position();
    k.tw.frames(1);
    bodyMoves += k.bulletObj.transform().position().z > body.z;
    modelMoves += k.model.transform().position().z > drawn.z;
  }
  EXPECT_LE(bodyMoves, 6);
  EXPECT_EQ(modelMoves, 24);
  ASSERT_TRUE(k.until([&] { return k.bullet->Lookcharacternow; }, 20));
  EXPECT_FLOAT_EQ(k.world.time().timeScale, 1);
}

TEST(Finalbullet, ASecondStartInTheSameVisitDoesNothingWhicheverPathCameFirst) {
  KillCam k;
  k.set.setActive(true);  // started by a scene event, not by the player controller
  ASSERT_TRUE(k.bullet->started());
  EXPECT_TRUE(CharacterController::Obj->Finalbulletnow);  // the player is immune and the controller refuses
  k.tw.seconds(1);
  const ns::Vec3 at = k.bulletObj.transform().position();
  ASSERT_GT(k.bullet->Followcamera->fieldOfView, 15);
  k.set.setActive(false);
  k.set.setActive(true);
  k.start();
  // A start again would put the bullet back at the aim point and the lens back at 15 degrees.
  EXPECT_GT(k.bullet->Followcamera->fieldOfView, 15);
  EXPECT_GE(k.bulletObj.transform().position().z, at.z);
  EXPECT_GT(at.z, 1);
}

}  // namespace
