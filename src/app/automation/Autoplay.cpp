#include "Autoplay.h"

#include <fmt/format.h>

#include <algorithm>

#include "RunLog.h"
#include "frontend/GunSelection.h"
#include "frontend/MissionSelection.h"
#include "frontend/PageHandler.h"
#include "missions/GameController.h"
#include "missions/GameEnums.h"
#include "missions/GameUiManager.h"
#include "missions/ResultPage.h"
#include "platform/core/World.h"
#include "platform/input/ScriptedInput.h"
#include "platform/store/KeyValueStore.h"
#include "player/CharacterController.h"
#include "player/Shooter_Assault.h"

namespace automation {
namespace {

constexpr const char* kStartOp = "GameUiManager.StartTheGame";
constexpr const char* kZoomOp = "GameUiManager.CheckZoomstatus";
constexpr const char* kFireOp = "GameUiManager.Shootnow";
// A run started in the game scene plays on by reloading it at the next level.
constexpr const char* kGameScene = "GameScene";
constexpr const char* kMenuScene = "MenuScene";
constexpr const char* kGunsOp = "PageHandler.Upgrade_Open";
constexpr const char* kNextGunOp = "GunSelection.NextClicked";
constexpr const char* kPrevGunOp = "GunSelection.PreviousClicked";
constexpr const char* kBuyOp = "GunSelection.BuyClick";
constexpr const char* kSelectOp = "GunSelection.SelectClick";
constexpr const char* kLevelOp = "MissionSelection.LevelSelected";
constexpr const char* kMenuOp = "CommonClickEvents.OpenMenuPage";

constexpr int kPressFinger = 1;
constexpr int kFireFinger = 2;
constexpr int kLookFinger = 3;

constexpr double kBriefingLimit = 30;  // s for the start button to show and hold still
constexpr double kStillFor = 0.3;      // s the start button must rest before it is tapped (it slides in)
constexpr double kStartLimit = 10;     // s from the tap to play beginning
constexpr double kMissionLimit = 600;  // s of play before the bot gives up on a mission
constexpr double kResultLimit = 30;    // s from the outcome for the result page to show
constexpr double kResultPause = 2;     // s the result page is looked at
constexpr double kLoadLimit = 30;      // s for the next scene to load
constexpr double kPageLimit = 30;      // s for a menu page to show and take its presses
constexpr double kPageLook = 0.3;      // s a menu page is looked at before each press
constexpr double kTargetLimit = 8;     // s to bring the crosshair onto one zombie before passing it over
constexpr double kSkipFor = 4;         // s a zombie that could not be aimed at is passed over
constexpr double kFireHold = 0.1;      // s the fire control is held for one shot
constexpr double kShotPause = 0.5;     // s between shots, while the rifle cycles
constexpr double kBurstHold = 0.25;    // s the automatic rifle's trigger is held: a short burst
constexpr double kBurstPause = 0.3;    // s between bursts
// The level built for the automatic rifle (many fast zombies at short range) is played with it;
// every other level with the gun the run started with.
constexpr int kAssaultRifleLevel = 9;
constexpr int kAssaultRifleGun = 5;

bool automaticInHand() {
  const Shooter_Assault* rifle = Shooter_Assault::myScript.get();
  return rifle && rifle->isActiveAndEnabled();
}

bool shown(const ns::Component* page) { return page && page->gameObject().activeInHierarchy(); }

// The gun the bot wants on the gun page for `level`: the automatic rifle for the level built for it
// when it owns or can buy it; otherwise the most expensive sniper rifle it can buy while keeping as
// much again in hand (so it saves up for the automatic rifle), else the best sniper rifle it owns.
int wantedGun(const GunSelection& guns, int balance, int level) {
  const auto owned = [&](int i) {
    return static_cast<std::size_t>(i) < guns.gunBoughtString.size() &&
           guns.gunBoughtString[static_cast<std::size_t>(i)] == '1';
  };
  const auto cost = [&](int i) {
    return static_cast<std::size_t>(i) < guns.gunCost.size() ? guns.gunCost[static_cast<std::size_t>(i)] : 0;
  };
  const int count = static_cast<int>(guns.gunsArray.size());
  const int automatic = kAssaultRifleGun - 1;
  if (level == kAssaultRifleLevel && automatic < count && (owned(automatic) || cost(automatic) <= balance))
    return automatic;
  int bestOwned = 0;
  int toBuy = -1;
  for (int i = 0; i < std::min(count, automatic); ++i) {
    if (owned(i)) {
      bestOwned = i;
    } else if (2 * cost(i) <= balance && (toBuy < 0 || cost(i) >= cost(toBuy))) {
      toBuy = i;
    }
  }
  return toBuy >= 0 ? toBuy : bestOwned;
}

bool onScreen(ns::Vec2 p, ns::Vec2 size) { return p.x >= 0 && p.y >= 0 && p.x <= size.x && p.y <= size.y; }

}  // namespace

Autoplay::Autoplay(int missions) : missions_(std::max(1, missions)), turner_(kLookFinger) {}

std::string Autoplay::missionName() const { return fmt::format("autoplay mission {}", played_ + 1); }

void Autoplay::enter(Phase p, double now) {
  phase_ = p;
  phaseSince_ = now;
}

void Autoplay::installLevelHook(ns::World& world) {
  // Chained after any hook the executable keeps; the bot's values apply to its own reloads only.
  auto previous = world.scenes().prepareHook();
  std::shared_ptr<const NextMission> next = next_;
  world.scenes().setPrepareHook(
      [previous, next](const std::string& scene, std::vector<std::unique_ptr<ns::GameObject>>& roots) {
        if (previous) previous(scene, roots);
        if (next->level <= 0 || scene != kGameScene) return;
        for (auto& root : roots) {
          for (CharacterController* c : root->getComponentsInChildren<CharacterController>(true)) {
            c->myLevel = next->level;
            c->myGun = next->gun;
          }
        }
      });
}

Driver::Status Autoplay::frame(Frame& f) {
  if (!begun_) {
    begun_ = true;
    phaseSince_ = f.now;
    menuLoop_ = f.world.scenes().activeName() != kGameScene;
    if (menuLoop_) phase_ = Phase::Menu;
    installLevelHook(f.world);
  }
  if (gesture_) {
    const Progress p = gesture_->step(f);
    if (p == Progress::Running) return Status::Running;
    if (p == Progress::Failed) return fail(missionName() + ": " + gesture_->failure());
    gesture_.reset();
    return Status::Running;
  }
  switch (phase_) {
    case Phase::Menu:
      return menu(f);
    case Phase::GunPage:
      return gunPage(f);
    case Phase::MissionPage:
      return missionPage(f);
    case Phase::ToGame:
      return toGame(f);
    case Phase::Briefing:
      return briefing(f);
    case Phase::Starting:
      if (GameController::instance && GameController::instance->isGameStarted) {
        enter(Phase::Playing, f.now);
      } else if (f.now - phaseSince_ > kStartLimit) {
        return fail(fmt::format("{}: the start button was tapped but play did not begin within {} s", missionName(),
                                kStartLimit));
      }
      return Status::Running;
    case Phase::Playing:
      return playing(f);
    case Phase::Ended:
      return ended(f);
    case Phase::Result:
      return menuLoop_ ? backToMenu(f) : nextMission(f);
    case Phase::Loading:
      return nextMission(f);
  }
  return Status::Running;
}

Driver::Status Autoplay::briefing(Frame& f) {
  if (f.now - phaseSince_ > kBriefingLimit)
    return fail(fmt::format("{}: no start button (bound to {}) could be tapped within {} s", missionName(), kStartOp,
                            kBriefingLimit));
  const ns::Component* start = findControl(f.world, kStartOp, std::nullopt);
  const auto centre = start ? controlCentre(*start) : std::nullopt;
  if (!centre || !onScreen(*centre, screenSize(f.world))) {
    startSeen_.reset();
    return Status::Running;
  }
  if (!startSeen_ || glm::length(*centre - *startSeen_) > 0.5f) {
    startSeen_ = centre;
    startStillSince_ = f.now;
    return Status::Running;
  }
  if (f.now - startStillSince_ < kStillFor) return Status::Running;
  enter(Phase::Starting, f.now);
  return press(f, kStartOp, 0, kPressFinger);
}

Driver::Status Autoplay::playing(Frame& f) {
  if (f.log.endedMission()) {
    // Won or lost: play is over, whatever is still on the screen.
    turner_.lift(f.input);
    target_.reset();
    enter(Phase::Ended, f.now);
    return ended(f);
  }
  if (f.now - phaseSince_ > kMissionLimit)
    return fail(fmt::format("{}: no result after {} s of play", missionName(), kMissionLimit));
  if (CharacterController::Obj && CharacterController::Obj->Finalbulletnow) {
    // The kill cam replays the last shot: the controls are gone until its result page.
    turner_.lift(f.input);
    target_.reset();
    return Status::Running;
  }
  if (!GameUiManager::Enablezoom && findControl(f.world, kZoomOp, std::nullopt)) {
    turner_.lift(f.input);
    return press(f, kZoomOp, 0, kPressFinger);
  }
  return hunt(f);
}

// After the outcome: the result page, where the next mission's buttons are, is looked at once it shows.
Driver::Status Autoplay::ended(Frame& f) {
  const ResultPage* page = ResultPage::instance.get();
  if (!page || !page->gameObject().activeInHierarchy()) {
    if (f.now - phaseSince_ <= kResultLimit) return Status::Running;
    const MissionRecord* m = f.log.endedMission();
    const std::string outcome = !m ? "ended" : m->reason.empty() ? m->outcome : m->outcome + " (" + m->reason + ")";
    return fail(fmt::format("{}: the mission was {}, but no result page showed within {} s", missionName(), outcome,
                            kResultLimit));
  }
  if (++played_ >= missions_ && !menuLoop_) return Status::Finished;
  enter(Phase::Result, f.now);
  return Status::Running;
}

Driver::Status Autoplay::press(Frame& f, const char* op, double seconds, int finger, std::optional<ns::OpArg> arg) {
  gesture_ = std::make_unique<PressControl>(op, std::move(arg), seconds, finger);
  if (gesture_->step(f) == Progress::Failed) return fail(missionName() + ": " + gesture_->failure());
  return Status::Running;
}

Driver::Status Autoplay::hunt(Frame& f) {
  if (target_ && (!target_->alive() || f.now - targetSince_ > kTargetLimit)) {
    if (target_->alive()) {
      skipped_ = target_->zombie;
      skipUntil_ = f.now + kSkipFor;
    }
    target_.reset();
  }
  if (!target_) {
    const ZombieBehaviour* skip = f.now < skipUntil_ ? skipped_.get() : nullptr;
    // The body is the widest mark; a zombie that is only a head is shot in the head.
    for (bool clearView : {true, false})
      for (AimPart part : {AimPart::Body, AimPart::Head})
        if (!target_) target_ = nearestTarget(f.world, part, clearView, skip);
    if (!target_) {
      turner_.lift(f.input);  // between waves: nothing to look at
      return Status::Running;
    }
    targetSince_ = f.now;
  }
  // The crosshair's ray is cast only once the rifle is ready to fire again.
  if (f.now >= nextShot_ && crosshairOn(f.world, *target_)) {
    turner_.lift(f.input);
    const bool automatic = automaticInHand();
    nextShot_ = f.now + (automatic ? kBurstPause + kBurstHold : kShotPause);
    targetSince_ = f.now;  // a shot is progress: the target gets its full time again
    return press(f, kFireOp, automatic ? kBurstHold : kFireHold, kFireFinger);
  }
  if (!turner_.turnToward(f, target_->point())) return fail(missionName() + ": the scene has no look camera");
  return Status::Running;
}

Driver::Status Autoplay::nextMission(Frame& f) {
  const RunLog& log = f.log;
  if (phase_ == Phase::Loading) {
    if (log.sceneLoads() > loadsBefore_) {
      next_->level = 0;
      startSeen_.reset();
      enter(Phase::Briefing, f.now);
    } else if (f.now - phaseSince_ > kLoadLimit) {
      return fail(fmt::format("{}: the scene '{}' did not load within {} s", missionName(), kGameScene, kLoadLimit));
    }
    return Status::Running;
  }
  if (f.now - phaseSince_ < kResultPause) return Status::Running;
  // The result page has raised the stored level after a win; after a loss the same level is next.
  const auto* store = f.world.system<ns::KeyValueStore>();
  if (ownGun_ == 0) ownGun_ = (store ? GameEnums::currentGun(*store) : 0) + 1;
  next_->level = (store ? GameEnums::currentLevel(*store) : 0) + 1;
  next_->gun = next_->level == kAssaultRifleLevel ? kAssaultRifleGun : ownGun_;
  loadsBefore_ = log.sceneLoads();
  if (!f.world.scenes().load(kGameScene))
    return fail(fmt::format("{}: the scene '{}' cannot be loaded", missionName(), kGameScene));
  enter(Phase::Loading, f.now);
  return Status::Running;
}

// The main menu, after the start-up or a mission: on to the gun page (or done after the last mission).
Driver::Status Autoplay::menu(Frame& f) {
  const bool menuUp = f.world.scenes().activeName() == kMenuScene && PageHandler::instance &&
                      PageHandler::instance->menuPage && PageHandler::instance->menuPage->activeInHierarchy();
  if (!menuUp || f.now - phaseSince_ < kPageLook) {
    if (f.now - phaseSince_ > kPageLimit)
      return fail(fmt::format("{}: the main menu did not show within {} s", missionName(), kPageLimit));
    return Status::Running;
  }
  if (played_ >= missions_) return Status::Finished;
  enter(Phase::GunPage, f.now);
  return press(f, kGunsOp, 0, kPressFinger);
}

// One press per look: step towards the wanted gun, buy it when it is not owned, then select.
Driver::Status Autoplay::gunPage(Frame& f) {
  const GunSelection* guns = GunSelection::_instance.get();
  if (!shown(guns) || f.now - phaseSince_ < kPageLook) {
    if (f.now - phaseSince_ > kPageLimit)
      return fail(fmt::format("{}: the gun page did not show within {} s", missionName(), kPageLimit));
    return Status::Running;
  }
  phaseSince_ = f.now;
  const auto* store = f.world.system<ns::KeyValueStore>();
  // The mission page opens the highest open level next.
  const int level = store ? store->getInt(GameSavedData::isLevelUnlocked, 1) : 1;
  const int wanted = wantedGun(*guns, store ? GameSavedData::totalCoins(*store) : 0, level);
  if (guns->gunIndex < wanted) return press(f, kNextGunOp, 0, kPressFinger);
  if (guns->gunIndex > wanted) return press(f, kPrevGunOp, 0, kPressFinger);
  if (guns->buyBtn && guns->buyBtn->activeInHierarchy()) return press(f, kBuyOp, 0, kPressFinger);
  enter(Phase::MissionPage, f.now);
  return press(f, kSelectOp, 0, kPressFinger);
}

Driver::Status Autoplay::missionPage(Frame& f) {
  const MissionSelection* missions = MissionSelection::_instance.get();
  if (!shown(missions) || f.now - phaseSince_ < kPageLook) {
    if (f.now - phaseSince_ > kPageLimit)
      return fail(fmt::format("{}: the mission page did not show within {} s", missionName(), kPageLimit));
    return Status::Running;
  }
  const auto* store = f.world.system<ns::KeyValueStore>();
  const int open = store ? store->getInt(GameSavedData::isLevelUnlocked, 1) : 1;
  const int level = std::clamp(open, 1, std::max(1, static_cast<int>(missions->levelImages.size())));
  enter(Phase::ToGame, f.now);
  return press(f, kLevelOp, 0, kPressFinger, level);
}

// Through the loading screen into the mission.
Driver::Status Autoplay::toGame(Frame& f) {
  if (f.world.scenes().activeName() == kGameScene) {
    startSeen_.reset();
    enter(Phase::Briefing, f.now);
  } else if (f.now - phaseSince_ > kLoadLimit) {
    return fail(
        fmt::format("{}: the game scene was not open within {} s of choosing the level", missionName(), kLoadLimit));
  }
  return Status::Running;
}

Driver::Status Autoplay::backToMenu(Frame& f) {
  if (f.now - phaseSince_ < kResultPause) return Status::Running;
  enter(Phase::Menu, f.now);
  return press(f, kMenuOp, 0, kPressFinger);
}

void Autoplay::stop(ns::ScriptedInput& input) {
  if (gesture_) gesture_->abandon(input);
  turner_.lift(input);
}

}  // namespace automation
