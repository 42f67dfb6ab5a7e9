#pragma once
// The mission controller of the game scene: outcome flags, fog, start position, kill texts.
#include <string>
#include <string_view>

#include "platform/ForwardDecls.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"

class CharacterController;
class GameUiManager;

enum class GameState { ingame = 0, levelcomplete = 1, levelfail = 2, pause = 3 };

class GameController : public ns::Component {
 public:
  ns::Asset<ns::AudioClip> excellent, fantastic, awsome, goodShot, crazy, amazing, marvelous, trickyshot;
  ns::Ref<ns::AudioSource> playerAppritiationSrc;
  inline static ns::Ref<GameController> instance;
  ns::Ref<CharacterController> myPlayer;
  bool isGameStarted = false;
  ns::Ref<GameUiManager> gameui;
  inline static bool isLevelComplete = false;
  inline static bool isLevelFail = false;
  GameState gamestateenum = GameState::ingame;

  void ShowKillTextEffect(std::string txt);
  void ShowExtraText(const std::string& text, float disableDelay);
  void PlayPlayerAppritiationSound(const ns::Asset<ns::AudioClip>& clip);
  void SetPlayerPos();
  void DisableExtraText();

  void onCreate() override;
  void onStart() override;

  /// Raises isLevelComplete (won) or isLevelFail and publishes the outcome with the level, gun and
  /// kills. Only the first outcome of a mission is published: a bite after the win raises the flag
  /// but does not tell of a loss.
  static void endMission(ns::World& world, bool won, std::string_view reason = {});
  /// How the mission was lost, as the result page shows it under its title; empty otherwise.
  inline static std::string lossReason;

 private:
  bool resultShown() const;
  ns::Ref<ns::UIText> effectText;
  ns::Ref<ns::UIText> extraText;
};
