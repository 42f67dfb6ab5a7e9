#pragma once
// The player: chooses gun and level, walks with the joystick or keyboard, jumps, footsteps,
// takes bites, dies, or walks into a fail zone; starts the kill cam.
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class Virtualjoystick;
class GameUiManager;

class CharacterController : public ns::Component {
 public:
  int myGun = 1;    ///< one-based gun number used when the scene was not opened from the menu
  int myLevel = 1;  ///< one-based level number used when the scene was not opened from the menu
  ns::Ref<ns::GameObject> mycamera;
  float jumpHeight = 2;
  float jumpinterval = 1.5f;
  float hitpoints = 100;
  float gravity = 20;
  float speed = 4;
  float runspeed = 8;
  float dampTime = 2;
  std::vector<ns::Asset<ns::AudioClip>> footSounds, Jumpsounds, Hurtsounds;
  ns::Ref<ns::GameObject> weaponRoot;
  bool isenabled = true;
  ns::Ref<ns::AudioSource> myAudioSource;
  ns::Ref<ns::AudioSource> Hurtsoundsource;
  bool mb_AutoMove = false;
  ns::Ref<Virtualjoystick> _Joystickinput;
  inline static ns::Ref<CharacterController> Obj;
  bool Finalbulletnow = false;
  bool IsDead = false;
  std::vector<ns::Ref<ns::GameObject>> Allguns;
  std::vector<int> WeaponDamagevalues;
  int Assignweapondamagevalue = 0;
  ns::Ref<ns::CharacterMover> controller;
  ns::Ref<ns::GameObject> Finalset;

  void DamagePlayer(float damage);
  void Enablefinalbulletnow();

  void onCreate() override;
  void onStart() override;
  void onFixedUpdate() override;
  void onTriggerEnter(const ns::Contact& contact) override;
  void onDestroy() override;

  /// `Assignweapondamagevalue` came from `WeaponDamagevalues` for the carried gun.
  bool weaponDamageAssigned() const { return damageAssigned_; }

 private:
  bool damageAssigned_ = false;
  int checkedIndex(int index, std::size_t size, const char* what) const;
  void chooseGunAndLevel();
  void readSteering();
  void walkStep(ns::CharacterMover& motor);
  void groundedStep(float t, float m);
  void footstep(float t);
  void autoWalkStep();
  void playOn(ns::AudioSource* src, const ns::Asset<ns::AudioClip>& clip, const char* field);
  void loseNow(std::string_view reason);

  bool jumping = false;  // mirrors the animator's "jump": set at take-off, cleared on landing
  ns::Ref<ns::GameObject> reference;
  float nextjump = 1.2f;
  float stepinterval = 0;
  float nextstep = 0.5f;
  ns::Vec3 forward{0, 0, 1}, right{1, 0, 0}, moveDirection{0}, targetDirection{0};
  ns::Ref<GameUiManager> _UIcontrolref;
  ns::Ref<ns::Animator> animator;
  float hor = 0, ver = 0;
  float _walkspeed = 6;
};
