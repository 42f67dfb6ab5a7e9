#pragma once
// The kill cam: flies a bullet model from the aim point to the last target in slow motion, watched
// by a narrow follow camera that widens, then turns to what the bullet reached; the result page
// opens 3 s after the impact. It lives in the kill-cam set, which starts it by becoming active.
//
// Flight: every fixed step the bullet's velocity is its forward axis x `speed`, and `speed` climbs by
// 0.5 up to max(0.5, distance x 0.5) units/s; a probe ray ahead of it stops it at the first thing met.
// A flight that meets nothing within 5 s of flight time ends on the result page all the same.
// Between fixed steps the bullet model is drawn where the body was at the frame's time, so the slow
// flight moves smoothly.
#include <string>
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

class Finalbullet : public ns::Component {
 public:
  ns::Ref<ns::Rigidbody> Bulletobj;
  ns::Ref<ns::Camera> Maincamera, Weaponcamera, Followcamera;
  ns::Ref<ns::GameObject> Bullettransform;  ///< the bullet model, spun in flight, hidden at the impact
  std::vector<ns::Ref<ns::Animator>> Allanimators;
  bool Lookcharacternow = false;  ///< the bullet has arrived; the camera watches what it reached
  bool Movenow = false;           ///< the flight has begun
  inline static ns::Vec3 Finalcharacterpos{0};
  inline static ns::Vec3 Finalcampos{0};
  inline static ns::Vec3 Finalcamrot{0};
  std::vector<ns::Asset<ns::AudioClip>> Clips;
  ns::Ref<ns::AudioSource> Source;
  std::vector<ns::Ref<ns::GameObject>> Allweapons;
  float slowMotion = 0.4f;  ///< time scale of the flight (restored to 1 at the impact)

  void Enablemovenow();
  /// Time scale back to 1.
  void Enabletimescalenow();

  /// Units/s the bullet flies at in the next step.
  float currentSpeed() const { return speed; }
  /// The object the bullet reached (null before the impact, or after a flight that met nothing).
  ns::GameObject* reached() const { return Characterobj.get(); }
  /// True once the sequence has run its start in this scene visit.
  bool started() const { return started_; }

  void onEnable() override;
  void onFixedUpdate() override;
  void onLateUpdate() override;
  void onDisable() override;

 private:
  void begin();
  void hidePlayersView();
  void placeBullet();
  ns::Vec3 aimedAt() const;
  std::string targetName() const;
  void probe(float stepLength);
  void arrive(ns::GameObject* what);
  void scheduleResult();
  void drawBulletSmoothly();
  void restoreTimeScale();

  float speed = 0.5f;
  float distance = 0;
  float flightTime = 0;  ///< s of game time since the flight began
  ns::Ref<ns::GameObject> Characterobj;
  ns::Vec3 hitPoint{0};
  ns::Vec3 lastBodyPos{0};  ///< the body's position before the last fixed step
  ns::Vec3 cameraRest{0};   ///< the follow camera's place on the body
  bool started_ = false;
  bool slowed_ = false;
  bool ended_ = false;
};
