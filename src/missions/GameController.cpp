/*
 * Keeps the mission's outcome and puts its short messages on screen. Creation clears the static
 * outcome flags, which outlive the component; start fetches the HUD's labels and schedules the
 * placing of the player. During play, kill texts are copied from one HUD label while other
 * messages reuse a second one, and both check whether the result page is up. endMission is static
 * and works without an instance, taking its figures from the running level or, failing that, the
 * profile.
 */
#include "missions/GameController.h"

#include <array>
#include <utility>

#include "missions/GameEnums.h"
#include "missions/GameUiManager.h"
#include "missions/LevelDetails.h"
#include "missions/Profile.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/ui/UIText.h"
#include "player/CharacterController.h"

namespace {
constexpr float kPlayerPlacementDelay = 0.2f;  // s; the chosen level's director registers first
// Relative to gameui's object, the parent of each kill text.
const ns::Vec3 kKillTextPosition{0, 88, 0};

using ClipField = ns::Asset<ns::AudioClip> GameController::*;
// Each kill text a zombie shows, with the praise clip spoken for it.
const std::array<std::pair<const char*, ClipField>, 8> kPraise = {{
    {"Excellent Shot.", &GameController::excellent},
    {"Fantastic.", &GameController::fantastic},
    {"Awsome.", &GameController::awsome},
    {"Good shot.", &GameController::goodShot},
    {"crazy.", &GameController::crazy},
    {"Amazing.", &GameController::amazing},
    {"Marvelous.", &GameController::marvelous},
    {"Tricky shot.", &GameController::trickyshot},
}};
}  // namespace

void GameController::onCreate() {
  instance = this;
  // The spoken praise is the voice group: its volume setting is apart from the effects'.
  if (ns::AudioSource* praise = playerAppritiationSrc.get()) praise->group = ns::SoundGroup::Voice;
  // A mission starts with no outcome, whatever an earlier visit left behind.
  isLevelComplete = false;
  isLevelFail = false;
  lossReason.clear();
}

void GameController::endMission(ns::World& world, bool won, std::string_view reason) {
  // Must be read before a flag is raised, or no outcome would count as the first. After a win and
  // then a loss both flags are true, but lossReason stays empty and only the win is published.
  const bool first = !isLevelComplete && !isLevelFail;
  (won ? isLevelComplete : isLevelFail) = true;
  if (!first) return;
  // Set before the event goes out, so a listener that reads lossReason finds the reason for this
  // loss.
  if (!won) lossReason = reason;
  const LevelDetails* level = LevelDetails::_instance.get();
  // The profile counts levels and guns from 0, the event from 1: a stored level 4 is published as
  // 5. Without a running level the kills are reported as 0.
  const int number = level ? level->levelNumber() : GameEnums::currentLevel(profileStore(world)) + 1;
  const int gun = GameEnums::currentGun(profileStore(world)) + 1;
  const int kills = level ? level->zombiesKilledCount : 0;
  if (won)
    world.events().publish(ns::event::MissionWon{number, gun, kills});
  else
    world.events().publish(ns::event::MissionLost{number, gun, kills, std::string(reason)});
}

void GameController::onStart() {
  invoke("SetPlayerPos", kPlayerPlacementDelay);
  world().renderSettings().fog = true;
  if (GameUiManager* hud = GameUiManager::instance.get()) {
    // The labels are fetched once, here; a kill text or message asked for earlier finds them null
    // and is only logged.
    effectText = hud->effectsText;
    extraText = hud->extraText;
    if (!effectText) logError("the HUD's effectsText is not set; kill texts are not shown");
    if (!extraText) logError("the HUD's extraText is not set; messages are not shown");
  } else {
    logError("no HUD in the scene; kill texts and messages are not shown");
  }
}

// Needs the player, a running level and its startPos; if one is missing, the player stays where
// the scene put him.
void GameController::SetPlayerPos() {
  if (!myPlayer) {
    logError("myPlayer is not set; the player is not placed");
    return;
  }
  LevelDetails* level = LevelDetails::_instance.get();
  if (!level || !level->startPos) {
    logError("no running level with a startPos; the player is not placed");
    return;
  }
  const ns::Transform& start = level->startPos->transform();
  myPlayer->transform().setLocalPosition(start.localPosition());
  myPlayer->transform().setRotation(start.rotation());
}

void GameController::ShowKillTextEffect(std::string txt) {
  if (resultShown()) {
    // The mission is over: the result page has the screen; the praise is still spoken.
  } else if (!effectText) {
    logError("no kill-text template (the HUD's effectsText); '{}' is not shown", txt);
  } else if (!gameui) {
    logError("gameui is not set; kill text '{}' is not shown", txt);
  } else {
    // A fresh copy for each kill leaves the HUD's own label untouched as the template, and lets a
    // new text appear without rewriting an earlier one.
    ns::GameObject& copy = world().instantiate(effectText->gameObject(), transform().position(), ns::Quat{1, 0, 0, 0});
    copy.setParent(&gameui->gameObject(), false);
    // Set after the parent, since a local position is measured from it; the position given at
    // creation is only a temporary one.
    copy.transform().setLocalPosition(kKillTextPosition);
    if (auto* text = copy.getComponent<ns::UIText>()) text->text = txt;
  }
  // The match is on the exact text, so a kill text must be spelled as in kPraise, full stop
  // included. One without an entry is shown but not spoken.
  for (const auto& [name, clip] : kPraise) {
    if (txt == name) {
      PlayPlayerAppritiationSound(this->*clip);
      return;
    }
  }
}

void GameController::PlayPlayerAppritiationSound(const ns::Asset<ns::AudioClip>& clip) {
  if (!playerAppritiationSrc) {
    logError("playerAppritiationSrc is not set; no praise is spoken");
    return;
  }
  // One source speaks all the praise, so the clip has to be put in before play.
  playerAppritiationSrc->clip = clip;
  playerAppritiationSrc->play();
}

// The hides overlap: a message shown at 0 s for 3 s and another at 2 s for 3 s both go at 3 s, so
// the second is seen for 1 s.
void GameController::ShowExtraText(const std::string& text, float disableDelay) {
  if (!extraText) {
    logError("no message line (the HUD's extraText); '{}' is not shown", text);
    return;
  }
  if (resultShown()) return;  // messages do not show over the result page
  extraText->gameObject().setActive(true);
  extraText->text = text;
  // Never cancelled: an earlier message's hide also takes a later message away.
  invoke("DisableExtraText", disableDelay);
}

// Without a HUD there is no result page, so the answer is false.
bool GameController::resultShown() const {
  const GameUiManager* hud = GameUiManager::instance.get();
  return hud && hud->resultShown();
}

void GameController::DisableExtraText() {
  if (extraText) extraText->gameObject().setActive(false);
}

// The numbers must stay equal to those of the GameState enum.
NS_REGISTER_ENUM(GameState, {{"ingame", 0}, {"levelcomplete", 1}, {"levelfail", 2}, {"pause", 3}});

NS_REGISTER_COMPONENT(GameController) {
  t.field("excellent", &GameController::excellent);
  t.field("fantastic", &GameController::fantastic);
  t.field("awsome", &GameController::awsome);
  t.field("goodShot", &GameController::goodShot);
  t.field("crazy", &GameController::crazy);
  t.field("amazing", &GameController::amazing);
  t.field("marvelous", &GameController::marvelous);
  t.field("trickyshot", &GameController::trickyshot);
  t.field("playerAppritiationSrc", &GameController::playerAppritiationSrc);
  t.field("myPlayer", &GameController::myPlayer);
  t.field("isGameStarted", &GameController::isGameStarted);
  t.field("gameui", &GameController::gameui);
  t.field("gamestateenum", &GameController::gamestateenum);
  t.op("ShowKillTextEffect", &GameController::ShowKillTextEffect);
  // onStart and ShowExtraText pass this name and the next to invoke as strings, so a rename has to
  // be made in both places.
  t.op("SetPlayerPos", &GameController::SetPlayerPos);
  t.op("DisableExtraText", &GameController::DisableExtraText);
}
