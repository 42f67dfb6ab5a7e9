#pragma once
// The assault rifle: the sniper's views, inputs, magazine and casings, driven by an animator state
// machine ("AnimCount": 0 idle, 1 firing, 2 reloading, 3 inserting the magazine). A held trigger fires
// a round every 0.1 s; an empty magazine reloads in a fixed 1.75 s. It has no scope overlay.
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

class Shooter_Assault : public ns::Component {
 public:
  inline static ns::Ref<Shooter_Assault> myScript;
  ns::Vec3 normalposition{0}, aimposition{0};
  float aimFOV = 45, normalFOV = 65;
  float weaponnormalFOV = 32, weaponaimFOV = 20;
  float speed = 0;
  ns::Ref<ns::GameObject> weaponRoot;
  bool twohanded = false;
  ns::Ref<ns::AudioSource> myAudioSource;
  ns::Ref<ns::AudioSource> fireAudioSource;
  ns::Asset<ns::AudioClip> emptySound, fireSound, readySound, reloadSound;
  int ammoToReload = 20;
  int projectilecount = 1;
  float inaccuracy = 0.02f, spreadNormal = 0.08f, spreadAim = 0.02f, force = 500;
  int damage = 50;
  float range = 100;
  ns::Ref<ns::GameObject> shell;
  ns::Ref<ns::GameObject> shellPos;
  float shellejectdelay = 0;
  int ammo = 200;        ///< rounds in reserve
  int currentammo = 20;  ///< rounds in the magazine
  ns::Ref<ns::GameObject> muzzle;
  ns::Ref<ns::GameObject> clipShell;
  ns::Vec3 retractPos{0};
  ns::Ref<ns::Camera> weaponcamera;
  ns::Ref<ns::Camera> Cam;
  ns::Ref<ns::GameObject> rayfirer;
  bool Is_Fire = false;
  bool Is_ReadyShoot = false;
  float DelayForShoot = 0;
  std::vector<ns::Ref<ns::GameObject>> GunMesh;
  std::vector<ns::Ref<ns::GameObject>> Bulletshells;
  bool Ignorenow = false;

  void fire();
  void CheckFire(bool Is_FireInput);
  void OnShoot();
  void doRetract();
  void doNormal();
  void reload();
  /// "AnimCount" := 0: the cycle is over and the next shot may go.
  void AnimExit();
  /// "AnimCount" := 3: the new magazine goes in; the cycle ends 1 s later.
  void ReloadClip();
  ns::Routine CamSwitching(bool Is_CamState, bool Is_ScopeState);

  /// The cycle state, as last written to "AnimCount".
  int animCount() const { return animCount_; }
  bool reloading() const { return isreloading; }
  bool aimingAllowed() const { return canaim; }

  void onCreate() override;
  void onEnable() override;
  void onStart() override;
  void onUpdate() override;

 private:
  void setAnimCount(int value);
  void glideFieldsOfView(float dt);
  void chooseView(float dt);
  void checkAmmunition();
  void onstart();
  ns::Routine ejectshell(float waitTime);
  ns::Routine deactivateShell(float waitTime);
  ns::Routine setreload(float waitTime);
  float nextField = 65, weaponnextfield = 32;
  bool canaim = true, retract = false, canfire = true, canreload = true, isreloading = false;
  float audioTime = 0;
  int animCount_ = 0;
  float reloadBegan = 0;       ///< game time the last reload started
  float cycleEnd_ = 0;         ///< game time the last round's cycle was due to end: its start plus 0.1 s
  long cycleEndedFrame_ = -1;  ///< the frame whose update is the first after the last cycle ended
  int lastViewState = -1;      ///< the view the last switch routine was started for
  ns::Ref<ns::Animator> animator_;
};
