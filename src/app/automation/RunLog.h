#pragma once
// What a run did, as the report tells it: scene loads, missions with their outcome, coins, and
// the JSON report itself. Outcomes (with a loss's reason), coins and scene loads come from the
// world's game events; the mission being played, and what its result page shows, are watched
// between frames.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/GameEvents.h"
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
  std::string reason;  ///< how a lost mission was lost ("Bitten to death"); empty otherwise
  /// The result page's texts by path below the page, in tree order.
  std::vector<std::pair<std::string, std::string>> resultTexts;
  bool resultShown = false;
  /// The profile store when the result page first showed (the reward paid, the next level opened).
  nlohmann::ordered_json profile = nlohmann::ordered_json::object();
};

class RunLog {
 public:
  using Json = nlohmann::ordered_json;

  /// Watches the world before a frame runs; `now` is the unscaled run time (s). The game events
  /// published since the last look are recorded at `now`, in the order they were published.
  void observe(ns::World& world, double now);
  /// Adds an event at `time` to the report.
  void record(double time, std::string type, Json fields = Json::object());

  /// Scene loads seen so far (the scene the run started in counts).
  int sceneLoads() const { return sceneLoads_; }
  const std::vector<MissionRecord>& missions() const { return missions_; }
  /// The mission being played or the last one played, or nullptr.
  const MissionRecord* currentMission() const { return missions_.empty() ? nullptr : &missions_.back(); }
  /// The mission being played once the game events have told its outcome ("won" or "lost", with the
  /// reason of a loss), while its level director is still there (its result page shows in the same
  /// scene visit); nullptr before the outcome and once the scene is left.
  const MissionRecord* endedMission() const;

  /// The report: scene, run time, frames, profile store, last mission, missions, events.
  /// `automation` holds what drove the run (mode, failure).
  Json report(ns::World& world, double runTime, long frames, Json automation) const;

 private:
  void observeMission(ns::World& world);
  void observeResultPage(const ns::World& world, MissionRecord& m);
  void take(const ns::GameEvent& e, double now);
  void takeOutcome(const char* type, int level, double now, const std::string& reason = {});

  std::vector<Json> events_;
  std::vector<MissionRecord> missions_;
  ns::Ref<LevelDetails> level_;  // the director of the mission being watched
  int sceneLoads_ = 0;
  bool started_ = false;
  // Events published since the last look; shared so that the copy the report takes sees them too.
  std::shared_ptr<std::vector<ns::GameEvent>> inbox_ = std::make_shared<std::vector<ns::GameEvent>>();
  std::shared_ptr<ns::GameEvents::Subscription> subscription_;
};

/// Rounds to milliseconds (times) or thousandths, so reports compare byte for byte.
double rounded(double v);

}  // namespace automation
