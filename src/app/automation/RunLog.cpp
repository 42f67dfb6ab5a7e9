#include "RunLog.h"

#include <cmath>

#include "missions/GameController.h"
#include "missions/GameEnums.h"
#include "missions/LevelDetails.h"
#include "missions/LevelManager.h"
#include "missions/ResultPage.h"
#include "platform/core/World.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UIText.h"
#include "player/CharacterController.h"

namespace automation {
namespace {

/// Remembers the name of every scene the world switched to, in order.
class SceneWatch : public ns::System {
 public:
  void sceneLoaded(ns::World&, const std::string& name) override { loaded.push_back(name); }
  std::vector<std::string> loaded;
};

// The result page's titles; the outcome is read from them when the flags were already cleared.
constexpr const char* kWonTitle = "Mission Completed";
constexpr const char* kLostTitle = "Mission Failed";

const ns::GameObject* resultPage() {
  const ResultPage* page = ResultPage::instance.get();
  return page && page->gameObject().activeInHierarchy() ? &page->gameObject() : nullptr;
}

std::string pathBelow(const ns::GameObject& obj, const ns::GameObject& top) {
  std::string path = obj.name();
  for (const ns::GameObject* o = obj.parent(); o && o != &top; o = o->parent()) path = o->name() + "/" + path;
  return path;
}

int levelNumber(const LevelDetails& level, const ns::KeyValueStore* store) {
  if (const LevelManager* levels = LevelManager::_instance.get()) {
    for (std::size_t i = 0; i < levels->allLevels.size(); ++i)
      if (levels->allLevels[i].get() == &level.gameObject()) return static_cast<int>(i) + 1;
  }
  return store ? GameEnums::currentLevel(*store) + 1 : 0;
}

}  // namespace

double rounded(double v) { return std::round(v * 1000.0) / 1000.0; }

void RunLog::record(double time, std::string type, Json fields) {
  Json e = Json::object();
  e["time"] = rounded(time);
  e["event"] = std::move(type);
  for (auto& [key, value] : fields.items()) e[key] = value;
  events_.push_back(std::move(e));
}

void RunLog::observe(ns::World& world, double now) {
  if (!started_) {
    started_ = true;
    if (!world.system<SceneWatch>()) world.addSystem(std::make_unique<SceneWatch>());
    if (const auto* store = world.system<ns::KeyValueStore>()) coins_ = GameEnums::totalCoins(*store);
    if (!world.scenes().activeName().empty()) {
      ++sceneLoads_;
      record(now, "scene_loaded", {{"scene", world.scenes().activeName()}});
    }
  }
  observeScenes(world, now);
  observeMission(world, now);
  observeCoins(world, now);
  // URL opens, ads, shares and pop-ups join here once their services exist, each observed from
  // its service and recorded as "url_opened", "ad_shown", "share_sent" or "popup_opened".
}

void RunLog::observeScenes(ns::World& world, double now) {
  const auto* watch = world.system<SceneWatch>();
  if (!watch) return;
  for (; scenesSeen_ < watch->loaded.size(); ++scenesSeen_) {
    ++sceneLoads_;
    record(now, "scene_loaded", {{"scene", watch->loaded[scenesSeen_]}});
  }
}

void RunLog::observeMission(ns::World& world, double now) {
  LevelDetails* level = LevelDetails::_instance.get();
  if (level && level != level_.get()) {
    // A scene's first level wakes before the player picks the level to play and turns it off
    // again: a mission that was never played is replaced, not counted.
    const LevelDetails* before = level_.get();
    const bool dropped = before && !before->gameObject().activeInHierarchy() && !missions_.empty() &&
                         missions_.back().kills == 0 && missions_.back().outcome == "none";
    if (!dropped) missions_.emplace_back();
    level_ = level;
    const auto* store = world.system<ns::KeyValueStore>();
    MissionRecord& m = missions_.back() = MissionRecord{};
    m.level = levelNumber(*level, store);
    m.gun = store ? GameEnums::currentGun(*store) + 1 : 0;
  }
  if (missions_.empty()) return;
  MissionRecord& m = missions_.back();
  if (const LevelDetails* watched = level_.get()) {
    m.kills = watched->zombiesKilledCount;
    m.targets = watched->totalTargetWhenLevelStart;
  }
  if (level_) observeKillCam(now, m);
  if (level_) observeOutcome(world, now, m);
}

void RunLog::observeKillCam(double now, MissionRecord& m) {
  const CharacterController* player = CharacterController::Obj.get();
  if (m.killcam || !player || !player->Finalbulletnow) return;
  m.killcam = true;
  record(now, "killcam_started", {{"level", m.level}});
}

void RunLog::observeOutcome(ns::World&, double now, MissionRecord& m) {
  std::string outcome;
  if (GameController::isLevelComplete)
    outcome = "won";
  else if (GameController::isLevelFail)
    outcome = "lost";
  if (const ns::GameObject* page = resultPage()) {
    m.resultShown = true;
    m.resultTexts.clear();
    for (const ns::UIText* t : page->getComponentsInChildren<ns::UIText>())
      m.resultTexts.emplace_back(pathBelow(t->gameObject(), *page), t->text);
    for (const auto& [path, text] : m.resultTexts) {
      if (outcome.empty() && text == kWonTitle) outcome = "won";
      if (outcome.empty() && text == kLostTitle) outcome = "lost";
    }
  }
  if (m.outcome != "none" || outcome.empty()) return;
  m.outcome = outcome;
  record(now, outcome == "won" ? "mission_won" : "mission_lost", {{"level", m.level}});
}

void RunLog::observeCoins(ns::World& world, double now) {
  const auto* store = world.system<ns::KeyValueStore>();
  // Coins change only through the store's writes: with none since the last look there is nothing new.
  if (!store || (store == storeSeen_ && store->writeCount() == writesSeen_)) return;
  storeSeen_ = store;
  writesSeen_ = store->writeCount();
  const std::int64_t total = GameEnums::totalCoins(*store);
  if (total > coins_) record(now, "coins_added", {{"amount", total - coins_}, {"total", total}});
  coins_ = total;
}

namespace {

RunLog::Json missionJson(const MissionRecord& m) {
  RunLog::Json texts = RunLog::Json::object();
  for (const auto& [path, text] : m.resultTexts) texts[path] = text;
  return {{"level", m.level}, {"gun", m.gun},         {"outcome", m.outcome},
          {"kills", m.kills}, {"targets", m.targets}, {"resultTexts", texts}};
}

RunLog::Json profileJson(const ns::World& world) {
  RunLog::Json profile = RunLog::Json::object();
  if (const auto* store = world.system<ns::KeyValueStore>()) {
    for (const auto& e : store->entries()) {
      if (e.isInt)
        profile[e.key] = e.intValue;
      else
        profile[e.key] = e.stringValue;
    }
  }
  return profile;
}

}  // namespace

RunLog::Json RunLog::report(ns::World& world, double runTime, long frames, Json automation) const {
  RunLog last = *this;  // what the final frame changed is still to be seen
  last.observe(world, runTime);
  Json missions = Json::array();
  for (const MissionRecord& m : last.missions_) missions.push_back(missionJson(m));
  Json r = Json::object();
  r["scene"] = world.scenes().activeName();
  r["runTime"] = rounded(runTime);
  r["frames"] = frames;
  r["profile"] = profileJson(world);
  r["lastMission"] = missionJson(last.missions_.empty() ? MissionRecord{} : last.missions_.back());
  r["missions"] = std::move(missions);
  r["automation"] = std::move(automation);
  r["events"] = last.events_;
  return r;
}

}  // namespace automation
