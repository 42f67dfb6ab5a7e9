// Shot resolution: damage by hit zone, blood, kill-cam hand-off, the civilian, pools, IsShooting.
#include "player/raycastfire.h"

#include <gtest/gtest.h>

#include <memory>

#include "enemies/ZombieBehaviour.h"
#include "missions/GameController.h"
#include "missions/GameUiManager.h"
#include "missions/VictimBehaviour.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "player/CharacterController.h"
#include "player/Finalbullet.h"
#include "player/genericShooter.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

namespace {

// A world with the aim point 1.5 m above the origin. Tests put a target on its line of fire, call
// shoot, and read the result from the zombie, the effect copies or the static fields.
struct Range {
  nstest::TestWorld tw;
  ns::World& world = tw.world;
  ns::PhysicsWorld& physics = world.addSystem(std::make_unique<ns::PhysicsWorld>());
  ns::GameObject& player = world.createObject("Player");
  ns::GameObject& aim = world.createObject("AimPoint", &player);
  // Effect templates live outside the world, as resources do.
  std::unique_ptr<ns::GameObject> bloodTemplate = world.createDetached("Blood");
  std::unique_ptr<ns::GameObject> markTemplate = world.createDetached("Mark");
  std::unique_ptr<ns::GameObject> sparkTemplate = world.createDetached("Spark");
  ns::GameObject& blood = *bloodTemplate;
  ns::GameObject& mark = *markTemplate;
  ns::GameObject& spark = *sparkTemplate;
  raycastfire* resolver = nullptr;

  Range() {
    // The flag is static and would otherwise carry over from an earlier test, or from an earlier
    // case in the same test.
    raycastfire::IsShooting = false;
    player.transform().setPosition({0, 0, 0});
    aim.transform().setLocalPosition({0, 1.5f, 0});  // faces +Z
  }
  /// The resolver, started (its pools filled) with the given damage value.
  raycastfire& arm(int damagevalue = 50) {
    resolver = &aim.addComponent<raycastfire>();
    // The templates must be set before the frame below, in which the resolver starts and fills its
    // pools with copies of them.
    resolver->BloodPart2 = &blood;
    resolver->impactnormal = &mark;
    resolver->impactnormalparticle = &spark;
    tw.frames(1);
    // Set after the first frame because the resolver works out its own damage value when it
    // starts, which would overwrite an earlier one.
    resolver->Damagevalue = damagevalue;
    return *resolver;
  }
  /// A solid box on the line of fire, 10 m ahead, facing the shooter.
  ns::GameObject& box(std::string name, std::string tag, ns::GameObject* parent = nullptr) {
    ns::GameObject& o = world.createObject(std::move(name), parent);
    o.setTag(std::move(tag));
    // This is a world position, set after parenting, so the box stands here wherever its parent
    // is. With a depth of 1 its near face is at z = 9.5, where the tests expect their hits.
    o.transform().setPosition({0, 1.5f, 10});
    o.addComponent<ns::BoxCollider>().size = {2, 2, 1};
    return o;
  }
  /// A zombie with lots of health and one body part with the given tag.
  ZombieBehaviour& zombie(const std::string& partTag, float health = 1000) {
    ns::GameObject& root = world.createObject("Zombie");
    auto& z = root.addComponent<ZombieBehaviour>();
    // On a zombie this field is the health left: shots lower it, and the tests read the damage
    // taken from it.
    z.damageValue = health;
    // The tag and collider sit on a child while the behaviour is on the root, so the resolver has
    // to find the zombie upwards from what it hit.
    box("Part", partTag, &root);
    return z;
  }
  // Counts the active root objects whose name contains the template's name. Anything added around
  // the name of a copy does not matter, inactive pool entries are left out, and the templates are
  // not counted because they live outside the world.
  int copiesOf(const ns::GameObject& original) const {
    int n = 0;
    for (const auto& r : world.roots())
      if (r->name().find(original.name()) != std::string::npos && r->activeSelf()) ++n;
    return n;
  }
  // Sends the request by name to the aim point, as a rifle does. Repeated shots all fall within
  // one frame, since no time is stepped between them.
  void shoot(int times = 1) {
    for (int i = 0; i < times; ++i) aim.sendMessage("fire");
  }
};

// Every TEST_F gets a fresh Range through this base. Tests that loop over cases create further
// Range objects of their own, so that no case sees the effects or targets of another.
struct Shots : Range, ::testing::Test {};

TEST_F(Shots, ZombieTakesDamageByHitZone) {
  struct Case {
    std::string tag;
    int damagevalue;
    float taken;
  };
  // The head takes double the damage value, the body takes it whole, and hands and legs take half,
  // rounded up: 35 gives 70, 35, and 17.5 taken as 18.
  const Case cases[] = {{"Head", 50, 100}, {"Body", 50, 50}, {"Hand", 50, 25}, {"Leg", 50, 25},
                        {"Head", 35, 70},  {"Body", 35, 35}, {"Hand", 35, 18}, {"Leg", 35, 18}};
  for (const Case& c : cases) {
    Range r;
    r.arm(c.damagevalue);
    ZombieBehaviour& z = r.zombie(c.tag);
    r.tw.frames(1);
    r.shoot();
    EXPECT_FLOAT_EQ(z.damageValue, 1000 - c.taken) << c.tag << " with " << c.damagevalue;
    EXPECT_EQ(r.copiesOf(r.blood), 1) << c.tag;
    EXPECT_EQ(r.copiesOf(r.mark), 0) << c.tag;
  }
}

TEST_F(Shots, HeadIsReadOnTheColliderAndOtherTagsOnItsBody) {
  // A head collider under a body part's rigid body: the head tag still decides.
  ns::GameObject& root = world.createObject("Zombie");
  auto& z = root.addComponent<ZombieBehaviour>();
  z.damageValue = 1000;
  ns::GameObject& torso = world.createObject("Torso", &root);
  torso.setTag("Body");
  // The rigid body makes the torso the body of the collider below it; being kinematic, it is not
  // moved by gravity.
  torso.addComponent<ns::Rigidbody>().isKinematic = true;
  box("Skull", "Head", &torso);
  arm();
  shoot();
  // 50 doubled for the head. Had the torso's tag decided, 950 would be left.
  EXPECT_FLOAT_EQ(z.damageValue, 900);
  // A "Hand" collider under a body tagged "Body": the body's tag counts, not the collider's.
  Range r;
  r.arm();
  ns::GameObject& root2 = r.world.createObject("Zombie");
  auto& z2 = root2.addComponent<ZombieBehaviour>();
  z2.damageValue = 1000;
  ns::GameObject& torso2 = r.world.createObject("Torso", &root2);
  torso2.setTag("Body");
  torso2.addComponent<ns::Rigidbody>().isKinematic = true;
  r.box("Finger", "Hand", &torso2);
  r.shoot();
  // The full 50 of a body hit. The collider's own tag would have cost 25 and left 975.
  EXPECT_FLOAT_EQ(z2.damageValue, 950);
}

TEST_F(Shots, BloodStandsOnTheSurfaceAtTheHitPoint) {
  arm();
  zombie("Body");
  shoot();
  // Blood is a new root object for each hit, not a pool entry, so after a single shot the search
  // finds the one copy.
  const ns::GameObject* copy = nullptr;
  for (const auto& r : world.roots())
    if (r->name().find("Blood") != std::string::npos) copy = r.get();
  ASSERT_NE(copy, nullptr);
  const ns::Vec3 p = copy->transform().position();
  EXPECT_NEAR(p.z, 9.5f, 1e-3f);
  EXPECT_NEAR(p.y, 1.5f, 1e-3f);
  const ns::Vec3 up = copy->transform().up();
  EXPECT_NEAR(up.z, -1, 1e-3f) << "the effect's up axis is the surface normal, facing the shooter";
}

TEST_F(Shots, HeadShotKillsAreCounted) {
  arm(50);
  // 150 survives one head shot of 100 and not a second, which separates a head hit from a head
  // kill.
  ZombieBehaviour& z = zombie("Head", 150);
  tw.frames(1);
  shoot();  // 100: alive
  EXPECT_EQ(resolver->headShotKills, 0);
  shoot();  // fatal
  EXPECT_TRUE(z.dead());
  EXPECT_EQ(resolver->headShotKills, 1);
  // The count rises when a hit turns a living zombie into a dead one, so later hits on the body
  // must leave it alone.
  shoot();  // a dead zombie does not count again
  EXPECT_EQ(resolver->headShotKills, 1);
}

TEST_F(Shots, BodyShotKillIsNoHeadShot) {
  arm(50);
  // The health equals the damage of one body shot, so this also shows that reaching exactly 0 is
  // death.
  ZombieBehaviour& z = zombie("Body", 50);
  tw.frames(1);
  shoot();
  EXPECT_TRUE(z.dead());
  EXPECT_EQ(resolver->headShotKills, 0);
}

TEST_F(Shots, HitBoxRecordsTheKillCamTargetAndDamagesNothing) {
  arm();
  ns::GameObject& target = world.createObject("Target");
  // Placed well away from the line of fire, so the recorded point can be told from the box's
  // centre at (0, 1.5, 10) and from the hit on its face.
  target.transform().setPosition({4, 0, 20});
  ns::GameObject& mid = world.createObject("Spine", &target);
  box("Box", "HitBox", &mid);
  // Cleared because the field is static: the value checked below must come from this shot.
  Finalbullet::Finalcharacterpos = ns::Vec3(0);
  shoot();
  EXPECT_NEAR(glm::length(Finalbullet::Finalcharacterpos - ns::Vec3(4, 0, 20)), 0, 1e-4f);
  // The camera point is the position of the aim point, where the shot starts.
  EXPECT_NEAR(glm::length(Finalbullet::Finalcampos - ns::Vec3(0, 1.5f, 0)), 0, 1e-4f);
  EXPECT_EQ(copiesOf(blood), 1);
}

TEST_F(Shots, ShootingTheCivilianKillsHerWithAMessageAndNoBlood) {
  ns::GameObject& hud = world.createObject("HUD");
  ns::GameObject& line = world.createObject("ExtraText", &hud);
  auto& text = line.addComponent<ns::UIText>();
  auto& ui = hud.addComponent<GameUiManager>();
  ui.extraText = &text;
  world.createObject("GameController").addComponent<GameController>();
  ns::GameObject& lady = world.createObject("Lady");
  ns::GameObject& bar = world.createObject("Bar");
  auto& filler = bar.addComponent<ns::UIImage>();
  auto& victim = lady.addComponent<VictimBehaviour>();
  victim.healthBarFiller = &filler;
  // The box is a separate root with no link to the lady, so the resolver must reach her through
  // the static instance and not through the hierarchy.
  box("LadyBody", "Innocent");
  arm();
  ASSERT_TRUE(VictimBehaviour::_instance);
  shoot();
  // A single shot empties the bar: the civilian is killed outright.
  EXPECT_FLOAT_EQ(filler.fillAmount, 0);
  EXPECT_EQ(text.text, "Oops!!! You killed Lady.");
  EXPECT_TRUE(line.activeSelf());
  EXPECT_EQ(copiesOf(blood), 0);
  tw.seconds(5.1f);
  EXPECT_FALSE(line.activeSelf()) << "the message shows for 5 s";
}

TEST_F(Shots, VehiclesStrayTagsAndACivilianTagWithoutCivilianChangeNothing) {
  // This world has no VictimBehaviour, so the civilian tag has nobody to act on and must pass
  // without effect, like the other two.
  for (const char* tag : {"AiCar", "Innocent", "Player"}) {
    Range r;
    r.arm();
    r.box("Thing", tag);
    r.shoot();
    EXPECT_EQ(r.copiesOf(r.blood) + r.copiesOf(r.mark) + r.copiesOf(r.spark), 0) << tag;
    EXPECT_TRUE(raycastfire::IsShooting) << tag;
  }
}

TEST_F(Shots, ProjectileCountRepeatsTheSameHit) {
  arm(50);
  ZombieBehaviour& z = zombie("Body");
  resolver->projectilecount = 2;
  shoot();
  // Two rays along the same line, 50 each: 1000 - 100.
  EXPECT_FLOAT_EQ(z.damageValue, 900);
  EXPECT_EQ(copiesOf(blood), 2);
  resolver->projectilecount = 0;
  // The flag is still up from the first shot. Lowering it by hand makes the second shot prove that
  // it is raised even when no ray is cast.
  raycastfire::IsShooting = false;
  shoot();
  EXPECT_FLOAT_EQ(z.damageValue, 900) << "no ray";
  EXPECT_TRUE(raycastfire::IsShooting);
  // The two waits end 1.4 s and 1.6 s after the shot, on either side of the 1.5 s hold.
  tw.seconds(1.4f);
  EXPECT_TRUE(raycastfire::IsShooting);
  tw.seconds(0.2f);
  EXPECT_FALSE(raycastfire::IsShooting);
}

TEST_F(Shots, SceneryHitsUseTwoPoolsOfTen) {
  arm();
  ASSERT_EQ(resolver->Allbulletshots.size(), 10u);
  ASSERT_EQ(resolver->Allbulletimpactparticle.size(), 10u);
  EXPECT_EQ(copiesOf(mark), 0) << "the pooled copies start inactive";
  box("Wall", "Untagged");
  // Counted after the pools are filled and the wall is made, so any object created by a later hit
  // would show up as a difference.
  const std::size_t objects = world.roots().size();
  shoot(10);
  EXPECT_EQ(copiesOf(mark), 10);
  EXPECT_EQ(copiesOf(spark), 10);
  // The tenth shot uses the last entry, which must have been moved to the wall's near face.
  EXPECT_NEAR(resolver->Allbulletshots[9]->transform().position().z, 9.5f, 1e-3f);
  resolver->Allbulletimpactparticle[3]->setActive(false);  // one particle came back
  shoot();                                                 // the eleventh: no mark left, the particle pool still serves
  EXPECT_EQ(copiesOf(mark), 10);
  EXPECT_EQ(copiesOf(spark), 10);
  // The two pools run out separately: a shot that finds no free mark still plays a particle if one
  // is inactive.
  EXPECT_TRUE(resolver->Allbulletimpactparticle[3]->activeSelf());
  EXPECT_EQ(world.roots().size(), objects) << "scenery hits create no objects";
  EXPECT_EQ(copiesOf(blood), 0);
}

TEST_F(Shots, MissChangesNothingButIsShooting) {
  arm();
  shoot();
  EXPECT_EQ(copiesOf(blood) + copiesOf(mark), 0);
  EXPECT_TRUE(raycastfire::IsShooting);
}

TEST_F(Shots, IsShootingHoldsUntil1Point5SecondsAfterTheLastShot) {
  arm();
  shoot();
  tw.seconds(1.0f);
  shoot();
  // 2.45 s after the first shot but 1.45 s after the second, so the flag would be down by now if
  // the second had not restarted the wait. The next step takes it to 1.55 s.
  tw.seconds(1.45f);
  EXPECT_TRUE(raycastfire::IsShooting) << "the second shot restarted the clock";
  tw.seconds(0.1f);
  EXPECT_FALSE(raycastfire::IsShooting);
  shoot();
  // The wait runs on scaled time, so 3 s of frames at scale 0 bring it no closer to its end.
  world.time().timeScale = 0;
  tw.seconds(3);
  EXPECT_TRUE(raycastfire::IsShooting) << "holds while paused";
}

TEST(raycastfire, TakesTheChosenGunsDamageAndTheRiflesTuningAtStart) {
  // The aim point comes before the player in the file; the chosen gun (number 3) is activated by the
  // player when it is created, and the resolver reads the damage value when it starts.
  nstest::TestWorld tw{nstest::fixtures() / "player"};
  ns::AnimationSystem::install(tw.world);
  tw.world.addSystem(std::make_unique<ns::PhysicsWorld>());
  ASSERT_TRUE(tw.world.scenes().loadNow("Armoury"));
  tw.frames(1);
  ASSERT_TRUE(raycastfire::_instance);
  const raycastfire& resolver = *raycastfire::_instance;
  EXPECT_EQ(resolver.Damagevalue, 60);
  EXPECT_EQ(resolver.projectilecount, 3);
  // The rifle's own damage is copied as well but differs from the 60 above, so the test can tell
  // which of the two values became Damagevalue.
  EXPECT_EQ(resolver.damage, 70);
  EXPECT_FLOAT_EQ(resolver.range, 250);
  EXPECT_FLOAT_EQ(resolver.force, 900);
  EXPECT_FLOAT_EQ(resolver.inaccuracy, 0.05f);
  ASSERT_TRUE(genericShooter::myScript);
  EXPECT_FLOAT_EQ(genericShooter::myScript->aimFOV, 40);
  // The link runs both ways: the resolver has the rifle's tuning, and the rifle fires at the
  // resolver's object.
  EXPECT_EQ(genericShooter::myScript->rayfirer.get(), &resolver.gameObject());
}

// A damage list with no entry for the carried gun (gun 3) leaves the rifle's own damage, or with no
// rifle the resolver's designer value, and says so; never 0, and never another gun's entry.
TEST(raycastfire, WithoutADamageEntryForTheGunTheRiflesOwnDamageStandsAndTheLogSaysSo) {
  struct Case {
    std::vector<int> values;
    bool rifle;  // false: a rifle without a damage of its own
    int expected;
    // Null where the list has an entry for the gun, in which case no message is looked for.
    const char* logged;
  };
  // Gun 3 reads the third entry. A list of two must give 70 and not its last value 45, and an
  // empty list with no rifle damage falls through to 50.
  const std::vector<Case> cases = {
      {{40, 45, 60}, true, 60, nullptr},
      {{}, true, 70, "the rifle's own damage 70"},
      {{40, 45}, true, 70, "the rifle's own damage 70"},
      {{}, false, 50, "the resolver's designer value 50"},
  };
  nstest::LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.values.size()) + " damage values, rifle " + (c.rifle ? "yes" : "no"));
    // One capture serves all the cases and two of them expect the same text, so each counts only
    // the lines added after this point.
    const int before = c.logged ? log.count(c.logged) : 0;
    nstest::TestWorld tw{nstest::fixtures() / "player"};
    ns::AnimationSystem::install(tw.world);
    tw.world.addSystem(std::make_unique<ns::PhysicsWorld>());
    // The hook edits the loaded objects before the scene starts, so the resolver already finds the
    // changed values when it picks its damage.
    tw.world.scenes().setPrepareHook([&](const std::string&, std::vector<std::unique_ptr<ns::GameObject>>& roots) {
      for (auto& r : roots) {
        if (auto* p = r->getComponent<CharacterController>()) p->WeaponDamagevalues = c.values;
        // The children are counted from 0, so this is gun 3. A damage of 0 stands for a rifle with
        // none of its own.
        if (r->name() == "Guns" && !c.rifle) r->child(2)->getComponent<genericShooter>()->damage = 0;
      }
    });
    ASSERT_TRUE(tw.world.scenes().loadNow("Armoury"));
    tw.frames(1);
    ASSERT_TRUE(raycastfire::_instance);
    EXPECT_EQ(raycastfire::_instance->Damagevalue, c.expected);
    if (c.logged) {
      EXPECT_EQ(log.count(c.logged) - before, 1) << log.text();
    }
  }
}

}  // namespace
