// The player: gun and level choice, damage and death, the fail zone, walking, jumping, the kill cam.
#include "player/CharacterController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/GunSelection.h"
#include "frontend/MissionSelection.h"
#include "frontend/PageHandler.h"
#include "missions/GameController.h"
#include "missions/GameEnums.h"
#include "missions/GameUiManager.h"
#include "missions/LevelManager.h"
#include "missions/Profile.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/UIImage.h"
#include "player/CamController.h"
#include "player/Virtualjoystick.h"
#include "player/raycastfire.h"
#include "support/TestWorld.h"

namespace {

ns::Asset<ns::AudioClip> clip(const std::string& name, float seconds) {
  // The length is cut to whole samples: 0.1 s at 8000 a second gives 800. The samples are all
  // zero, so the clip is silent but still has a duration for isPlaying to report on.
  const auto frames = static_cast<std::size_t>(seconds * 8000);
  return {name, std::make_shared<ns::AudioClip>(std::vector<std::int16_t>(frames, 0), 1, 8000, name)};
}

ns::Asset<ns::Sprite> sprite(const std::string& name) {
  // A single white, opaque pixel, 4 bytes of 255. The tests tell these pictures apart by name.
  return {name, std::make_shared<ns::Sprite>(1, 1, std::vector<std::uint8_t>(4, 255), name)};
}

// One state and no transitions: the tests read back the parameters the player writes, so the graph
// itself does not matter. "grounded" starts as true and the other two start at zero.
std::shared_ptr<const ns::AnimatorController> weaponController() {
  auto c = std::make_shared<ns::AnimatorController>();
  c->params = {
      {"grounded", ns::ParamType::Bool, 1}, {"speed", ns::ParamType::Float, 0}, {"jump", ns::ParamType::Bool, 0}};
  c->states.push_back({});
  c->states.back().name = "Idle";
  return c;
}

// The HUD parts the player touches: health bar, blood overlay, result page and controls.
struct Hud {
  explicit Hud(ns::World& world) {
    ns::GameObject& o = world.createObject("HUD");
    // The object stays inactive while its fields are filled and is switched on last, so that
    // GameUiManager does not wake with empty references.
    o.setActive(false);
    ui = &o.addComponent<GameUiManager>();
    ui->Healthvalue = &world.createObject("Health", &o).addComponent<ns::UIImage>();
    ns::GameObject& hit = world.createObject("Hit", &o);
    ui->Hiteffect = &hit.addComponent<ns::UIImage>();
    // Starts hidden, so a test that finds it active knows that damage switched it on. The result
    // page below is hidden for the same reason.
    hit.setActive(false);
    ui->Bloodlevel1 = sprite("blood1");
    ui->Bloodlevel2 = sprite("blood2");
    ui->Bloodlevel3 = sprite("blood3");
    ui->ResultPage = &world.createObject("ResultPage", &o);
    ui->ResultPage->setActive(false);
    ui->Allcontrols = &world.createObject("Controls", &o);
    o.setActive(true);
  }
  // The world owns the component; this pointer is good only as long as the Arena whose world was
  // passed in.
  GameUiManager* ui;
};

// A floor, a player standing on it with a camera, a weapon animator and sound sources.
struct Arena {
  // The player is left inactive here. A test can still change its fields or add a Hud, and then
  // calls start() to wake it with everything in place.
  Arena() {
    input = &tw.world.addSystem(std::make_unique<ns::Input>());
    tw.world.addSystem(std::make_unique<ns::PhysicsWorld>());
    tw.world.createObject("GameController").addComponent<GameController>();
    ns::GameObject& ground = tw.world.createObject("Ground");
    ground.setStatic(true);
    // The box is 1 high and centred at -0.5, which puts the top of the floor at y 0.
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<ns::BoxCollider>().size = {200, 1, 200};

    ns::GameObject& p = tw.world.createObject("Player");
    p.setActive(false);
    p.transform().setPosition({0, 1.05f, 0});
    camera = &tw.world.createObject("Camera", &p);
    ns::GameObject& weapon = tw.world.createObject("Weapon", camera);
    weaponAnim = &weapon.addComponent<ns::Animator>();
    weaponAnim->controller = {"weapon", weaponController()};
    mover = &p.addComponent<ns::CharacterMover>();
    // Two sources of the same type sit on one object, so they are told apart by these pointers and
    // not by a lookup by type.
    steps = &p.addComponent<ns::AudioSource>();
    hurt = &p.addComponent<ns::AudioSource>();
    player = &p.addComponent<CharacterController>();
    player->mycamera = camera;
    player->weaponRoot = &weapon;
    player->myAudioSource = steps;
    player->Hurtsoundsource = hurt;
    player->footSounds = {clip("step", 0.1f)};
    player->Jumpsounds = {clip("land", 0.1f)};
    player->Hurtsounds = {clip("ouch", 0.3f)};
  }
  // These flags are static and outlive the world. Without the reset, a crouch or a lost level from
  // one row would leak into the next row or test. A new test that sets another static flag should
  // clear it here too.
  ~Arena() {
    raycastfire::IsShooting = false;
    GameUiManager::Enablezoom = false;
    GameUiManager::CheckCrouch = false;
    GameUiManager::CheckJump = false;
    GameController::isLevelFail = false;
  }
  void start() {
    // Activation wakes the components, and the frame that follows lets them run once before a test
    // looks at them.
    player->gameObject().setActive(true);
    tw.frames(1);
  }
  ns::ScriptedInput& keys() { return *input->scripted(); }
  ns::Vec3 position() const { return player->transform().position(); }

  nstest::TestWorld tw;
  ns::Input* input = nullptr;
  ns::GameObject* camera = nullptr;
  ns::Animator* weaponAnim = nullptr;
  ns::CharacterMover* mover = nullptr;
  ns::AudioSource* steps = nullptr;
  ns::AudioSource* hurt = nullptr;
  CharacterController* player = nullptr;
};

struct DamageRow {
  int bites;
  float hitpoints;
  float bar;
  const char* overlay;
  bool dead;
};

TEST(PlayerDamage, BitesLowerTheBarSwitchTheOverlayAndTheTenthKills) {
  // Each bite takes 10 of the 100 points and the bar shows the share left. The rows sit on both
  // sides of each overlay change: blood2 appears between 70 and 60 points, blood3 between 40 and
  // 30. The eleventh bite checks that the points stop at 0.
  const std::vector<DamageRow> rows = {
      {1, 90, 0.9f, "blood1", false}, {3, 70, 0.7f, "blood1", false}, {4, 60, 0.6f, "blood2", false},
      {6, 40, 0.4f, "blood2", false}, {7, 30, 0.3f, "blood3", false}, {9, 10, 0.1f, "blood3", false},
      {10, 0, 0, "blood3", true},     {11, 0, 0, "blood3", true},
  };
  for (const DamageRow& r : rows) {
    SCOPED_TRACE(std::to_string(r.bites) + " bites");
    Arena a;
    Hud hud(a.tw.world);
    a.start();
    // All bites land without a frame between them, so the damage must not depend on a cooldown or
    // on a later update.
    for (int i = 0; i < r.bites; ++i) a.player->DamagePlayer(10);
    EXPECT_FLOAT_EQ(a.player->hitpoints, r.hitpoints);
    EXPECT_NEAR(hud.ui->Healthvalue->fillAmount, r.bar, 1e-5f);
    EXPECT_EQ(hud.ui->Hiteffect->sprite->name(), r.overlay);
    EXPECT_TRUE(hud.ui->Hiteffect->gameObject().activeSelf());
    EXPECT_EQ(a.player->IsDead, r.dead);
    EXPECT_EQ(GameController::isLevelFail, r.dead);
    EXPECT_EQ(hud.ui->ResultPage->activeSelf(), r.dead);  // at once, no frame in between
    EXPECT_TRUE(a.hurt->isPlaying());
  }
}

TEST(PlayerDamage, FailVolumeLosesAtOnceWithoutKillingThePlayer) {
  Arena a;
  Hud hud(a.tw.world);
  ns::GameObject& zone = a.tw.world.createObject("FailZone");
  zone.setTag("Fail");
  // The box is 1 deep, so the zone spans z 3.5 to 4.5 in front of the player, who starts at z 0.
  zone.transform().setPosition({0, 1, 4});
  auto& box = zone.addComponent<ns::BoxCollider>();
  box.isTrigger = true;
  box.size = {4, 4, 1};
  a.start();
  a.keys().setAxisRaw("Vertical", 1);
  // At a speed of 8 the player covers at most 1.6 units in this time and is still short of the
  // zone. The longer run below takes him through it.
  a.tw.seconds(0.2f);
  EXPECT_FALSE(GameController::isLevelFail);
  a.tw.seconds(1.5f);
  EXPECT_TRUE(GameController::isLevelFail);
  EXPECT_TRUE(hud.ui->ResultPage->activeSelf());
  // Losing the level and dying are separate states: the zone sets isLevelFail and opens the page
  // but leaves IsDead alone.
  EXPECT_FALSE(a.player->IsDead);
}

TEST(PlayerDamage, KillCamStartsOnceAndMakesThePlayerImmune) {
  Arena a;
  Hud hud(a.tw.world);
  // Added to the camera before the player wakes, so the player can find it there when the kill cam
  // has to switch it off.
  auto& look = a.camera->addComponent<CamController>();
  ns::GameObject& set = a.tw.world.createObject("Finalset");
  set.setActive(false);
  a.player->Finalset = &set;
  a.start();
  a.player->Enablefinalbulletnow();
  EXPECT_TRUE(set.activeSelf());
  EXPECT_FALSE(look.enabled());
  EXPECT_TRUE(look.Ignorenow);
  // The controls are hidden by shrinking them to nothing, so the scale is what shows it.
  EXPECT_EQ(hud.ui->Allcontrols->transform().localScale(), ns::Vec3(0));
  // The full 10 points would leave 90; the kill cam must swallow the hit.
  a.player->DamagePlayer(10);
  EXPECT_FLOAT_EQ(a.player->hitpoints, 100);
}

struct SpeedRow {
  const char* name;
  bool shooting, zoom, crouch;
  float speed;
};

TEST(PlayerWalk, ShootingZoomAndCrouchSlowTheWalk) {
  const std::vector<SpeedRow> rows = {
      {"free", false, false, false, 8},
      {"shooting", true, false, false, 4},
      {"zoomed", false, true, false, 4},
      {"crouched", false, false, true, 4},
  };
  for (const SpeedRow& r : rows) {
    SCOPED_TRACE(r.name);
    Arena a;
    a.start();
    a.keys().setAxisRaw("Vertical", 1);
    a.tw.seconds(1);  // running freely first, so a slowed walk shows the "speed" parameter falling
    EXPECT_GT(a.weaponAnim->getFloat("speed"), 6);
    raycastfire::IsShooting = r.shooting;
    GameUiManager::Enablezoom = r.zoom;
    GameUiManager::CheckCrouch = r.crouch;
    // Gives the walk time to settle at its new speed and the animator's value time to fall before
    // anything is measured.
    a.tw.seconds(0.5f);
    const ns::Vec3 from = a.position();
    a.tw.seconds(1);
    const ns::Vec3 moved = a.position() - from;
    EXPECT_FLOAT_EQ(a.player->speed, r.speed);
    // Measured over one second, the distance equals the speed, with 5% to spare: 8 within 0.4, or
    // 4 within 0.2.
    EXPECT_NEAR(moved.z, r.speed, r.speed * 0.05f);
    EXPECT_NEAR(moved.x, 0, 0.05f);
    ASSERT_TRUE(a.steps->clip);
    EXPECT_EQ(a.steps->clip->name(), "step");
    // The "speed" parameter is not the walking speed: a slowed player still covers 4 units a
    // second while the parameter drops close to 0.
    if (r.speed < 8) {
      EXPECT_LT(a.weaponAnim->getFloat("speed"), 0.5f);
    } else {
      EXPECT_GT(a.weaponAnim->getFloat("speed"), 6);
    }
  }
}

TEST(PlayerWalk, WalkInPlaceAnimatesAndStepsWithoutMoving) {
  Arena a;
  // Both flags are set before start(), so the player already has them when it wakes.
  a.player->mb_AutoMove = true;
  a.player->isenabled = false;
  a.start();
  // The distance below includes height, so the small drop onto the floor has to be over first.
  a.tw.seconds(0.5f);  // settled on the floor
  const ns::Vec3 from = a.position();
  a.keys().setAxisRaw("Vertical", 1);
  a.tw.seconds(2);
  EXPECT_NEAR(glm::length(a.position() - from), 0, 1e-3f);
  // The player stands still although the mover is on; the walk must not be stopped by disabling
  // it.
  EXPECT_TRUE(a.mover->enabled());
  EXPECT_GT(a.weaponAnim->getFloat("speed"), 6);
  ASSERT_TRUE(a.steps->clip);
  EXPECT_EQ(a.steps->clip->name(), "step");
}

struct SteerRow {
  float yaw;
  const char* axis;
  ns::Vec3 direction;
};

TEST(PlayerWalk, KeyboardAxesDriveAlongTheCameraYawWhileTheJoystickRests) {
  // The camera's yaw turns the axes: at 90 degrees forward becomes +x and right becomes -z.
  const std::vector<SteerRow> rows = {
      {0, "Vertical", {0, 0, 1}},
      {0, "Horizontal", {1, 0, 0}},
      {90, "Vertical", {1, 0, 0}},
      {90, "Horizontal", {0, 0, -1}},
  };
  for (const SteerRow& r : rows) {
    SCOPED_TRACE(std::string(r.axis) + " at yaw " + std::to_string(r.yaw));
    Arena a;
    // A joystick is connected but untouched, and in that state the keyboard axes must still get
    // through.
    a.player->_Joystickinput = &a.tw.world.createObject("Joystick").addComponent<Virtualjoystick>();
    a.camera->transform().setEulerAngles({0, r.yaw, 0});
    a.start();
    a.keys().setAxisRaw(r.axis, 1);
    a.tw.seconds(1);
    const ns::Vec3 from = a.position();
    a.tw.seconds(0.5f);
    ns::Vec3 moved = a.position() - from;
    moved.y = 0;
    // Half a second at the free speed of 8 is 4 units. The first second is left out so that the
    // start-up does not count.
    EXPECT_NEAR(glm::length(moved), 4, 0.2f);
    // A dot product of 0.99 allows about 8 degrees off the expected direction.
    EXPECT_GT(glm::dot(glm::normalize(moved), r.direction), 0.99f);
  }
}

TEST(PlayerJump, HoldingJumpJumpsOncePerIntervalAfterEachLandingAndLandingSounds) {
  Arena a;
  a.start();
  // Pressed once and never released, so every later jump comes from the button being held.
  a.keys().buttonDown("Jump");
  std::vector<float> takeOffs, landings;
  bool wasUp = false;
  for (int frame = 0; frame < 60 * 6; ++frame) {
    a.tw.frames(1);
    const bool up = a.weaponAnim->getBool("jump");
    const float t = a.tw.world.time().time;
    // The "jump" flag is sampled once a frame, and a change from the last sample marks a take-off
    // or a landing.
    if (up && !wasUp) takeOffs.push_back(t);
    if (!up && wasUp) {
      landings.push_back(t);
      // The landing sound comes from the hurt source, not from the one that plays the footsteps.
      EXPECT_EQ(a.hurt->clip->name(), "land");
      EXPECT_TRUE(a.hurt->isPlaying());
    }
    wasUp = up;
  }
  ASSERT_GE(takeOffs.size(), 3u);
  ASSERT_GE(landings.size(), 2u);
  EXPECT_GT(takeOffs[0], 1.2f);
  for (std::size_t i = 1; i < takeOffs.size(); ++i) {
    // Flights alternate, starting with a take-off, so landing i - 1 is the one just before
    // take-off i and the index stays in range. The interval counts from the landing, not from the
    // previous jump. The 0.02 allows for times read once a frame, about 0.017 s apart.
    const float sinceLanding = takeOffs[i] - landings[i - 1];
    EXPECT_GE(sinceLanding, a.player->jumpinterval - 0.02f);
    EXPECT_LE(sinceLanding, a.player->jumpinterval + 0.1f);
  }
}

// Mixed bases: the menu's gun is already an index from 0, while its level and both designer values
// count from 1.
struct ChoiceRow {
  const char* name;
  bool fromMenu;
  int menuGun, menuLevel;  // gun index, level number
  int myGun, myLevel;      // gun number, level number
  int gun, level;          // the indices used
};

TEST(PlayerChoice, GunAndLevelComeFromTheMenuOrTheDesignerValuesWithinRange) {
  // Numbers lose 1 to become indices, so designer gun 2 and level 3 give 1 and 2. An index outside
  // the three entries falls back to 0, each choice on its own: menu gun 4 gives gun 0 while level
  // 3 still gives index 2.
  const std::vector<ChoiceRow> rows = {
      {"menu", true, 2, 2, 1, 1, 2, 1},
      {"designer", false, 0, 1, 2, 3, 1, 2},
      {"gun out of range", false, 0, 1, 7, 1, 0, 0},
      {"level out of range", false, 0, 1, 1, 9, 0, 0},
      {"menu level 0", true, 1, 0, 1, 1, 1, 0},
      {"menu gun beyond the scene's guns", true, 4, 3, 1, 1, 0, 2},
  };
  for (const ChoiceRow& r : rows) {
    SCOPED_TRACE(r.name);
    nstest::TestWorld tw;
    PageHandler::cameFromMenu = r.fromMenu;
    // The menu's last choices; its pages are gone with the menu scene.
    GunSelection::chosenGun = r.menuGun;
    MissionSelection::chosenLevel = r.menuLevel;
    auto& levels = tw.world.createObject("Levels").addComponent<LevelManager>();
    for (int i = 0; i < 3; ++i) levels.allLevels.push_back(&tw.world.createObject("Level" + std::to_string(i + 1)));

    ns::GameObject& p = tw.world.createObject("Player");
    // Held inactive until the guns, damage values and choices are in place, because the gun is
    // picked on activation.
    p.setActive(false);
    auto& player = p.addComponent<CharacterController>();
    player.myGun = r.myGun;
    player.myLevel = r.myLevel;
    player.WeaponDamagevalues = {50, 75, 100};
    for (int i = 0; i < 3; ++i) {
      ns::GameObject& g = tw.world.createObject("Gun" + std::to_string(i), &p);
      g.setActive(false);
      player.Allguns.push_back(&g);
    }
    p.setActive(true);
    // Checked before any frame has run: the gun and its damage must be set as soon as the player
    // wakes. The levels are looked at after one frame.
    EXPECT_EQ(player.Assignweapondamagevalue, player.WeaponDamagevalues[static_cast<std::size_t>(r.gun)]);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(player.Allguns[static_cast<std::size_t>(i)]->activeSelf(), i == r.gun) << i;
    tw.frames(1);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(levels.allLevels[static_cast<std::size_t>(i)]->activeSelf(), i == r.level) << i;
    // The choice is also written to the profile, as the corrected index and not as the raw
    // request.
    EXPECT_EQ(GameEnums::currentGun(profileStore(tw.world)), r.gun);
    EXPECT_EQ(GameEnums::currentLevel(profileStore(tw.world)), r.level);
  }
  // Static choices survive the worlds built above, so they are put back for whichever test runs
  // next.
  PageHandler::cameFromMenu = false;
  GunSelection::chosenGun = 0;
  MissionSelection::chosenLevel = 1;
}

}  // namespace
