#pragma once
// The bot of --autoplay: plays missions through the same inputs as a person. It taps the
// briefing's start button, scopes in, turns the view onto the nearest zombie in clear view, fires
// with the fire control (short bursts with the automatic rifle), waits out a kill cam, learns the
// mission's outcome from the game events (and stops shooting), and once the result page shows starts
// the next open level. Started at the menu (the start-up scene), it goes through the
// front end as a player does: on the gun page it takes the automatic rifle for the level built for it
// (buying it when it can), otherwise buys the most expensive sniper rifle it can afford with as much
// again left over, and selects it; on the mission page it picks the highest open level, and from the
// result page it goes back to the menu. Started in the game scene, it reloads the scene at the next
// level, with the automatic rifle on the level built for it and the run's first gun elsewhere.
#include <memory>
#include <optional>

#include "Aim.h"
#include "Driver.h"

namespace automation {

class Autoplay : public Driver {
 public:
  /// Plays `missions` missions (at least one).
  explicit Autoplay(int missions);
  Status frame(Frame& f) override;
  void stop(ns::ScriptedInput& input) override;

 private:
  enum class Phase { Menu, GunPage, MissionPage, ToGame, Briefing, Starting, Playing, Ended, Result, Loading };
  Status briefing(Frame& f);
  Status playing(Frame& f);
  Status ended(Frame& f);
  Status nextMission(Frame& f);
  Status menu(Frame& f);
  Status gunPage(Frame& f);
  Status missionPage(Frame& f);
  Status toGame(Frame& f);
  Status backToMenu(Frame& f);
  Status hunt(Frame& f);
  /// Starts pressing the control bound to `op` and steps it once.
  Status press(Frame& f, const char* op, double seconds, int finger, std::optional<ns::OpArg> arg = std::nullopt);
  void enter(Phase p, double now);
  void installLevelHook(ns::World& world);
  std::string missionName() const;

  int missions_;
  int played_ = 0;
  bool menuLoop_ = false;  // the run began in the front end: missions are chosen in the menu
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
