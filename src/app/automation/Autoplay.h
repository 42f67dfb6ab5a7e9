#pragma once
// The bot of --autoplay: plays missions through the same inputs as a person. It taps the
// briefing's start button, scopes in, turns the view onto the nearest zombie in clear view, fires
// with the fire control (short bursts with the automatic rifle), waits out a kill cam, and after
// each result starts the next open level: the level built for the automatic rifle with that rifle,
// every other one with the gun the run started with.
#include <memory>
#include <optional>

#include "Aim.h"
#include "Driver.h"

namespace automation {

class Autoplay : public Driver {
 public:
  /// Plays `missions` missions (at least one).
  explicit Autoplay(int missions);
  Status frame(Frame& f, const RunLog& log) override;
  void stop(ns::ScriptedInput& input) override;

 private:
  enum class Phase { Briefing, Starting, Playing, Result, Loading };
  Status briefing(Frame& f);
  Status playing(Frame& f, const RunLog& log);
  Status nextMission(Frame& f, const RunLog& log);
  Status hunt(Frame& f);
  /// Starts pressing the control bound to `op` and steps it once.
  Status press(Frame& f, const char* op, double seconds, int finger);
  void enter(Phase p, double now);
  void installLevelHook(ns::World& world);
  std::string missionName() const;

  int missions_;
  int played_ = 0;
  Phase phase_ = Phase::Briefing;
  double phaseSince_ = 0;
  bool begun_ = false;
  std::unique_ptr<Gesture> gesture_;  // a press in progress
  ViewTurner turner_;
  std::optional<AimTarget> target_;
  double targetSince_ = 0;
  ns::Ref<ZombieBehaviour> skipped_;  // a zombie the crosshair could not reach, passed over for a while
  double skipUntil_ = 0;
  double nextShot_ = 0;
  std::optional<ns::Vec2> startSeen_;  // where the start button was last frame
  double startStillSince_ = 0;
  int loadsBefore_ = 0;
  /// The next mission's designer values for the reload (1-based); level 0: no reload of ours.
  struct NextMission {
    int level = 0;
    int gun = 1;
  };
  std::shared_ptr<NextMission> next_ = std::make_shared<NextMission>();
  bool hookInstalled_ = false;
  int ownGun_ = 0;  ///< 1-based gun of the run's first mission; 0 until it is known
};

}  // namespace automation
