/*
 * Takes the play screen from briefing to result. onStart hides the scope and controls, slides the
 * briefing panel in and schedules its text; StartTheGame slides the panel out, and once that slide
 * has had its time EnableControls shows the controls and lets the game begin. ShowResultPage ends
 * play by hiding the controls and clearing the view. Shooting and zooming are static flags rather
 * than state of one object, so they are reset both at creation and at the result. Scene references
 * may be unset, and each is tested before use.
 */
#include "missions/GameUiManager.h"

#include "frontend/DisableExtraEffectText.h"
#include "missions/GameController.h"
#include "missions/GameEnums.h"
#include "missions/LevelDetails.h"
#include "missions/Profile.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "player/Virtualjoystick.h"
#include "promo/AdScript.h"

namespace {
constexpr float kSlideTime = 1;             // s, the briefing panel sliding in or out
constexpr float kBriefingTextDelay = 0.1f;  // s; the chosen level's director registers first
// The two x values differ in sign: the panel comes in from -1000 and leaves towards 5000, so it
// crosses the screen instead of going back.
constexpr float kBriefingOutX = 5000;
constexpr float kBriefingInFromX = -1000;
// Positions in Othersoundclips, so the scene's list must hold the zoom-out clip first and the
// zoom-in clip second.
constexpr int kZoomOutClip = 0;
constexpr int kZoomInClip = 1;
constexpr float kBloodFadeTime = 0.4f;  // s, real time
}  // namespace

void GameUiManager::onCreate() {
  instance = this;
  // Static flags outlive the object that set them; without this reset a new scene could begin with
  // the zoom or fire state of the last one.
  CheckCrouch = false;
  Enablezoom = false;
  Enableshoot = false;
  if (AdScript::_instance) {
    AdScript::_instance->RunActions(AdScript::myPage::inGame, GameEnums::currentLevel(profileStore(world())));
  }
}

void GameUiManager::onStart() {
  if (Sniperscope) Sniperscope->setEnabled(false);
  if (Ambiencesource) Ambiencesource->play();
  if (Allcontrols) Allcontrols->setActive(false);
  if (assignTargetObj) {
    ns::tween::moveFrom(*assignTargetObj, {{"x", kBriefingInFromX}, {"time", kSlideTime}, {"easetype", "easeInBack"}});
  } else {
    logError("assignTargetObj (the briefing panel) is not set");
  }
  if (extraText) extraText->gameObject().setActive(false);
  // Delayed because the text comes from LevelDetails::_instance, which is set only when the chosen
  // level's director is created. Called too early, ShowTarget would log an error and leave the
  // text as it was.
  invoke("ShowTarget", kBriefingTextDelay);
}

void GameUiManager::ShowTarget() {
  if (!LevelDetails::_instance) {
    logError("no running level; the briefing text is not shown");
    return;
  }
  if (!targetHelpText) {
    logError("targetHelpText is not set; the briefing text is not shown");
    return;
  }
  targetHelpText->text = LevelDetails::_instance->levelTargetHelp;
}

void GameUiManager::StartTheGame() {
  if (assignTargetObj) {
    ns::tween::moveTo(*assignTargetObj, {{"x", kBriefingOutX}, {"time", kSlideTime}, {"easetype", "easeInBack"}});
  }
  // The delay equals the slide time, because EnableControls switches the panel off; any sooner
  // would cut the slide short.
  invoke("EnableControls", kSlideTime);
}

void GameUiManager::EnableControls() {
  // Lost or won during the briefing's slide-out: the result page stays alone, the zombies stay put.
  if (GameController::isLevelComplete || GameController::isLevelFail || resultShown()) return;
  if (assignTargetObj) assignTargetObj->setActive(false);
  if (Allcontrols) Allcontrols->setActive(true);
  if (GameController::instance) {
    // Set last, after the panel is gone and the controls are up, so the player can act by the time
    // the zombies are released.
    GameController::instance->isGameStarted = true;
  } else {
    logError("no game controller in the scene; the zombies are not released");
  }
  if (joystickHelpArrow && joystickHelpArrow->activeSelf()) joystickHelpArrow->setActive(false);
}

void GameUiManager::Shootnow() {
  // Stays true until Stopshootnow or clearPlayView drops it, so one call means firing is held, not
  // a single shot.
  Enableshoot = true;
  Virtualjoystick::StoreFingerId1(world());
}

void GameUiManager::Stopshootnow() {
  Enableshoot = false;
  // Goes back to -1 together with the flag, so no finger id is left over once firing ends.
  Virtualjoystick::Fingerid1 = -1;
}

void GameUiManager::CheckZoomstatus() {
  // A toggle, not a setter: the flag flips first and the rest follows its new value. The crosshair
  // is hidden while zoomed and returns on zooming out. The scope image is not touched here.
  Enablezoom = !Enablezoom;
  if (Enablezoom) {
    if (Crosshair) Crosshair->setEnabled(false);
    Playothersoundsource(kZoomInClip);
  } else {
    Playothersoundsource(kZoomOutClip);
    if (Crosshair) Crosshair->setEnabled(true);
  }
}

void GameUiManager::Playothersoundsource(int indexvalue) {
  // Checked before the cast below, where a negative index would turn into a huge unsigned one.
  // With two clips, 0 and 1 play, while -1 and 2 are logged and the source keeps its clip.
  if (indexvalue < 0 || indexvalue >= static_cast<int>(Othersoundclips.size())) {
    logError("Othersoundclips has no clip {} (it holds {})", indexvalue, Othersoundclips.size());
    return;
  }
  if (!Othersoundsource) {
    logError("Othersoundsource is not set; clip {} is not played", indexvalue);
    return;
  }
  Othersoundsource->clip = Othersoundclips[static_cast<std::size_t>(indexvalue)];
  Othersoundsource->play();
}

void GameUiManager::CheckTouchStart() { IsTouch = true; }
void GameUiManager::CheckTouchEnd() { IsTouch = false; }

// Asks for activity in the whole hierarchy, so a page that is switched on under an inactive parent
// does not count as shown.
bool GameUiManager::resultShown() const { return ResultPage && ResultPage->activeInHierarchy(); }

void GameUiManager::ShowResultPage() {
  if (ResultPage) {
    ResultPage->setActive(true);
  } else {
    logError("ResultPage is not set; the result is not shown");
  }
  // Runs even when the page is missing, so play still ends: the controls go and the flags drop.
  if (Allcontrols) Allcontrols->setActive(false);
  clearPlayView();
}

// Nothing of the play view stays over the result page: the scope drops, the blood fades, and the
// message line and kill texts go.
void GameUiManager::clearPlayView() {
  Enablezoom = false;
  Enableshoot = false;
  if (Sniperscope) Sniperscope->setEnabled(false);
  // Fades to fully transparent in real time, so the fade does not depend on the speed of game
  // time.
  if (Hiteffect) Hiteffect->crossFadeAlpha(0, kBloodFadeTime, true);
  if (extraText) extraText->gameObject().setActive(false);
  // These texts are not held in fields of this class, so the world is searched for them at the
  // moment the page opens.
  for (DisableExtraEffectText* text : world().findObjectsOfType<DisableExtraEffectText>())
    text->gameObject().setActive(false);
}

// ShowTarget, EnableControls and ShowResultPage are also called by name through invoke, the last
// one from LevelDetails, so renaming an operation means changing those strings too.
NS_REGISTER_COMPONENT(GameUiManager) {
  t.field("Crosshair", &GameUiManager::Crosshair);
  t.field("Sniperscope", &GameUiManager::Sniperscope);
  t.field("Allcontrols", &GameUiManager::Allcontrols);
  t.field("LevelReward", &GameUiManager::LevelReward);
  t.field("Healthvalue", &GameUiManager::Healthvalue);
  t.field("Hiteffect", &GameUiManager::Hiteffect);
  t.field("Bloodlevel1", &GameUiManager::Bloodlevel1);
  t.field("Bloodlevel2", &GameUiManager::Bloodlevel2);
  t.field("Bloodlevel3", &GameUiManager::Bloodlevel3);
  t.field("Ambiencesource", &GameUiManager::Ambiencesource);
  t.field("Othersoundsource", &GameUiManager::Othersoundsource);
  t.field("Othersoundclips", &GameUiManager::Othersoundclips);
  t.field("ResultPage", &GameUiManager::ResultPage);
  t.field("pausePage", &GameUiManager::pausePage);
  t.field("remainingTargetText", &GameUiManager::remainingTargetText);
  t.field("targetHelpText", &GameUiManager::targetHelpText);
  t.field("assignTargetObj", &GameUiManager::assignTargetObj);
  t.field("joystickHelpArrow", &GameUiManager::joystickHelpArrow);
  t.field("effectsText", &GameUiManager::effectsText);
  t.field("extraText", &GameUiManager::extraText);
  t.field("IsTouch", &GameUiManager::IsTouch);
  t.field("touchControls", &GameUiManager::touchControls);
  t.op("StartTheGame", &GameUiManager::StartTheGame);
  t.op("Shootnow", &GameUiManager::Shootnow);
  t.op("Stopshootnow", &GameUiManager::Stopshootnow);
  t.op("CheckZoomstatus", &GameUiManager::CheckZoomstatus);
  t.op("CheckTouchStart", &GameUiManager::CheckTouchStart);
  t.op("CheckTouchEnd", &GameUiManager::CheckTouchEnd);
  t.op("ShowResultPage", &GameUiManager::ShowResultPage);
  t.op("Playothersoundsource", &GameUiManager::Playothersoundsource);
  t.op("ShowTarget", &GameUiManager::ShowTarget);
  t.op("EnableControls", &GameUiManager::EnableControls);
}
