// The sniper rifle: fire rate set by the fire clip, reloads, the empty click, views and casings.
#include "player/genericShooter.h"

#include <gtest/gtest.h>

#include <memory>

#include "missions/GameUiManager.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Register.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UIImage.h"
#include "player/CamController.h"
#include "player/weaponSway.h"
#include "support/TestWorld.h"

namespace {
/// Stands in for the shot resolver on the aim point: counts the "fire" requests it gets.
struct ShotCounter : ns::Component {
  int shots = 0;
  void fire() { ++shots; }
};
}  // namespace

NS_REGISTER_COMPONENT(ShotCounter) { t.op("fire", &ShotCounter::fire); }

namespace {

// Silence on one channel at 8000 samples a second, so the sample count sets the length: 0.25 s
// takes 2000 samples.
ns::Asset<ns::AudioClip> tone(const std::string& name, float seconds) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(8000 * seconds), 0);
  return {name, std::make_shared<ns::AudioClip>(std::move(samples), 1, 8000, name)};
}

struct Rifle {
  nstest::TestWorld tw{nstest::fixtures() / "player"};
  // Members initialise in declaration order and many refer to earlier ones: script needs input,
  // casing needs its template, and the objects need their parents. Keep that order when adding
  // members.
  ns::World& world = tw.world;
  ns::Input& input = world.addSystem(std::make_unique<ns::Input>());
  ns::PhysicsWorld& physics = world.addSystem(std::make_unique<ns::PhysicsWorld>());
  ns::ScriptedInput& script = *input.scripted();
  ns::GameObject& hud = world.createObject("HUD");
  ns::GameObject& scopeImage = world.createObject("Scope", &hud);
  ns::GameObject& view = world.createObject("MainCamera");
  ns::GameObject& gun = world.createObject("Rifle", &view);
  ns::GameObject& barrel = world.createObject("Barrel", &gun);
  ns::GameObject& hands = world.createObject("Hands", &gun);
  ns::GameObject& port = world.createObject("ShellPort", &gun);
  std::unique_ptr<ns::GameObject> casingTemplate = world.createDetached("Casing");  // as a resource
  ns::GameObject& casing = *casingTemplate;
  ns::GameObject& aim = world.createObject("AimPoint", &view);
  ns::GameObject& flash = world.createObject("Muzzle", &gun);
  ShotCounter& counter = aim.addComponent<ShotCounter>();
  ns::Camera* cam = nullptr;
  ns::ClipPlayer* clips = nullptr;
  ns::AudioSource* voice = nullptr;
  weaponSway* sway = nullptr;
  genericShooter* rifle = nullptr;

  Rifle() {
    ns::AnimationSystem::install(world);
    ns::AudioSystem::install(world);
    // The trigger and zoom flags are static, so a test that stopped early could have left them
    // set. They are cleared before a rifle exists to read them.
    GameUiManager::Enableshoot = false;
    GameUiManager::Enablezoom = false;
    auto& ui = hud.addComponent<GameUiManager>();
    ui.Sniperscope = &scopeImage.addComponent<ns::UIImage>();
    // The overlay starts disabled, so a test that finds it enabled knows the rifle did it.
    scopeImage.getComponent<ns::UIImage>()->setEnabled(false);
    cam = &view.addComponent<ns::Camera>();
    cam->fieldOfView = 65;
    barrel.addComponent<ns::MeshRenderer>();
    hands.addComponent<ns::SkinnedMeshRenderer>();
    casing.addComponent<ns::Rigidbody>();
    port.transform().setLocalPosition({0.2f, 0, 0.3f});
  }
  /// Builds the rifle with `magazine` rounds loaded and `reserve` in reserve, and runs its first frame.
  genericShooter& build(int magazine = 20, int reserve = 200) {
    clips = &gun.addComponent<ns::ClipPlayer>();
    // With automatic play off, a clip that is playing was started by the rifle. The tests rely on
    // this when they read its state from the clips.
    clips->playAutomatically = false;
    for (const char* c : {"anim/fire.json", "anim/reload.json", "anim/ready.json"})
      clips->clips.push_back({c, world.assets().load<ns::AnimationClip>(c)});
    // This source carries the ready sound and the empty click, while shots get their own source.
    // The one-shot count read on it is therefore a count of clicks.
    voice = &gun.addComponent<ns::AudioSource>();
    voice->playOnAwake = false;
    auto& shot = gun.addComponent<ns::AudioSource>();
    shot.playOnAwake = false;
    sway = &gun.addComponent<weaponSway>();
    sway->myCamera = &view;
    rifle = &gun.addComponent<genericShooter>();
    rifle->myAudioSource = voice;
    rifle->fireAudioSource = &shot;
    // The click lasts far longer than the seven frames between two presses in the empty-reserve
    // test, so each new press has to sound over the previous click.
    rifle->emptySound = tone("empty", 5);
    rifle->readySound = tone("ready", 0.25f);
    rifle->fireSound = tone("fire", 0.3f);
    rifle->reloadSound = tone("reload", 1);
    rifle->rayfirer = &aim;
    rifle->Cam = cam;
    rifle->GunMesh = {&barrel};
    rifle->Hands = &hands;
    rifle->shell = &casing;
    rifle->shellPos = &port;
    rifle->muzzle = &flash;
    rifle->speed = 1;
    rifle->aimposition = {0, -0.1f, 0.2f};
    // The ammunition is set before the first frame, so a magazine of 0 is already empty when the
    // rifle starts and it reloads without a trigger pull.
    rifle->currentammo = magazine;
    rifle->ammo = reserve;
    tw.frames(1);
    return *rifle;
  }
  /// Steps frames until the counter reaches `shots` or `limit` frames pass; the frames taken.
  int until(int shots, int limit) {
    int n = 0;
    // The count is checked before each step, so a target already reached costs no frames. A result
    // equal to the limit does not tell success from a timeout, which is why callers assert that it
    // is below the limit.
    while (counter.shots < shots && n < limit) {
      tw.frames(1);
      ++n;
    }
    return n;
  }
  // Read from the animation clip, so it holds just as long as the reload clip plays.
  bool reloading() const { return clips->isPlaying("reload"); }
  // The button is down for one frame and up for the next, so repeated calls give separate presses.
  // A call costs two frames.
  void pressFire1() {
    script.buttonDown("Fire1");
    tw.frames(1);
    script.buttonUp("Fire1");
    tw.frames(1);
  }
};

TEST(genericShooter, HeldFireShootsOncePerFireClip) {
  Rifle r;
  r.build();
  EXPECT_FALSE(r.flash.activeSelf()) << "the muzzle flash starts hidden";
  EXPECT_TRUE(r.voice->isPlaying()) << "the ready sound";
  GameUiManager::Enableshoot = true;
  const int wait = r.until(1, 30);
  // The clip lasts 15 frames at 60 fps. One of them has passed in build, and one more is allowed
  // for rounding.
  EXPECT_GE(wait, 13) << "the ready clip (0.25 s) blocks the first shot";
  ASSERT_LT(wait, 30);
  EXPECT_TRUE(r.flash.activeSelf());
  // The fire clip lasts 0.5 s / 1.1 = 27.3 frames and blocks the next shot.
  r.tw.frames(26);
  EXPECT_EQ(r.counter.shots, 1);
  // The 27.3 frames end during the 28th, so after the 26 already stepped the second shot is due
  // within these four.
  EXPECT_LE(r.until(2, 4), 4);
  EXPECT_EQ(r.counter.shots, 2);
  EXPECT_EQ(r.rifle->currentammo, 18);
  EXPECT_NEAR(r.clips->speed("fire"), 1.1f, 1e-6f);
  GameUiManager::Enableshoot = false;
}

TEST(genericShooter, TwentiethRoundReloadsRightAfterTheFireClip) {
  Rifle r;
  r.build(20, 200);
  GameUiManager::Enableshoot = true;
  // The budget is 40 frames a shot. A shot takes about 28 frames, so twenty need some 560 of the
  // 800.
  ASSERT_LT(r.until(20, 20 * 40), 20 * 40);
  GameUiManager::Enableshoot = false;
  // At the moment of the last shot the magazine is empty and the reserve untouched: rounds move
  // only when the reload starts.
  EXPECT_EQ(r.rifle->currentammo, 0);
  EXPECT_EQ(r.rifle->ammo, 200);
  EXPECT_TRUE(r.clips->isPlaying("fire")) << "the reload waits for the last fire clip";
  int frames = 0;
  while (!r.reloading() && frames < 40) {
    r.tw.frames(1);
    ++frames;
  }
  // The bounds enclose the 27.3 frames of the fire clip.
  EXPECT_GE(frames, 25);
  EXPECT_LE(frames, 30);
  // The loop stops on the first frame of the reload clip and the counts are already final, so the
  // refill happens at the start of the reload: 20 rounds in, 200 - 20 = 180 left.
  EXPECT_EQ(r.rifle->currentammo, 20);
  EXPECT_EQ(r.rifle->ammo, 180);
  EXPECT_EQ(r.rifle->ammoToReload, 20);
}

TEST(genericShooter, SmallReserveLoadsWhatIsLeft) {
  Rifle r;
  r.build(0, 5);
  r.tw.seconds(0.5f);  // the ready clip, then the reload
  // The magazine has room for 20 but the reserve holds 5, so 5 move and the reserve ends at 0, not
  // below it.
  EXPECT_EQ(r.rifle->currentammo, 5);
  EXPECT_EQ(r.rifle->ammo, 0);
  EXPECT_EQ(r.rifle->ammoToReload, 5);
}

TEST(genericShooter, WhileReloadingNoScopeAndNoFire) {
  Rifle r;
  r.build(0, 100);
  // Just past the 0.25 s ready clip, so the reload has only begun and the next half second falls
  // inside it.
  r.tw.seconds(0.3f);
  ASSERT_TRUE(r.reloading());
  // Both requests stay set through the reload. The rifle has to ignore them now and act on them
  // later without a new press.
  GameUiManager::Enablezoom = true;
  GameUiManager::Enableshoot = true;
  r.tw.seconds(0.5f);
  EXPECT_EQ(r.counter.shots, 0);
  EXPECT_FALSE(r.sway->doaim);
  EXPECT_FALSE(r.scopeImage.getComponent<ns::UIImage>()->enabled());
  EXPECT_TRUE(r.barrel.getComponent<ns::MeshRenderer>()->enabled());
  r.tw.seconds(0.6f);  // the reload is over: the scope comes up and the rifle fires
  EXPECT_TRUE(r.sway->doaim);
  EXPECT_TRUE(r.scopeImage.getComponent<ns::UIImage>()->enabled());
  EXPECT_GE(r.counter.shots, 1);
  GameUiManager::Enablezoom = false;
  GameUiManager::Enableshoot = false;
}

TEST(genericShooter, EmptyReserveClicksOncePerFire1Press) {
  Rifle r;
  r.build(0, 0);
  // Long enough for the ready clip to end, so nothing but the empty magazine and reserve holds the
  // rifle back.
  r.tw.seconds(0.5f);
  GameUiManager::Enableshoot = true;  // the fire button does nothing either
  for (int press = 1; press <= 3; ++press) {
    r.pressFire1();
    r.tw.frames(5);
    EXPECT_EQ(r.voice->oneShotCount(), press);
  }
  EXPECT_EQ(r.counter.shots, 0);
  EXPECT_FALSE(r.reloading());
  EXPECT_EQ(r.rifle->currentammo, 0);
  GameUiManager::Enableshoot = false;
}

TEST(genericShooter, ScopeViewHidesGunAndHandsAndShowsTheOverlayAfterADelay) {
  Rifle r;
  r.build();
  // The rifle hides its parts by switching their renderers off, so the test reads the enabled
  // state of the components; the objects themselves are not checked.
  auto* gunMesh = r.barrel.getComponent<ns::MeshRenderer>();
  auto* skin = r.hands.getComponent<ns::SkinnedMeshRenderer>();
  auto* scope = r.scopeImage.getComponent<ns::UIImage>();
  GameUiManager::Enablezoom = true;
  r.tw.frames(2);  // 0.033 s
  EXPECT_TRUE(gunMesh->enabled());
  EXPECT_TRUE(skin->enabled());
  EXPECT_FALSE(scope->enabled());
  r.tw.frames(2);  // 0.067 s
  EXPECT_FALSE(gunMesh->enabled());
  EXPECT_FALSE(skin->enabled());
  EXPECT_TRUE(scope->enabled());
  EXPECT_TRUE(r.sway->doaim);
  EXPECT_FLOAT_EQ(r.rifle->inaccuracy, r.rifle->spreadAim);
  GameUiManager::Enablezoom = false;
  r.tw.frames(4);
  EXPECT_TRUE(gunMesh->enabled());
  EXPECT_TRUE(skin->enabled());
  EXPECT_FALSE(scope->enabled());
  EXPECT_FLOAT_EQ(r.rifle->inaccuracy, r.rifle->spreadNormal);
}

// Holding Z scopes like the zoom button: the crosshair goes while the scope is up; once the result
// page is up, the held key raises no scope.
TEST(genericShooter, HeldZHidesTheCrosshairAndRaisesNoScopeOverTheResultPage) {
  Rifle r;
  ns::GameObject& cross = r.world.createObject("Crosshair", &r.hud);
  ns::GameObject& result = r.world.createObject("ResultPage", &r.hud);
  result.setActive(false);
  GameUiManager& ui = *r.hud.getComponent<GameUiManager>();
  ui.Crosshair = &cross.addComponent<ns::UIImage>();
  ui.ResultPage = &result;
  r.build();
  auto* scope = r.scopeImage.getComponent<ns::UIImage>();
  // The zoom flag stays false in this test, so the key alone must raise the scope.
  r.script.keyDown(ns::Key::Z);
  r.tw.frames(5);
  EXPECT_TRUE(scope->enabled());
  EXPECT_FALSE(ui.Crosshair->enabled()) << "no crosshair over the reticle";
  // The key is still down, so the page is the only thing that changed and must itself lower the
  // scope.
  result.setActive(true);
  r.tw.frames(5);
  EXPECT_FALSE(scope->enabled()) << "the scope drops behind the result page";
  EXPECT_TRUE(ui.Crosshair->enabled());
  r.script.keyUp(ns::Key::Z);
}

TEST(genericShooter, FieldOfViewGlidesAndIsHandedToTheLookCamera) {
  Rifle r;
  r.build();
  GameUiManager::Enablezoom = true;
  r.tw.frames(1);  // the view is chosen after the glide: the new target counts from the next frame
  EXPECT_FLOAT_EQ(r.cam->fieldOfView, 65);
  r.tw.frames(1);
  // Each frame closes 5 * dt of the gap to the aiming view of 45: 65 - 20 * 5/60 = 63.33.
  EXPECT_NEAR(r.cam->fieldOfView, 65 + (45 - 65) * 5.0f / 60.0f, 1e-3f);
  EXPECT_FLOAT_EQ(CamController::_targetFieldOfView, r.cam->fieldOfView);
  // The gap shrinks by a factor of 55/60 each frame, so after 180 frames the original 20 degrees
  // are far below the 0.01 allowed.
  r.tw.seconds(3);
  EXPECT_NEAR(r.cam->fieldOfView, 45, 0.01f);
  GameUiManager::Enablezoom = false;
}

TEST(genericShooter, CasingPoolHoldsTenAndReusesOnlyInactiveOnes) {
  Rifle r;
  // Twenty rounds cover the thirteen shots of this test, so no reload comes between them.
  r.build(20, 0);
  GameUiManager::Enableshoot = true;
  ASSERT_LT(r.until(12, 12 * 40), 12 * 40);
  GameUiManager::Enableshoot = false;
  r.tw.frames(1);
  EXPECT_EQ(r.rifle->Bulletshells.size(), 10u) << "eleventh and twelfth: every casing still out";
  ns::GameObject* back = r.rifle->Bulletshells[4].get();
  // With the other nine still out, this is the one casing the next shot can reuse. If the pool
  // grew instead, the size check below would fail.
  back->setActive(false);
  GameUiManager::Enableshoot = true;
  ASSERT_LT(r.until(13, 40), 40);
  GameUiManager::Enableshoot = false;
  r.tw.frames(1);
  EXPECT_EQ(r.rifle->Bulletshells.size(), 10u);
  EXPECT_TRUE(back->activeSelf()) << "the inactive casing was ejected again";
}

}  // namespace
