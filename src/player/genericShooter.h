/*
 * Declares the sniper rifle's tuning, its scene references and the state its update loop and
 * routines share. The public trigger calls only set flags or start a shot; reloading is private
 * and follows from the ammunition counts. Ammunition lives in two counters, and a reload moves
 * rounds from the reserve to the magazine.
 */
#pragma once
// The sniper rifle: hip and scope views, fire cycle, casings, magazine, reserve and reload.
#include <string>
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Routine.h"

class genericShooter : public ns::Component {
 public:
  inline static ns::Ref<genericShooter> myScript;
  ns::Vec3 normalposition{0}, aimposition{0};
  // The look camera glides between these two fields of view, and the weapon camera between the
  // pair below, at its own slower rate.
  float aimFOV = 45, normalFOV = 65;
  float weaponnormalFOV = 32, weaponaimFOV = 20;
  float speed = 0;
  ns::Ref<ns::GameObject> weaponRoot;
  bool twohanded = false;
  ns::Ref<ns::AudioSource> myAudioSource;
  ns::Ref<ns::AudioSource> fireAudioSource;
  ns::Asset<ns::AudioClip> emptySound, fireSound, readySound, reloadSound;
  // Rounds moved by one reload; reload() lowers it to the reserve when fewer remain.
  int ammoToReload = 20;
  int projectilecount = 1;
  float inaccuracy = 0.02f, spreadNormal = 0.08f, spreadAim = 0.02f, force = 500;
  int damage = 50;
  float range = 100;
  std::string fireAnim = "fire", reloadAnim = "reload", readyAnim = "ready";
  float fireAnimSpeed = 1.1f;
  ns::Ref<ns::GameObject> shell;
  ns::Ref<ns::GameObject> shellPos;
  float shellejectdelay = 0;
  // Rounds in reserve, not counting those in the magazine.
  int ammo = 200;
  // Rounds in the magazine; at 0 or below the update asks for a reload or, with no reserve, bars
  // firing.
  int currentammo = 20;
  ns::Ref<ns::GameObject> muzzle;
  ns::Ref<ns::GameObject> clipShell;
  ns::Vec3 retractPos{0};
  ns::Ref<ns::Camera> weaponcamera;
  ns::Ref<ns::Camera> Cam;
  ns::Ref<ns::GameObject> rayfirer;
  // Latched trigger state, written by CheckFire() and cleared by the shot that empties the
  // magazine.
  bool Is_Fire = false;
  bool Is_ReadyShoot = false;
  float DelayForShoot = 0;
  ns::Ref<ns::GameObject> Hands;
  std::vector<ns::Ref<ns::GameObject>> GunMesh;
  std::vector<ns::Ref<ns::GameObject>> Bulletshells;
  // While set, the whole update is skipped: aiming, ammunition checks, firing and the ammunition
  // display.
  bool Ignorenow = false;

  void fire();
  void CheckFire(bool Is_FireInput);
  void OnShoot();
  void doRetract();
  void doNormal();
  ns::Routine CamSwitching(bool Is_CamState, bool Is_ScopeState);

  void onCreate() override;
  void onEnable() override;
  void onStart() override;
  void onUpdate() override;

 private:
  bool clipPlaying() const;
  void glideFieldsOfView(float dt);
  void chooseView(float dt);
  void checkAmmunition();
  void reload();
  void onstart();
  ns::Routine ejectshell(float waitTime);
  ns::Routine deactivateShell(float waitTime);
  ns::Routine setreload(float waitTime);
  // Targets the two cameras glide to; chooseView() sets them and the next update's glide uses
  // them.
  float nextField = 65, weaponnextfield = 32;
  bool canaim = true, retract = false, canfire = true, canreload = true, isreloading = false;
  // Progress of the reload clip as a fraction of its length, sampled once per update.
  float frame = 0;
  float audioTime = 0;
  int lastViewState = -1;          ///< the view the last switch routine was started for
  ns::Ref<ns::ClipPlayer> clips_;  ///< the rifle's clip-animation component
};
