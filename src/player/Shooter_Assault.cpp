/*
 * Runs the automatic rifle: each update glides the fields of view, chooses the aimed or normal
 * view, checks the ammunition, fires if asked to and reports to the ammo display. The shared gate
 * is animCount_: 0 is idle, 1 a shot's cycle, 2 reloading and 3 inserting the magazine, and fire
 * does nothing unless it is 0. A shot is passed to the object in rayfirer, and a timed AnimExit
 * reopens the gate. The round that empties the magazine goes straight into reload, whose timed
 * calls step from 2 through 3 back to 0 while routines block aiming and hide the magazine model.
 */
#include "player/Shooter_Assault.h"

#include <algorithm>

#include "missions/AmmoDisplay.h"
#include "missions/GameUiManager.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "player/CamController.h"
#include "player/Casings.h"
#include "player/RifleParts.h"
#include "player/weaponSway.h"

// OnShoot, AnimExit and ReloadClip are also named as strings in the invoke calls below, so a
// rename must change both places.
NS_REGISTER_COMPONENT(Shooter_Assault) {
  t.field("normalposition", &Shooter_Assault::normalposition);
  t.field("aimposition", &Shooter_Assault::aimposition);
  t.field("aimFOV", &Shooter_Assault::aimFOV);
  t.field("normalFOV", &Shooter_Assault::normalFOV);
  t.field("weaponnormalFOV", &Shooter_Assault::weaponnormalFOV);
  t.field("weaponaimFOV", &Shooter_Assault::weaponaimFOV);
  t.field("speed", &Shooter_Assault::speed);
  t.field("weaponRoot", &Shooter_Assault::weaponRoot);
  t.field("twohanded", &Shooter_Assault::twohanded);
  t.field("myAudioSource", &Shooter_Assault::myAudioSource);
  t.field("fireAudioSource", &Shooter_Assault::fireAudioSource);
  t.field("emptySound", &Shooter_Assault::emptySound);
  t.field("fireSound", &Shooter_Assault::fireSound);
  t.field("readySound", &Shooter_Assault::readySound);
  t.field("reloadSound", &Shooter_Assault::reloadSound);
  t.field("ammoToReload", &Shooter_Assault::ammoToReload);
  t.field("projectilecount", &Shooter_Assault::projectilecount);
  t.field("inaccuracy", &Shooter_Assault::inaccuracy);
  t.field("spreadNormal", &Shooter_Assault::spreadNormal);
  t.field("spreadAim", &Shooter_Assault::spreadAim);
  t.field("force", &Shooter_Assault::force);
  t.field("damage", &Shooter_Assault::damage);
  t.field("range", &Shooter_Assault::range);
  t.field("shell", &Shooter_Assault::shell);
  t.field("shellPos", &Shooter_Assault::shellPos);
  t.field("shellejectdelay", &Shooter_Assault::shellejectdelay);
  t.field("ammo", &Shooter_Assault::ammo);
  t.field("currentammo", &Shooter_Assault::currentammo);
  t.field("muzzle", &Shooter_Assault::muzzle);
  t.field("clipShell", &Shooter_Assault::clipShell);
  t.field("retractPos", &Shooter_Assault::retractPos);
  t.field("weaponcamera", &Shooter_Assault::weaponcamera);
  t.field("Cam", &Shooter_Assault::Cam);
  t.field("rayfirer", &Shooter_Assault::rayfirer);
  t.field("Is_Fire", &Shooter_Assault::Is_Fire);
  t.field("Is_ReadyShoot", &Shooter_Assault::Is_ReadyShoot);
  t.field("DelayForShoot", &Shooter_Assault::DelayForShoot);
  t.field("GunMesh", &Shooter_Assault::GunMesh);
  t.field("Bulletshells", &Shooter_Assault::Bulletshells);
  t.field("Ignorenow", &Shooter_Assault::Ignorenow);
  t.op("fire", &Shooter_Assault::fire);
  t.op("CheckFire", &Shooter_Assault::CheckFire);
  t.op("OnShoot", &Shooter_Assault::OnShoot);
  t.op("doRetract", &Shooter_Assault::doRetract);
  t.op("doNormal", &Shooter_Assault::doNormal);
  t.op("reload", &Shooter_Assault::reload);
  t.op("AnimExit", &Shooter_Assault::AnimExit);
  t.op("ReloadClip", &Shooter_Assault::ReloadClip);
}

namespace {
constexpr float kViewSwitchDelay = 0.05f;  // s between a view change and the models following
constexpr float kCycle = 0.1f;             // s from a shot to the next: ten rounds a second
// The reload times overlap, counted from the same start: aiming returns at 1.35 s, the magazine
// model at 1.5 s, and the rifle can fire again at 0.75 + 1.0 = 1.75 s.
constexpr float kReloadLock = 1.35f;       // s without aiming or button fire after a reload starts
constexpr float kMagazineHidden = 1.5f;    // s the magazine model is out
constexpr float kReloadToInsert = 0.75f;   // s from reloading to inserting the magazine
constexpr float kInsertToIdle = 1.0f;      // s from inserting to idle: firing resumes 1.75 s in
}  // namespace

void Shooter_Assault::onCreate() {
  myScript = this;
  animator_ = gameObject().getComponent<ns::Animator>();
  if (!animator_) logError("the rifle has no Animator; its \"AnimCount\" states are not shown");
}

// The value -1 matches neither view state (0 or 1), so the next chooseView is sure to start
// CamSwitching.
void Shooter_Assault::onEnable() { lastViewState = -1; }  // routines died with the object: apply anew

void Shooter_Assault::onStart() {
  setAnimCount(0);
  onstart();
  if (muzzle) muzzle->setActive(false);
}

// The logic reads animCount_ and not the Animator, so firing and reloading keep their timing on a
// rifle that has no Animator.
void Shooter_Assault::setAnimCount(int value) {
  animCount_ = value;
  if (animator_) animator_->setInteger("AnimCount", value);
}

// Brings the rifle to its ready state, both at the start and when doNormal ends a retraction. The
// tuning is handed over before the reload branch, so the resolver gets it in either case.
void Shooter_Assault::onstart() {
  if (myAudioSource) myAudioSource->stop();
  if (fireAudioSource) fireAudioSource->stop();
  retract = false;
  if (weaponRoot) {
    if (auto* rootAnimator = weaponRoot->getComponent<ns::Animator>()) rootAnimator->setBool("twohanded", twohanded);
  }
  handTuning(*this, rayfirer, {projectilecount, inaccuracy, damage, range, force});
  setAnimCount(0);
  if (isreloading) {
    reload();
    return;
  }
  if (clipShell) clipShell->setActive(true);
  playFrom(myAudioSource.get(), readySound, 0);
  canfire = true;
}

void Shooter_Assault::onUpdate() {
  // Skips input, view and display alike, but timed calls and routines do not look at this flag, so
  // a reload already under way still completes.
  if (Ignorenow) return;
  const float dt = world().time().deltaTime;
  audioTime = myAudioSource ? myAudioSource->time() : 0;
  glideFieldsOfView(dt);
  if (retract) {
    canfire = false;
    transform().setLocalPosition(ns::moveTowards(transform().localPosition(), retractPos, 5 * dt));
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
  }
  chooseView(dt);
  checkAmmunition();
  const ns::Input* input = world().system<ns::Input>();
  const bool fireHeld = (input && input->getKey(ns::Key::F)) || GameUiManager::Enableshoot;
  // The held key or screen button fires here, while Is_Fire, set through CheckFire, fires on the
  // next line. If both apply in one update only one round goes, because the first call leaves
  // animCount_ above 0 and the second returns at once.
  if (fireHeld && canfire && !isreloading) fire();
  if (Is_Fire && Is_ReadyShoot) fire();
  if (AmmoDisplay* hud = AmmoDisplay::instance.get()) {
    // The reload runs until the cycle is back at idle, 1.75 s after it began.
    const bool cycling = animCount_ >= 2;
    // Progress over the full 1.75 s: 0.875 s after reloadBegan gives 0.5. The clamp keeps a late
    // frame from showing more than 1.
    const float done = (world().time().time - reloadBegan) / (kReloadToInsert + kInsertToIdle);
    hud->showAmmo(currentammo, ammo, cycling, cycling ? std::clamp(done, 0.0f, 1.0f) : 0);
  }
}

// Each update closes a share of the remaining gap, so the zoom starts fast and eases out: at dt
// 0.02 the share is 0.1, and a 40 degree gap shrinks by 4. The targets are those left by the
// previous update, as chooseView runs afterwards.
void Shooter_Assault::glideFieldsOfView(float dt) {
  if (Cam) {
    Cam->fieldOfView = ns::lerpClamped(Cam->fieldOfView, nextField, 5 * dt);
    CamController::_targetFieldOfView = Cam->fieldOfView;
  }
  if (weaponcamera) weaponcamera->fieldOfView = ns::lerpClamped(weaponcamera->fieldOfView, weaponnextfield, 5 * dt);
}

void Shooter_Assault::chooseView(float dt) {
  const ns::Input* input = world().system<ns::Input>();
  const bool zoomHeld = (input && input->getKey(ns::Key::Z)) || GameUiManager::Enablezoom;
  // Behind the result page a held zoom key aims no more: the view goes back to the normal one.
  const bool over = GameUiManager::instance && GameUiManager::instance->resultShown();
  // A reload clears canaim, so a held zoom drops to the normal view and comes back by itself once
  // setreload sets the flag again.
  const bool scope = zoomHeld && canaim && !over;
  inaccuracy = scope ? spreadAim : spreadNormal;
  if (auto* sway = gameObject().getComponent<weaponSway>()) sway->doaim = scope;
  const ns::Vec3 rest = scope ? aimposition : normalposition;
  // Raising to the aim goes twice as fast as lowering: with speed 1 and dt 0.02 the step is 0.04
  // units against 0.02.
  const float step = (scope ? 2 * speed : speed) * dt;
  transform().setLocalPosition(ns::moveTowards(transform().localPosition(), rest, step));
  const int state = scope ? 1 : 0;
  // Only a change of view starts the routine; without this test a new one would start every
  // update.
  if (state != lastViewState) {
    lastViewState = state;
    startRoutine(CamSwitching(!scope, false), "CamSwitching");
  }
  nextField = scope ? aimFOV : normalFOV;
  weaponnextfield = scope ? weaponaimFOV : weaponnormalFOV;
}

void Shooter_Assault::checkAmmunition() {
  if (currentammo > 0) return;
  if (ammo > 0) {
    reload();
    return;
  }
  canfire = false;
  canreload = false;
  const ns::Input* input = world().system<ns::Input>();
  // The button-down test gives one click per press, not one per frame while the button is held.
  if (input && input->getButtonDown("Fire1")) {
    if (myAudioSource && emptySound) myAudioSource->playOneShot(emptySound);
  } else {
    canreload = true;
  }
}

// Is_CamState is true for the normal view, so the meshes in GunMesh are hidden while aiming and
// shown again afterwards. Renderers are switched, not objects, which leaves the objects active.
ns::Routine Shooter_Assault::CamSwitching(bool Is_CamState, bool /*Is_ScopeState*/) {
  co_await ns::waitSeconds(kViewSwitchDelay);
  for (const auto& mesh : GunMesh) {
    if (!mesh) continue;
    if (auto* renderer = mesh->getComponent<ns::MeshRenderer>()) renderer->setEnabled(Is_CamState);
  }
}

void Shooter_Assault::fire() {
  if (animCount_ != 0) return;  // the last shot's cycle, or a reload, is still running
  Is_ReadyShoot = false;
  invoke("OnShoot", DelayForShoot);
  if (muzzle && !muzzle->activeSelf()) muzzle->setActive(true);
  passShot(*this, rayfirer);
  if (fireAudioSource) {
    fireAudioSource->clip = fireSound;
    // Varies the pitch a little from round to round: a random value of 0.5 gives 1.03.
    fireAudioSource->pitch = 0.98f + 0.1f * world().random().value();
    fireAudioSource->play();
  }
  setAnimCount(1);
  // A round that goes in the first update after the last cycle ended continues the burst: its cycle is
  // counted from that end rather than from this frame, so the frame on which the end was noticed does not
  // add up round after round and a held trigger keeps ten rounds a second at any frame rate.
  const float now = world().time().time;
  // Example: a cycle due to end at 10.10 is noticed late and the next round goes at 10.13. It
  // counts as a burst, so the new end is 10.20 and AnimExit is due in 0.07 s. After a reload the
  // old end is over a second back, so the time test fails and the count starts from now.
  const bool burst = world().time().frameCount == cycleEndedFrame_ && now - cycleEnd_ < kCycle;
  cycleEnd_ = (burst ? cycleEnd_ : now) + kCycle;
  currentammo -= 1;
  startRoutine(ejectshell(shellejectdelay), "ejectshell");
  // No AnimExit is scheduled for the last round, since the reload takes over the state. Clearing
  // Is_Fire means the button path needs a new CheckFire before it shoots again.
  if (currentammo <= 0) {
    Is_Fire = false;
    reload();
    return;
  }
  invoke("AnimExit", cycleEnd_ - now);  // kCycle after the round's start
}

// Input that arrives while the rifle cannot fire or is reloading is dropped, not stored for later.
void Shooter_Assault::CheckFire(bool Is_FireInput) {
  if (canfire && !isreloading) Is_Fire = Is_FireInput;
}

void Shooter_Assault::OnShoot() { Is_ReadyShoot = true; }

void Shooter_Assault::doRetract() { retract = true; }

void Shooter_Assault::doNormal() {
  retract = false;
  onstart();
}

void Shooter_Assault::AnimExit() {
  setAnimCount(0);
  cycleEndedFrame_ = world().time().frameCount + 1;  // updates come before timed calls within a frame
}

void Shooter_Assault::ReloadClip() {
  setAnimCount(3);
  invoke("AnimExit", kInsertToIdle);
}

// The rounds are moved at once, not when the magazine goes in, so checkAmmunition finds a filled
// magazine in the next update and does not start over. Until the cycle is back at 0, animCount_
// keeps those rounds from being fired.
void Shooter_Assault::reload() {
  reloadBegan = world().time().time;
  startRoutine(setreload(kReloadLock), "setreload");
  startRoutine(deactivateShell(kMagazineHidden), "deactivateShell");
  playFrom(myAudioSource.get(), reloadSound, audioTime);
  setAnimCount(2);
  invoke("ReloadClip", kReloadToInsert);
  // Limits the refill to what is left, so ammo cannot go negative: a size of 30 with 20 in reserve
  // loads 20 and leaves 0.
  ammoToReload = std::min(ammoToReload, ammo);
  ammo -= ammoToReload;
  currentammo = ammoToReload;
}

// This lock ends 0.4 s before the firing gate opens, so a trigger press in between is accepted but
// the shot waits for AnimExit.
ns::Routine Shooter_Assault::setreload(float waitTime) {
  isreloading = true;
  canaim = false;
  co_await ns::waitSeconds(waitTime);
  isreloading = false;
  canaim = true;
}

ns::Routine Shooter_Assault::deactivateShell(float waitTime) {
  if (clipShell) clipShell->setActive(false);
  co_await ns::waitSeconds(waitTime);
  // Tested again because the object may have been destroyed during the wait.
  if (clipShell) clipShell->setActive(true);
}

// Waits in a routine of its own, so the casing can leave after the shot without delaying fire.
ns::Routine Shooter_Assault::ejectshell(float waitTime) {
  co_await ns::waitSeconds(waitTime);
  ejectCasing(*this, shell, shellPos, Bulletshells);
}
