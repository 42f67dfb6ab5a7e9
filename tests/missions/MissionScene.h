#pragma once
// The mission test scene (tests/fixtures/missions/scenes/Mission.json): a HUD with its result page,
// a game controller, and a level container whose first level has two waves and a civilian.
// Wave 1 holds two active zombies and an inactive one; wave 2 starts inactive with its two zombies
// stored in its list (and in allZombies), so the level counts 4 targets.
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "enemies/ZombieBehaviour.h"
#include "frontend/MissionSelection.h"
#include "missions/GameController.h"
#include "missions/GameEnums.h"
#include "missions/GameUiManager.h"
#include "missions/LevelDetails.h"
#include "missions/LevelManager.h"
#include "missions/Profile.h"
#include "missions/ResultPage.h"
#include "missions/VictimBehaviour.h"
#include "platform/audio/AudioSource.h"
#include "platform/store/KeyValueStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "player/CharacterController.h"
#include "player/Virtualjoystick.h"
#include "player/raycastfire.h"
#include "promo/AdScript.h"
#include "promo/OrvexXMLReader.h"
#include "support/TestWorld.h"

namespace missiontest {

/// Routes every log line ("level message") into a string while alive.
class LogCapture {
 public:
  LogCapture() : previous_(spdlog::default_logger()) {
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out_);
    sink->set_pattern("%l %v");
    auto logger = std::make_shared<spdlog::logger>("missions", sink);
    logger->set_level(spdlog::level::debug);
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  /// Lines containing every one of the needles.
  int count(std::initializer_list<std::string> needles) const {
    std::istringstream in(out_.str());
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      bool all = true;
      for (const auto& needle : needles) all = all && line.find(needle) != std::string::npos;
      n += all;
    }
    return n;
  }
  std::string text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  std::shared_ptr<spdlog::logger> previous_;
};

/// A short silent clip; each call makes a distinct clip.
inline ns::Asset<ns::AudioClip> clip(const std::string& name, float seconds = 1) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * 8000), 0);
  return {name, std::make_shared<ns::AudioClip>(std::move(samples), 1, 8000, name)};
}

/// Clears every static flag and slot the mission components share across scene visits.
inline void clearStatics() {
  GameController::isLevelComplete = false;
  GameController::isLevelFail = false;
  GameUiManager::Enableshoot = false;
  GameUiManager::Enablezoom = false;
  GameUiManager::CheckCrouch = false;
  GameUiManager::CheckJump = false;
  Virtualjoystick::Fingerid1 = -1;
  CharacterController::Obj = nullptr;
  raycastfire::_instance = nullptr;
  OrvexXMLReader::mee = nullptr;
  AdScript::_instance = nullptr;
  MissionSelection::_instance = nullptr;
  MissionSelection::chosenLevel = 1;
}

struct MissionScene {
  /// Loads the scene (its hooks up to on-enable run now; on-start comes with the first frame).
  explicit MissionScene(bool load = true) {
    clearStatics();
    w.addSystem(std::make_unique<ns::Tweens>());
    w.addSystem(std::make_unique<ns::KeyValueStore>());
    if (load) loadScene();
  }
  void loadScene() {
    EXPECT_TRUE(w.scenes().loadNow("Mission"));
    gc().myPlayer = player;
  }

  ns::GameObject& obj(const std::string& path) const {
    ns::GameObject* o = w.find(path);
    if (!o) throw std::runtime_error("no object " + path + " in the mission scene");
    return *o;
  }
  template <class T>
  T& comp(const std::string& path) const {
    T* c = obj(path).getComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }
  ns::UIText& text(const std::string& path) const { return comp<ns::UIText>(path); }
  const std::string& shown(const std::string& path) const { return text(path).text; }

  GameUiManager& hud() const { return comp<GameUiManager>("HUD"); }
  GameController& gc() const { return comp<GameController>("GameController"); }
  LevelDetails& level() const { return comp<LevelDetails>("Levels/Level1"); }
  ResultPage& page() const { return comp<ResultPage>("HUD/ResultPage"); }
  ns::GameObject& resultPage() const { return obj("HUD/ResultPage"); }
  ZombieBehaviour& zombie(const std::string& path) const { return comp<ZombieBehaviour>("Levels/Level1/" + path); }
  ns::KeyValueStore& store() { return profileStore(w); }

  /// Plays `seconds` of frames.
  void play(float seconds) { tw.seconds(seconds); }
  void frames(int n) { tw.frames(n); }

  LogCapture log;  // first, so load-time lines are caught
  nstest::TestWorld tw{nstest::fixtures() / "missions"};
  ns::World& w = tw.world;
  // The player lives outside the world: its own hooks belong to the player's tests.
  std::unique_ptr<ns::GameObject> playerObj = w.createDetached("Player");
  CharacterController* player = &playerObj->addComponent<CharacterController>();
};

}  // namespace missiontest
