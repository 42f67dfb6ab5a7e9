// The game scene's content: every level loads cleanly, registers its targets, builds its navigation
// mesh and is won headless through the input layer; waiting loses; the acid pit loses; every rifle's
// damage reaches shot resolution.
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "enemies/ZombieBehaviour.h"
#include "missions/GameController.h"
#include "missions/GameUiManager.h"
#include "missions/LevelBounds.h"
#include "missions/LevelDetails.h"
#include "missions/VictimBehaviour.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/RenderSettings.h"
#include "platform/engine/EngineServices.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "player/CharacterController.h"
#include "player/Shooter_Assault.h"
#include "player/Virtualjoystick.h"
#include "player/genericShooter.h"
#include "player/raycastfire.h"
#include "player/shell.h"
#include "support/MissionDriver.h"
#include "support/TempPath.h"

namespace {

/// Collects the error-level log lines while alive.
class ErrorLog {
 public:
  ErrorLog() : previous_(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out_);
    sink->set_pattern("%l %v");
    sink->set_level(spdlog::level::err);
    auto logger = std::make_shared<spdlog::logger>("content", sink);
    logger->set_level(spdlog::level::debug);
    spdlog::set_default_logger(logger);
  }
  ~ErrorLog() { spdlog::set_default_logger(previous_); }
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  std::shared_ptr<spdlog::logger> previous_;
};

/// The game scene of assets/ started on its own at a level and gun, as the executable does.
struct GameRun {
  GameRun(int levelNo, int gunNo) {
    GameController::isLevelComplete = false;
    GameController::isLevelFail = false;
    Virtualjoystick::Fingerid1 = -1;
    tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
    ns::EngineOptions options;
    options.navCacheDir = nstest::tempPath("content-nav");
    ns::installEngineServices(tw.world, options);
    driver = std::make_unique<nstest::MissionDriver>(tw);
    tw.world.scenes().setPrepareHook([=](const std::string&, std::vector<std::unique_ptr<ns::GameObject>>& roots) {
      for (auto& r : roots)
        if (auto* p = r->getComponent<CharacterController>()) p->myLevel = levelNo, p->myGun = gunNo;
    });
    loaded = tw.world.scenes().loadBuildList() && tw.world.scenes().loadNow("GameScene");
  }

  bool resultShown() const { return driver->resultShown(); }
  std::string resultTitle() const { return tw.world.find("Canvas/ResultPage/Title")->getComponent<ns::UIText>()->text; }
  /// The line under the title telling how the mission was lost ("" when hidden).
  std::string lossReason() const {
    const ns::GameObject* line = tw.world.find("Canvas/ResultPage/Reason");
    return line && line->activeInHierarchy() ? line->getComponent<ns::UIText>()->text : "";
  }

  /// Waits out the briefing and presses its start button.
  void startMission() {
    tw.seconds(1.5f);
    play().tap("Canvas/Briefing/StartButton");
    tw.seconds(1.5f);
  }

  static ns::Vec3 aimPointOf(ZombieBehaviour& z) { return nstest::MissionDriver::aimPointOf(z); }
  bool shootAt(ZombieBehaviour& target) { return play().shootAt(target); }

  /// The tag of the collider under the crosshair now ("" for none).
  std::string tagInSights() const {
    const ns::GameObject* aim = tw.world.find("Player/MainCamera/AimPoint");
    ns::RaycastHit hit;
    if (!tw.world.system<ns::PhysicsWorld>()->raycast(aim->transform().position(), aim->transform().forward(), hit,
                                                      1000))
      return "";
    return hit.colliderObject ? hit.colliderObject->tag() + " " + hit.colliderObject->name() : "?";
  }

  int playToTheEnd() { return play().playToTheEnd(); }

  ErrorLog errors;  // first, so load-time lines are caught
  nstest::TestWorld tw{nstest::gameAssets(), 3};
  std::unique_ptr<nstest::MissionDriver> driver;  // made once the input service is in
  nstest::MissionDriver& play() { return *driver; }
  bool loaded = false;
};

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, LoadsCleanlyRegistersItsTargetsAndIsWonThroughTheInputLayer) {
  const int levelNo = GetParam();
  GameRun run(levelNo, levelNo == 9 ? 5 : 1);  // level 9 is built for the automatic rifle
  ASSERT_TRUE(run.loaded);
  run.tw.frames(30);
  EXPECT_EQ(run.errors.text(), "") << "the scene loads and starts without an error";

  auto* nav = run.tw.world.system<ns::NavigationSystem>();
  ASSERT_NE(nav, nullptr);
  EXPECT_TRUE(nav->hasMesh());
  ASSERT_TRUE(LevelDetails::_instance);
  LevelDetails& level = *LevelDetails::_instance;
  EXPECT_EQ(level.gameObject().name(), "Level" + std::to_string(levelNo));
  EXPECT_GE(level.waveInfo.size(), 2u);
  EXPECT_GE(level.totalTargetWhenLevelStart, 6);
  for (std::size_t w = 0; w < level.waveInfo.size(); ++w)
    EXPECT_FALSE(level.waveInfo[w].zombieList.empty()) << "wave " << w + 1 << " has targets to kill";
  std::size_t inWaves = 0;
  for (const auto& w : level.waveInfo) inWaves += w.zombieList.size();
  EXPECT_EQ(inWaves, static_cast<std::size_t>(level.totalTargetWhenLevelStart)) << "every target counts once";
  EXPECT_FALSE(level.levelTargetHelp.empty());
  // The player stands on the level's start point once the controller has placed it.
  const ns::Vec3 start = level.startPos->transform().position();
  EXPECT_LT(glm::distance(CharacterController::Obj->transform().position(), start), 0.5f);
  EXPECT_EQ(level.enableJoyStick, levelNo == 4 || levelNo == 9);
  EXPECT_EQ(static_cast<bool>(level.victim), levelNo == 3 || levelNo == 10);

  run.startMission();
  ASSERT_TRUE(GameController::instance->isGameStarted);
  const int shots = run.playToTheEnd();
  ASSERT_TRUE(run.resultShown());
  EXPECT_EQ(run.resultTitle(), "Mission Completed") << shots << " shots";
  EXPECT_EQ(run.lossReason(), "") << "a win has no loss line";
  EXPECT_EQ(level.zombiesKilledCount, level.totalTargetWhenLevelStart);
  EXPECT_GT(CharacterController::Obj->hitpoints, 0);
  if (level.victim) {
    EXPECT_GT(VictimBehaviour::_instance->healthBarFiller->fillAmount, 0) << "the civilian survives";
  }
  EXPECT_EQ(run.errors.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 11));

/// The level numbers of the shipped game scene: one per child of its "Levels" object.
std::vector<int> shippedLevels() {
  std::ifstream in(nstest::gameAssets() / "scenes" / "GameScene.json");
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  std::vector<int> out;
  if (scene.is_discarded()) return {1};
  for (const auto& root : scene["objects"])
    if (root.value("name", "") == "Levels")
      for (std::size_t i = 0; i < root["children"].size(); ++i) out.push_back(static_cast<int>(i) + 1);
  return out;
}

/// The solid static box under `point` on the ground plane that stands taller than a step, or "".
std::string solidBoxUnder(ns::World& world, const ns::Vec3& point) {
  for (ns::BoxCollider* box : world.findObjectsOfType<ns::BoxCollider>()) {
    if (box->isTrigger || !box->gameObject().isStatic()) continue;
    const ns::Vec3 c = box->transform().localToWorldMatrix() * ns::Vec4(box->center.get(), 1);
    const ns::Vec3 half = box->size.get() * box->transform().lossyScale() / 2.0f;
    if (c.y + half.y < 0.35f || c.y - half.y > 1.8f) continue;  // the ground, flat things, roofs overhead
    const ns::Vec3 local = box->transform().inverseTransformPoint(point) - box->center.get();
    if (std::abs(local.x) < box->size->x / 2 && std::abs(local.z) < box->size->z / 2) return box->gameObject().name();
  }
  return "";
}

/// Ids of `node`'s descendants tagged `tag`, depth-first in child order (parent before children).
void taggedBelow(const nlohmann::json& node, const std::string& tag, std::vector<std::string>& out) {
  for (const auto& child : node.value("children", nlohmann::json::array())) {
    if (child.value("tag", "") == tag) out.push_back("#" + child.value("id", ""));
    taggedBelow(child, tag, out);
  }
}

void loopsBelow(const nlohmann::json& node, int& found) {
  for (const auto& c : node.value("components", nlohmann::json::array())) {
    if (c.value("type", "") != "CarWayPointsContainer") continue;
    ++found;
    std::vector<std::string> collected;
    taggedBelow(node, c.value("searchTag", ""), collected);
    EXPECT_EQ(c.value("actors", std::vector<std::string>{}), collected) << node.value("name", "");
    EXPECT_GE(collected.size(), 3u) << node.value("name", "");
  }
  for (const auto& child : node.value("children", nlohmann::json::array())) loopsBelow(child, found);
}

// A loop's stored list (what a vehicle starting first reads) is the one its container collects.
TEST(GameContent, EveryVehicleLoopStoresTheWaypointsItsContainerCollects) {
  std::ifstream in(nstest::gameAssets() / "scenes" / "GameScene.json");
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(scene.is_discarded());
  int found = 0;
  for (const auto& root : scene["objects"]) loopsBelow(root, found);
  EXPECT_EQ(found, 2) << "levels 7 and 8 drive loops";
}

class LevelWalls : public ::testing::TestWithParam<int> {};

// Walks from the start point left, right, back and forward for long enough to cross any level: the
// player ends pressed against something, never inside a solid wall, building or prop, and never
// outside the level's bounds.
TEST_P(LevelWalls, ThePlayerWalksIntoAWallOnEverySide) {
  const int levelNo = GetParam();
  GameRun run(levelNo, 1);
  ASSERT_TRUE(run.loaded);
  run.tw.seconds(1.0f);  // placed on the start point; the zombies wait for the briefing
  CharacterController& player = *CharacterController::Obj;
  LevelDetails& level = *LevelDetails::_instance;
  const LevelBounds* bounds = level.gameObject().getComponentInChildren<LevelBounds>();
  ASSERT_NE(bounds, nullptr) << "level " << levelNo << " has no bounds";
  const ns::Vec3 start = level.startPos->transform().position();
  ns::ScriptedInput& input = *run.tw.world.system<ns::Input>()->scripted();
  struct Way {
    const char* name;
    float h, v;
  };
  for (const Way way : {Way{"left", -1, 0}, Way{"right", 1, 0}, Way{"back", 0, -1}, Way{"forward", 0, 1}}) {
    SCOPED_TRACE(std::string("level ") + std::to_string(levelNo) + ", walking " + way.name);
    player.transform().setPosition(start + ns::Vec3(0, 1, 0));
    run.tw.seconds(0.5f);
    input.setAxisRaw("Horizontal", way.h);
    input.setAxisRaw("Vertical", way.v);
    ns::Vec3 oneSecondAgo = player.transform().position();
    for (int frame = 1; frame <= 60 * 16; ++frame) {
      run.tw.frames(1);
      const ns::Vec3 at = player.transform().position();
      ASSERT_TRUE(bounds->contains(at)) << "out of bounds at (" << at.x << ", " << at.z << ")";
      ASSERT_EQ(solidBoxUnder(run.tw.world, at), "") << "inside it at (" << at.x << ", " << at.z << ")";
      if (frame % 60 == 0 && frame < 60 * 16) oneSecondAgo = at;
    }
    const ns::Vec3 end = player.transform().position();
    EXPECT_GT(glm::length(ns::Vec2(end.x - start.x, end.z - start.z)), 3.0f) << "the player did not walk";
    EXPECT_LT(glm::length(ns::Vec2(end.x - oneSecondAgo.x, end.z - oneSecondAgo.z)), 0.3f)
        << "still walking after 16 s: nothing stopped the player";
    input.releaseAxis("Horizontal");
    input.releaseAxis("Vertical");
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelWalls, ::testing::ValuesIn(shippedLevels()));

// The zones of every zombie kind, walking, running, attacking, dying or riding, are met by a ray
// through their middle wherever the animation has carried them this frame.
TEST(GameContent, EveryZombiesHitZonesAreMetWhereTheirAnimationCarriesThem) {
  for (int level : {7, 9}) {
    GameRun run(level, 3);
    ASSERT_TRUE(run.loaded);
    run.startMission();
    auto* physics = run.tw.world.system<ns::PhysicsWorld>();
    int checked = 0;
    for (int frame = 0; frame < 600 && !run.resultShown(); ++frame) {
      run.tw.frames(1);
      if (frame % 7 != 0) continue;
      for (auto* z : run.tw.world.findObjectsOfType<ZombieBehaviour>())
        for (ns::Collider* c : z->gameObject().getComponentsInChildren<ns::Collider>()) {
          if (c->isTrigger || !c->registered()) continue;
          const ns::Vec3 mid(c->transform().localToWorldMatrix() * ns::Vec4(c->center.get(), 1));
          bool met = false;
          for (const ns::RaycastHit& h : physics->raycastAll(mid + ns::Vec3(0, 4, 0), {0, -1, 0}, 8))
            met = met || h.collider == c;
          EXPECT_TRUE(met) << "level " << level << " frame " << frame << ": " << z->gameObject().name() << "/"
                           << c->gameObject().name();
          ++checked;
        }
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_GT(checked, 500) << "level " << level;
  }
}

TEST(GameContent, WaitingLosesToTheBites) {
  GameRun run(1, 1);
  ASSERT_TRUE(run.loaded);
  run.startMission();
  for (int i = 0; i < 240 && !run.resultShown(); ++i) run.tw.seconds(0.5f);
  ASSERT_TRUE(run.resultShown()) << "the zombies reach the player and bite";
  EXPECT_EQ(run.resultTitle(), "Mission Failed");
  EXPECT_TRUE(CharacterController::Obj->IsDead);
  EXPECT_EQ(run.lossReason(), "Bitten to death");
}

TEST(GameContent, WaitingInTheCivilianLevelLosesHer) {
  GameRun run(3, 1);
  ASSERT_TRUE(run.loaded);
  run.startMission();
  for (int i = 0; i < 240 && !run.resultShown(); ++i) run.tw.seconds(0.5f);
  ASSERT_TRUE(run.resultShown());
  EXPECT_EQ(run.resultTitle(), "Mission Failed");
  EXPECT_LE(VictimBehaviour::_instance->healthBarFiller->fillAmount, 0);
  EXPECT_FALSE(CharacterController::Obj->IsDead) << "the zombies went for her, not the player";
  EXPECT_EQ(run.lossReason(), "The civilian died");
}

TEST(GameContent, WalkingIntoTheAcidPitLoses) {
  GameRun run(4, 1);
  ASSERT_TRUE(run.loaded);
  run.startMission();
  run.tw.world.system<ns::Input>()->scripted()->setAxisRaw("Vertical", 1);
  for (int i = 0; i < 40 && !run.resultShown(); ++i) run.tw.seconds(0.25f);
  ASSERT_TRUE(run.resultShown()) << "walking forward reaches the acid";
  EXPECT_EQ(run.resultTitle(), "Mission Failed");
  EXPECT_EQ(run.lossReason(), "You fell into the acid");
  EXPECT_FALSE(CharacterController::Obj->IsDead);
}

// A shot's casing leaves the rifle at a speed one can follow (1-2 m/s), clinks when it lands, and is
// drawn by the rifle's camera only, and not through the scope.
TEST(GameContent, CasingsAreSeenLeavingTheRifleAndHeardLandingButNeverThroughTheScope) {
  GameRun run(1, 1);
  ASSERT_TRUE(run.loaded);
  run.startMission();
  run.play().holdDown("Canvas/Controls/FireButton");
  run.tw.frames(3);
  run.play().letGo();
  shell* casing = nullptr;
  for (int f = 0; f < 60 && !casing; ++f) {
    run.tw.frames(1);
    const auto all = run.tw.world.findObjectsOfType<shell>();
    if (!all.empty()) casing = all.front();
  }
  ASSERT_NE(casing, nullptr) << "the shot ejected a casing";
  ns::Rigidbody& body = *casing->gameObject().getComponent<ns::Rigidbody>();
  ns::AudioSource& clink = *casing->myAudioSource;
  float fastest = 0;
  bool heard = false;
  for (int f = 0; f < 90; ++f) {
    run.tw.frames(1);
    if (f < 3) fastest = std::max(fastest, glm::length(body.velocity()));  // before gravity adds much
    heard = heard || clink.isPlaying();
  }
  EXPECT_GT(fastest, 1.0f);
  EXPECT_LT(fastest, 2.5f) << "leaves at about 1-2 m/s";
  EXPECT_TRUE(heard) << "it clinks when it lands";
  const int layer = casing->gameObject().layer();
  const ns::Camera& view = *run.tw.world.find("Player/MainCamera")->getComponent<ns::Camera>();
  const ns::Camera& rifle = *run.tw.world.find("Player/MainCamera/WeaponCamera")->getComponent<ns::Camera>();
  EXPECT_FALSE(view.drawsLayer(layer));
  EXPECT_TRUE(rifle.drawsLayer(layer));
  GameUiManager::instance->CheckZoomstatus();
  run.tw.seconds(0.5f);
  EXPECT_FALSE(rifle.drawsLayer(layer)) << "not through the scope";
  GameUiManager::instance->CheckZoomstatus();
  run.tw.seconds(0.5f);
  EXPECT_TRUE(rifle.drawsLayer(layer));
}

// The HUD tells the shooter what happened: a hit mark for a body hit, the magazine and reserve
// count down, and the reload shows while it runs.
TEST(GameContent, HitMarksAmmoCountAndReloadShowOnTheHud) {
  GameRun run(1, 1);
  ASSERT_TRUE(run.loaded);
  run.startMission();
  auto shown = [&](const char* path) { return run.tw.world.find(path)->activeInHierarchy(); };
  auto text = [&](const char* path) { return run.tw.world.find(path)->getComponent<ns::UIText>()->text; };
  EXPECT_EQ(text("Canvas/Controls/AmmoPanel/Count"), "5 / 40");
  ZombieBehaviour* target = run.play().nearestLiveZombie();
  ASSERT_NE(target, nullptr);
  bool fired = false;
  for (int attempt = 0; attempt < 5 && !fired; ++attempt) fired = run.shootAt(*target);
  ASSERT_TRUE(fired);
  bool marked = false, headMarked = false;
  for (int f = 0; f < 6; ++f, run.tw.frames(1)) {
    marked = marked || shown("Canvas/Controls/HitMarkers/Hit");
    headMarked = headMarked || shown("Canvas/Controls/HitMarkers/Head");
  }
  EXPECT_TRUE(marked) << "a body hit is marked";
  EXPECT_FALSE(headMarked) << "with the body mark, not the head one";
  EXPECT_EQ(text("Canvas/Controls/AmmoPanel/Count"), "4 / 40");
  run.tw.seconds(0.5f);
  EXPECT_FALSE(shown("Canvas/Controls/HitMarkers/Hit")) << "the mark goes after a moment";

  genericShooter::myScript->currentammo = 1;
  run.tw.seconds(2);  // the fire clip of the first shot is over
  run.play().holdDown("Canvas/Controls/FireButton");
  for (int f = 0; f < 120 && genericShooter::myScript->currentammo == 1; ++f) run.tw.frames(1);
  run.play().letGo();
  bool reloading = false;
  for (int f = 0; f < 180 && !reloading; ++f, run.tw.frames(1))
    reloading = shown("Canvas/Controls/AmmoPanel/Reloading");
  EXPECT_TRUE(reloading) << "the last round starts the reload, and the HUD shows it";
  for (int f = 0; f < 600 && shown("Canvas/Controls/AmmoPanel/Reloading"); ++f) run.tw.frames(1);
  EXPECT_FALSE(shown("Canvas/Controls/AmmoPanel/Reloading"));
  EXPECT_EQ(text("Canvas/Controls/AmmoPanel/Count"), "5 / 35");
}

// The night levels (those with street lamps) darken the sky, the fog and the ambient light; the
// other levels keep the scene's dusk.
TEST(GameContent, NightLevelsHaveADarkSkyAndFog) {
  float dusk = 0;
  for (const int levelNo : {1, 2, 6}) {
    SCOPED_TRACE(levelNo);
    GameRun run(levelNo, 1);
    ASSERT_TRUE(run.loaded);
    run.tw.frames(2);
    const ns::RenderSettings& r = run.tw.world.renderSettings();
    const float sky = r.clearColor.r + r.clearColor.g + r.clearColor.b;
    EXPECT_TRUE(r.fog);
    if (levelNo == 1) {
      dusk = sky;
      continue;
    }
    EXPECT_LT(sky, dusk / 2) << "a night sky";
    EXPECT_LT(r.fogColor.r + r.fogColor.g + r.fogColor.b, dusk / 2);
    EXPECT_LT(r.ambientLight.r + r.ambientLight.g + r.ambientLight.b, 0.4f);
  }
}

class EveryRifle : public ::testing::TestWithParam<int> {};

TEST_P(EveryRifle, ItsDamageReachesShotResolution) {
  const int gunNo = GetParam();
  GameRun run(1, gunNo);
  ASSERT_TRUE(run.loaded);
  run.startMission();
  CharacterController& player = *CharacterController::Obj;
  ASSERT_EQ(player.Allguns.size(), 5u);
  for (int g = 1; g <= 5; ++g) EXPECT_EQ(player.Allguns[g - 1]->activeSelf(), g == gunNo) << "gun " << g;
  const int damage = player.WeaponDamagevalues[gunNo - 1];
  EXPECT_EQ(raycastfire::_instance->Damagevalue, damage);
  if (gunNo == 5) {  // the automatic rifle, with its own aim point
    EXPECT_EQ(&Shooter_Assault::myScript->gameObject(), player.Allguns[gunNo - 1].get());
  } else {
    EXPECT_EQ(&genericShooter::myScript->gameObject(), player.Allguns[gunNo - 1].get());
  }

  ZombieBehaviour* target = run.play().nearestLiveZombie();
  ASSERT_NE(target, nullptr);
  const float before = target->damageValue;
  bool fired = false;
  for (int attempt = 0; attempt < 5 && !fired; ++attempt) fired = run.shootAt(*target);
  ASSERT_TRUE(fired);
  const std::string struck = run.tagInSights();
  run.tw.frames(2);
  EXPECT_FLOAT_EQ(before - target->damageValue, static_cast<float>(damage))
      << "a body hit takes the gun's damage; struck " << struck;
}

INSTANTIATE_TEST_SUITE_P(Rifles, EveryRifle, ::testing::Range(1, 6));

// Each shipped object's blob lies at the height where it meets the ground (its root at its feet, or
// at its middle for a crate), and a set radius makes a circle under the origin.
TEST(GameContent, BlobShadowsLieWhereEachObjectMeetsTheGround) {
  nstest::TestWorld tw(nstest::gameAssets());
  ns::installEngineServices(tw.world);  // the resources' animators and agents
  struct Case {
    const char* resource;
    float ground;  // m, in the object's own space
    float radius;  // 0: measured
  };
  const Case cases[] = {{"Zombie", 0, 0},   {"ZombieCrawler", 0, 0}, {"ZombieBrute", 0, 0}, {"ZombieRunner", 0, 0},
                        {"Civilian", 0, 0}, {"ArmedCar", 0, 0},      {"Car", 0, 0},         {"Crate", -0.6f, 0},
                        {"Tree", 0, 1.5f},  {"StreetLamp", 0, 0.3f}};
  for (const Case& c : cases) {
    const ns::GameObject* original = tw.world.resource(c.resource);
    ASSERT_NE(original, nullptr) << c.resource;
    ns::GameObject& obj = tw.world.instantiate(*original);
    const ns::BlobShadow* blob = obj.getComponent<ns::BlobShadow>();
    ASSERT_NE(blob, nullptr) << c.resource;
    const ns::BlobShadow::Footprint f = blob->footprint();
    EXPECT_NEAR(f.ground, c.ground, 0.03f) << c.resource;
    if (c.radius > 0) {
      EXPECT_EQ(f.halfExtents, ns::Vec2(c.radius)) << c.resource;
      EXPECT_EQ(f.centre, ns::Vec2(0)) << c.resource;
    } else {
      EXPECT_GT(f.halfExtents.x, 0.25f) << c.resource;
      EXPECT_GT(f.halfExtents.y, 0.25f) << c.resource;
      EXPECT_LT(f.halfExtents.x, 2.0f) << c.resource;
    }
  }
}

// A zombie's blob follows its body down when it dies, instead of staying round its feet.
TEST(GameContent, AFallenZombiesBlobLiesUnderItsBody) {
  nstest::TestWorld tw(nstest::gameAssets());
  ns::installEngineServices(tw.world);
  for (const char* kind : {"Zombie", "ZombieBrute", "ZombieRunner"}) {
    SCOPED_TRACE(kind);
    ns::GameObject& z = tw.world.instantiate(*tw.world.resource(kind));
    tw.frames(2);
    const ns::BlobShadow* blob = z.getComponent<ns::BlobShadow>();
    ASSERT_NE(blob, nullptr);
    const ns::BlobShadow::Footprint standing = blob->footprint();
    ZombieBehaviour* behaviour = z.getComponent<ZombieBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    behaviour->ApplyDamage(behaviour->damageValue);
    ASSERT_TRUE(behaviour->dead());
    tw.seconds(2);  // the death animation has laid the body down
    const ns::BlobShadow::Footprint fallen = blob->footprint();
    const float moved = glm::length(fallen.centre - standing.centre);
    const float longer = std::max(fallen.halfExtents.x, fallen.halfExtents.y);
    EXPECT_GT(moved + longer - std::max(standing.halfExtents.x, standing.halfExtents.y), 0.3f)
        << "moved " << moved << " m; the blob's longer half " << longer << " m";
    EXPECT_EQ(fallen.ground, standing.ground) << "still on the ground the zombie stood on";
  }
}

// The props built into the levels that stand on the ground carry a blob that lies flat on the
// ground under them, the hay bales (lying on their sides) long along their length.
TEST(GameContent, TheLevelsPropsHaveTheirBlobsFlatOnTheGround) {
  struct Case {
    int level;
    const char* path;
    bool longAlongX;  // in the world
  };
  const Case cases[] = {{1, "World/Area1/HayBale1", true},
                        {1, "World/Area1/HayBale4", true},
                        {3, "World/Area3/Bus", false},
                        {9, "Outskirts/Area9/Bench1", false},
                        {9, "Outskirts/Area9/Bench2", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    GameRun run(c.level, 1);
    ASSERT_TRUE(run.loaded);
    run.tw.frames(2);
    const ns::GameObject* prop = run.tw.world.find(c.path);
    ASSERT_NE(prop, nullptr);
    ASSERT_TRUE(prop->activeInHierarchy());
    const ns::BlobShadow* blob = prop->getComponent<ns::BlobShadow>();
    ASSERT_NE(blob, nullptr);
    const ns::BlobShadow::Footprint f = blob->footprint();
    const glm::mat4 g = ns::BlobShadow::groundFrame(prop->transform().localToWorldMatrix());
    const ns::Vec3 centre(g * ns::Vec4(f.centre.x, f.ground, f.centre.y, 1));
    const ns::Vec3 at = prop->transform().position();
    EXPECT_NEAR(centre.y, 0, 0.02f) << "on the ground";
    EXPECT_NEAR(centre.x, at.x, 0.02f);
    EXPECT_NEAR(centre.z, at.z, 0.02f);
    EXPECT_NEAR(g[1].y, 1, 1e-5f) << "flat";
    // The blob's reach along the world's x and z (its half axes are g's x and z columns times the extents).
    const float alongX = std::abs(g[0].x) * f.halfExtents.x + std::abs(g[2].x) * f.halfExtents.y;
    const float alongZ = std::abs(g[0].z) * f.halfExtents.x + std::abs(g[2].z) * f.halfExtents.y;
    EXPECT_EQ(alongX > alongZ, c.longAlongX) << alongX << " across, " << alongZ << " deep";
  }
}

}  // namespace
