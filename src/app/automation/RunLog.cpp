/*
 * Collects what happened in a run by looking at the world between frames, and turns it into the
 * JSON report. Each observe() first brings the mission record up to date from the level director,
 * then takes the game events queued since the last look, then reads the result page. The order
 * matters, because an outcome is written into the newest mission record, which must already exist.
 * report() takes one more look on a copy, so the log itself stays unchanged.
 */
#include "RunLog.h"

#include <cmath>

#include "missions/GameController.h"
#include "missions/GameEnums.h"
#include "missions/LevelDetails.h"
#include "missions/ResultPage.h"
#include "platform/core/World.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/UIText.h"

namespace automation {
namespace {

const ns::GameObject* resultPage() {
  const ResultPage* page = ResultPage::instance.get();
  return page && page->gameObject().activeInHierarchy() ? &page->gameObject() : nullptr;
}

// Walks up from the object and puts each parent's name in front, leaving out `top`: a Label under
// Panel under the page gives "Panel/Label".
std::string pathBelow(const ns::GameObject& obj, const ns::GameObject& top) {
  std::string path = obj.name();
  for (const ns::GameObject* o = obj.parent(); o && o != &top; o = o->parent()) path = o->name() + "/" + path;
  return path;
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

// 1.23456 becomes 1234.56, then 1235, then 1.235.
double rounded(double v) { return std::round(v * 1000.0) / 1000.0; }

// Time and event go in first because the JSON type keeps insertion order, so each entry starts
// with the same two keys whatever its fields are.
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
    // The handler only queues the event and holds its own share of the inbox, not a pointer to
    // this log, so it does not depend on where the log lives.
    subscription_ = std::make_shared<ns::GameEvents::Subscription>(
        world.events().subscribe([inbox = inbox_](const ns::GameEvent& e) { inbox->push_back(e); }));
    // The scene already active at the first look was loaded before the subscription existed, so it
    // is counted here by hand.
    if (!world.scenes().activeName().empty()) {
      ++sceneLoads_;
      record(now, "scene_loaded", {{"scene", world.scenes().activeName()}});
    }
  }
  observeMission(world);
  std::vector<ns::GameEvent> arrived;
  // Swapping empties the inbox in one go, so an event is taken once and the next look starts from
  // nothing.
  arrived.swap(*inbox_);
  for (const ns::GameEvent& e : arrived) take(e, now);
  if (!missions_.empty() && level_) observeResultPage(world, missions_.back());
}

const MissionRecord* RunLog::endedMission() const {
  if (missions_.empty() || !level_ || missions_.back().outcome == "none") return nullptr;
  return &missions_.back();
}

void RunLog::observeMission(ns::World& world) {
  LevelDetails* level = LevelDetails::_instance.get();
  if (level && level != level_.get()) {
    // A scene's first level wakes before the player picks the level to play and turns it off
    // again: a mission that was never played is replaced, not counted.
    const LevelDetails* before = level_.get();
    // A record is reused only if its director is still there but inactive, with no kill and no
    // outcome. Once the old director is gone, even a mission without kills keeps its record and a
    // new one is added.
    const bool dropped = before && !before->gameObject().activeInHierarchy() && !missions_.empty() &&
                         missions_.back().kills == 0 && missions_.back().outcome == "none";
    if (!dropped) missions_.emplace_back();
    level_ = level;
    const auto* store = world.system<ns::KeyValueStore>();
    // Assigning a fresh record clears what a dropped mission left behind; after emplace_back it
    // changes nothing.
    MissionRecord& m = missions_.back() = MissionRecord{};
    m.level = level->levelNumber();
    // The stored gun counts from 0 and the record from 1, which leaves 0 to mean that there was no
    // store to ask.
    m.gun = store ? GameEnums::currentGun(*store) + 1 : 0;
  }
  if (missions_.empty()) return;
  // Copied at each look, so the last counts seen remain in the record after the director is gone.
  if (const LevelDetails* watched = level_.get()) {
    missions_.back().kills = watched->zombiesKilledCount;
    missions_.back().targets = watched->totalTargetWhenLevelStart;
  }
}

void RunLog::observeResultPage(const ns::World& world, MissionRecord& m) {
  const ns::GameObject* page = resultPage();
  if (!page) return;
  // The profile as the result page left it: the reward paid and the next level opened.
  if (!m.resultShown) m.profile = profileJson(world);
  m.resultShown = true;
  // The texts are read anew at each look while the page is active, so the record ends with the
  // last ones shown and not with a growing list.
  m.resultTexts.clear();
  for (const ns::UIText* t : page->getComponentsInChildren<ns::UIText>())
    m.resultTexts.emplace_back(pathBelow(t->gameObject(), *page), t->text);
}

void RunLog::take(const ns::GameEvent& e, double now) {
  if (const auto* scene = std::get_if<ns::event::SceneLoaded>(&e)) {
    ++sceneLoads_;
    record(now, "scene_loaded", {{"scene", scene->scene}});
  } else if (const auto* won = std::get_if<ns::event::MissionWon>(&e)) {
    takeOutcome("won", won->level, now);
  } else if (const auto* lost = std::get_if<ns::event::MissionLost>(&e)) {
    takeOutcome("lost", lost->level, now, lost->reason);
  } else if (const auto* coins = std::get_if<ns::event::CoinsAdded>(&e)) {
    record(now, "coins_added", {{"amount", coins->amount}, {"total", coins->total}});
  } else if (const auto* url = std::get_if<ns::event::AddressOpened>(&e)) {
    record(now, "url_opened", {{"address", url->address}});
  } else if (const auto* ad = std::get_if<ns::event::AdShown>(&e)) {
    record(now, "ad_shown", {{"network", ad->network}, {"kind", ad->kind}});
  } else if (const auto* share = std::get_if<ns::event::ShareSent>(&e)) {
    record(now, "share_sent", {{"channel", share->channel}});
  } else if (const auto* popup = std::get_if<ns::event::PopupOpened>(&e)) {
    record(now, "popup_opened", {{"popup", popup->popup}});
  } else if (const auto* closed = std::get_if<ns::event::AdClosed>(&e)) {
    record(now, "ad_closed", {{"network", closed->network}, {"kind", closed->kind}, {"completed", closed->completed}});
  } else if (const auto* paid = std::get_if<ns::event::RewardPaid>(&e)) {
    record(now, "reward_paid", {{"reason", paid->reason}, {"amount", paid->amount}});
  } else if (const auto* read = std::get_if<ns::event::ConfigRead>(&e)) {
    record(now, "config_read", {{"source", read->source}});
  } else if (const auto* failed = std::get_if<ns::event::ConfigFailed>(&e)) {
    record(now, "config_failed", {{"reason", failed->reason}});
  } else if (const auto* page = std::get_if<ns::event::PageOpened>(&e)) {
    record(now, "page_opened", {{"page", page->page}});
  } else if (const auto* bought = std::get_if<ns::event::GunBought>(&e)) {
    record(now, "gun_bought", {{"gun", bought->gun}, {"price", bought->price}});
  } else if (const auto* gun = std::get_if<ns::event::GunSelected>(&e)) {
    record(now, "gun_selected", {{"gun", gun->gun}});
  } else if (const auto* chosen = std::get_if<ns::event::LevelSelected>(&e)) {
    record(now, "level_selected", {{"level", chosen->level}});
  } else if (const auto* killcam = std::get_if<ns::event::KillcamStarted>(&e)) {
    const int level = missions_.empty() ? 0 : missions_.back().level;
    record(now, "killcam_started", {{"level", level}, {"target", killcam->target}});
  }
  // Kills and the rest stay out of the report: its missions already count them.
}

// A mission's first outcome stands; one told again after its result page (a bite after the win)
// changes nothing.
void RunLog::takeOutcome(const char* outcome, int level, double now, const std::string& reason) {
  // An outcome is also dropped when no director is being watched, and then no event is recorded
  // either.
  if (missions_.empty() || !level_ || missions_.back().outcome != "none") return;
  MissionRecord& m = missions_.back();
  m.outcome = outcome;
  m.reason = reason;
  record(now, m.outcome == "won" ? "mission_won" : "mission_lost", {{"level", level}});
}

namespace {

RunLog::Json missionJson(const MissionRecord& m) {
  RunLog::Json texts = RunLog::Json::object();
  // Two texts with the same path share one key, and the later one in tree order wins.
  for (const auto& [path, text] : m.resultTexts) texts[path] = text;
  return {{"level", m.level}, {"gun", m.gun},         {"outcome", m.outcome}, {"reason", m.reason},
          {"kills", m.kills}, {"targets", m.targets}, {"resultTexts", texts}, {"profileAfter", m.profile}};
}

}  // namespace

RunLog::Json RunLog::report(ns::World& world, double runTime, long frames, Json automation) const {
  RunLog last = *this;  // what the final frame changed is still to be seen
  // The copy's observe() empties its inbox. Giving it an inbox of its own keeps the queued events
  // in the real log, whose next look still finds them.
  last.inbox_ = std::make_shared<std::vector<ns::GameEvent>>(*inbox_);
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
