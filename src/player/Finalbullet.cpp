#include "player/Finalbullet.h"

#include <algorithm>

#include "enemies/ZombieBehaviour.h"
#include "missions/GameUiManager.h"
#include "platform/core/GameEvents.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIImage.h"
#include "player/CharacterController.h"
#include "player/genericShooter.h"
#include "player/raycastfire.h"

NS_REGISTER_COMPONENT(Finalbullet) {
  t.field("Bulletobj", &Finalbullet::Bulletobj);
  t.field("Maincamera", &Finalbullet::Maincamera);
  t.field("Weaponcamera", &Finalbullet::Weaponcamera);
  t.field("Followcamera", &Finalbullet::Followcamera);
  t.field("Bullettransform", &Finalbullet::Bullettransform);
  t.field("Allanimators", &Finalbullet::Allanimators);
  t.field("Lookcharacternow", &Finalbullet::Lookcharacternow);
  t.field("Movenow", &Finalbullet::Movenow);
  t.field("Clips", &Finalbullet::Clips);
  t.field("Source", &Finalbullet::Source);
  t.field("Allweapons", &Finalbullet::Allweapons);
  t.field("slowMotion", &Finalbullet::slowMotion);
  t.op("Enablemovenow", &Finalbullet::Enablemovenow);
  t.op("Enabletimescalenow", &Finalbullet::Enabletimescalenow);
}

namespace {
constexpr float kStartFov = 15, kEndFov = 80;  // degrees of the follow camera's lens
constexpr float kFovStep = 0.5f;               // degrees added per fixed step
constexpr float kSpeedStep = 0.5f;             // units/s added per fixed step
constexpr float kMinSpeed = 0.5f;              // units/s
constexpr float kSpinStep = 50;                // degrees about the bullet's own z axis per fixed step
constexpr float kProbe = 0.5f;                 // units the probe reaches ahead of the bullet
constexpr float kMoveDelay = 0.15f;            // s from the start to the flight
constexpr float kResultDelay = 3;              // s from the impact to the result page
constexpr float kFlightLimit = 5;              // s of flight after which the result page comes regardless
}  // namespace

void Finalbullet::onEnable() {
  // One kill cam per scene visit, whichever path activated the set first.
  if (started_) return;
  begin();
}

void Finalbullet::begin() {
  started_ = true;
  world().events().publish(ns::event::KillcamStarted{targetName()});
  if (CharacterController* player = CharacterController::Obj.get(); player && !player->Finalbulletnow)
    player->Enablefinalbulletnow();  // the set is active already: this freezes the view and hides the controls
  hidePlayersView();
  if (Maincamera) Maincamera->cullingMask = 0;
  if (Weaponcamera) Weaponcamera->cullingMask = 0;
  for (const auto& w : Allweapons)
    if (w) w->setActive(false);
  if (!Allweapons.empty() && Allweapons[0]) Allweapons[0]->setActive(true);
  if (!Allanimators.empty() && Allanimators[0]) Allanimators[0]->transform().setLocalScale(ns::Vec3(0));
  if (Followcamera) {
    Followcamera->fieldOfView = kStartFov;
    cameraRest = Followcamera->transform().localPosition();
  }
  placeBullet();
  if (Bulletobj) {
    Bulletobj->isKinematic = false;
    Bulletobj->useGravity = false;
  } else {
    logError("field 'Bulletobj' is not set; the bullet cannot fly");
  }
  invoke("Enablemovenow", kMoveDelay);
  const CharacterController* player = CharacterController::Obj.get();
  distance = player ? glm::distance(player->transform().position(), Finalcharacterpos) : 0;
  if (Source && !Clips.empty()) {
    Source->clip = Clips[0];
    Source->loop = false;
    Source->play();
  }
}

// The rifle stops answering the controls, and its scope picture would cover the follow camera.
void Finalbullet::hidePlayersView() {
  if (genericShooter* rifle = genericShooter::myScript.get()) rifle->Ignorenow = true;
  if (GameUiManager* ui = GameUiManager::instance.get())
    if (ns::UIImage* scope = ui->Sniperscope.get()) scope->setEnabled(false);
}

// The bullet leaves from the aim point with its forward axis on the target; the set it sits in
// (with the shown rifle) is placed there with it.
void Finalbullet::placeBullet() {
  if (!Bulletobj) return;
  ns::Transform& body = Bulletobj->transform();
  ns::GameObject* set = Bulletobj->gameObject().parent();
  ns::Transform& anchor = set ? set->transform() : body;
  if (const raycastfire* aim = raycastfire::_instance.get()) {
    anchor.setPosition(aim->transform().position());
  } else if (Maincamera) {
    anchor.setPosition(Maincamera->transform().position());
  }
  const ns::Vec3 towards = aimedAt() - anchor.position();
  if (glm::length(towards) > 1e-4f) anchor.setRotation(ns::lookRotation(glm::normalize(towards)));
  if (set) {
    body.setLocalPosition(ns::Vec3(0));
    body.setLocalRotation(ns::Quat(1, 0, 0, 0));
  }
  lastBodyPos = body.position();
  if (Bullettransform) Bullettransform->transform().setLocalPosition(ns::Vec3(0));
}

std::string Finalbullet::targetName() const {
  if (const raycastfire* resolver = raycastfire::_instance.get())
    if (const ZombieBehaviour* target = resolver->finalShotTarget()) return target->gameObject().name();
  return "";
}

// The kill cam flies to where the held shot met the target; the target's root (its feet, for a
// zombie on the ground) would send the bullet grazing along the ground past its legs.
ns::Vec3 Finalbullet::aimedAt() const {
  if (const raycastfire* resolver = raycastfire::_instance.get())
    if (const auto point = resolver->finalShotPoint()) return *point;
  return Finalcharacterpos;
}

void Finalbullet::Enablemovenow() {
  Movenow = true;
  if (ended_) return;
  world().time().timeScale = slowMotion;
  slowed_ = true;
}

void Finalbullet::Enabletimescalenow() {
  world().time().timeScale = 1;
  slowed_ = false;
}

void Finalbullet::restoreTimeScale() {
  if (slowed_) Enabletimescalenow();
}

void Finalbullet::onFixedUpdate() {
  if (!Movenow || !Bulletobj) return;
  ns::Transform& body = Bulletobj->transform();
  lastBodyPos = body.position();
  const float used = speed;
  if (!Lookcharacternow) Bulletobj->setVelocity(body.forward() * used);
  speed = std::clamp(speed + kSpeedStep, kMinSpeed, std::max(kMinSpeed, distance * 0.5f));
  if (Followcamera) Followcamera->fieldOfView = std::clamp(Followcamera->fieldOfView + kFovStep, kStartFov, kEndFov);
  if (Bullettransform) Bullettransform->transform().rotate(ns::Vec3(0, 0, kSpinStep));
  if (Lookcharacternow || ended_) return;
  // The probe reaches at least as far as this step carries the bullet, so a fast one cannot pass
  // through a thin target between two probes.
  probe(std::max(kProbe, used * world().time().fixedDeltaTime));
  flightTime += world().time().fixedDeltaTime;
  if (!ended_ && flightTime >= kFlightLimit) {
    logWarn("the bullet met nothing within {} s of flight; the result page follows all the same", kFlightLimit);
    arrive(nullptr);
  }
}

void Finalbullet::probe(float stepLength) {
  auto* physics = world().system<ns::PhysicsWorld>();
  if (!physics) return;
  const ns::Transform& body = Bulletobj->transform();
  ns::RaycastHit hit;
  if (!physics->raycast(body.position(), body.forward(), hit, stepLength)) return;
  hitPoint = hit.point;
  arrive(hit.object);
}

void Finalbullet::arrive(ns::GameObject* what) {
  ended_ = true;
  if (what) {
    Bulletobj->isKinematic = true;
    Bulletobj->setVelocity(ns::Vec3(0));
    Lookcharacternow = true;
    Characterobj = what;
    if (Bullettransform) Bullettransform->setActive(false);
  }
  restoreTimeScale();
  if (raycastfire* resolver = raycastfire::_instance.get()) resolver->landFinalShot();
  scheduleResult();
}

void Finalbullet::scheduleResult() {
  if (GameUiManager* ui = GameUiManager::instance.get()) ui->invoke("ShowResultPage", kResultDelay);
}

// The body moves once per fixed step, which in slow motion is every few frames: the model (and a
// follow camera riding on the body) is drawn where the body was at the frame's own time instead.
void Finalbullet::drawBulletSmoothly() {
  if (!Bulletobj || !Movenow) return;
  const ns::Transform& body = Bulletobj->transform();
  ns::Vec3 offset(0);
  if (!Lookcharacternow) {
    const ns::Time& time = world().time();
    const float alpha = std::clamp((time.time - time.fixedTime) / time.fixedDeltaTime, 0.0f, 1.0f);
    offset = glm::inverse(body.rotation()) * (ns::lerpClamped(lastBodyPos, body.position(), alpha) - body.position());
  }
  if (Bullettransform && Bullettransform->parent() == &Bulletobj->gameObject())
    Bullettransform->transform().setLocalPosition(offset);
  if (Followcamera && Followcamera->gameObject().parent() == &Bulletobj->gameObject())
    Followcamera->transform().setLocalPosition(cameraRest + offset);
}

void Finalbullet::onLateUpdate() {
  drawBulletSmoothly();
  if (!Followcamera) return;
  ns::Vec3 target;
  if (Lookcharacternow && Characterobj) {
    // Scenery is watched where the bullet met it; a body part follows its fall.
    target = Characterobj->compareTag("Untagged") ? hitPoint : Characterobj->transform().position();
  } else if (Bullettransform) {
    target = Bullettransform->transform().position();
  } else if (Bulletobj) {
    target = Bulletobj->transform().position();
  } else {
    return;
  }
  Followcamera->transform().lookAt(target);
}

void Finalbullet::onDisable() { restoreTimeScale(); }
