#pragma once
// The in-game overlay: briefing, controls, crosshair and scope, health, texts, sounds, result page.
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class GameUiManager : public ns::Component {
 public:
  inline static bool Enableshoot = false;
  inline static bool Enablezoom = false;
  inline static bool CheckCrouch = false;
  inline static bool CheckJump = false;
  ns::Ref<ns::UIImage> Crosshair;
  ns::Ref<ns::UIImage> Sniperscope;
  inline static ns::Ref<GameUiManager> instance;
  ns::Ref<ns::GameObject> Allcontrols;
  std::vector<int> LevelReward;
  ns::Ref<ns::UIImage> Healthvalue;
  ns::Ref<ns::UIImage> Hiteffect;
  ns::Asset<ns::Sprite> Bloodlevel1, Bloodlevel2, Bloodlevel3;
  ns::Ref<ns::AudioSource> Ambiencesource;
  ns::Ref<ns::AudioSource> Othersoundsource;
  std::vector<ns::Asset<ns::AudioClip>> Othersoundclips;
  ns::Ref<ns::GameObject> ResultPage;
  ns::Ref<ns::GameObject> pausePage;
  ns::Ref<ns::UIText> remainingTargetText;
  ns::Ref<ns::UIText> targetHelpText;
  ns::Ref<ns::GameObject> assignTargetObj;
  ns::Ref<ns::GameObject> joystickHelpArrow;
  ns::Ref<ns::UIText> effectsText;
  ns::Ref<ns::UIText> extraText;
  bool IsTouch = false;
  /// The on-screen controls only a touch screen uses (fire, zoom, joystick): the desktop hides them
  /// while the mouse and keyboard are in use.
  std::vector<ns::Ref<ns::GameObject>> touchControls;

  void StartTheGame();
  void Shootnow();
  void Stopshootnow();
  void CheckZoomstatus();
  void CheckTouchStart();
  void CheckTouchEnd();
  void ShowResultPage();
  void Playothersoundsource(int indexvalue);
  void ShowTarget();
  void EnableControls();

  /// The result page is up.
  bool resultShown() const;

  void onCreate() override;
  void onStart() override;

 private:
  void clearPlayView();
};
