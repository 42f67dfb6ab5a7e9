#pragma once
// What a run did, as the report tells it: scene loads, missions with their outcome, coins, and
// the JSON report itself. Everything is read from the world between frames.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Ref.h"

namespace ns {
class World;
}
class LevelDetails;

namespace automation {

/// One mission of the run, from its level director appearing to its result page.
struct MissionRecord {
  int level = 0;                 ///< 1-based; 0 when no mission ran
  int gun = 0;                   ///< 1-based
  std::string outcome = "none";  ///< "won", "lost" or "none"
  int kills = 0;
  int targets = 0;
  /// The result page's texts by path below the page, in tree order.
  std::vector<std::pair<std::string, std::string>> resultTexts;
  bool resultShown = false;
  bool killcam = false;  ///< the kill cam ran in this mission
};

class RunLog {
 public:
  using Json = nlohmann::ordered_json;

  /// Watches the world before a frame runs; `now` is the unscaled run time (s).
  void observe(ns::World& world, double now);
  /// Adds an event at `time`. Scene loads, mission outcomes and coins are observed here; later
  /// services add "url_opened", "ad_shown", "share_sent" and "popup_opened" through this call.
  void record(double time, std::string type, Json fields = Json::object());

  /// Scene loads seen so far (the scene the run started in counts).
  int sceneLoads() const { return sceneLoads_; }
  const std::vector<MissionRecord>& missions() const { return missions_; }
  /// The mission being played or the last one played, or nullptr.
  const MissionRecord* currentMission() const { return missions_.empty() ? nullptr : &missions_.back(); }

  /// The report: scene, run time, frames, profile store, last mission, missions, events.
  /// `automation` holds what drove the run (mode, failure).
  Json report(ns::World& world, double runTime, long frames, Json automation) const;

 private:
  void observeScenes(ns::World& world, double now);
  void observeMission(ns::World& world, double now);
  void observeOutcome(ns::World& world, double now, MissionRecord& m);
  void observeKillCam(double now, MissionRecord& m);
  void observeCoins(ns::World& world, double now);

  std::vector<Json> events_;
  std::vector<MissionRecord> missions_;
  ns::Ref<LevelDetails> level_;  // the director of the mission being watched
  std::size_t scenesSeen_ = 0;   // entries of the scene watch already turned into events
  int sceneLoads_ = 0;
  bool started_ = false;
  std::int64_t coins_ = 0;
  const void* storeSeen_ = nullptr;  // the store and its write count when coins were last read
  std::uint64_t writesSeen_ = 0;
};

/// Rounds to milliseconds (times) or thousandths, so reports compare byte for byte.
double rounded(double v);

}  // namespace automation
