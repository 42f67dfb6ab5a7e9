/*
 * Runs a rifle whose animation clips pace it: a shot or a reload is refused while a clip is
 * playing. Each update samples the reload progress, glides the cameras, picks the hip or scope
 * view, checks the ammunition and only then considers firing, so the fire test sees the flags the
 * earlier steps set. A shot passes through the aim object, takes a round from the magazine and
 * starts a casing routine; the last round asks for a reload. Timed effects run as routines that
 * wait and then change the shared flags or the models.
 */
#include "player/genericShooter.h"

#include <algorithm>

#include "missions/AmmoDisplay.h"
#include "missions/GameUiManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Layers.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UIImage.h"
#include "player/CamController.h"
#include "player/Casings.h"
#include "player/RifleParts.h"
#include "player/weaponSway.h"

NS_REGISTER_COMPONENT(genericShooter) {
  t.field("normalposition", &genericShooter::normalposition);
  t.field("aimposition", &genericShooter::aimposition);
  t.field("aimFOV", &genericShooter::aimFOV);
  t.field("normalFOV", &genericShooter::normalFOV);
  t.field("weaponnormalFOV", &genericShooter::weaponnormalFOV);
  t.field("weaponaimFOV", &genericShooter::weaponaimFOV);
  t.field("speed", &genericShooter::speed);
  t.field("weaponRoot", &genericShooter::weaponRoot);
  t.field("twohanded", &genericShooter::twohanded);
  t.field("myAudioSource", &genericShooter::myAudioSource);
  t.field("fireAudioSource", &genericShooter::fireAudioSource);
  t.field("emptySound", &genericShooter::emptySound);
  t.field("fireSound", &genericShooter::fireSound);
  t.field("readySound", &genericShooter::readySound);
  t.field("reloadSound", &genericShooter::reloadSound);
  t.field("ammoToReload", &genericShooter::ammoToReload);
  t.field("projectilecount", &genericShooter::projectilecount, {0, 1000});
  t.field("inaccuracy", &genericShooter::inaccuracy);
  t.field("spreadNormal", &genericShooter::spreadNormal);
  t.field("spreadAim", &genericShooter::spreadAim);
  t.field("force", &genericShooter::force);
  t.field("damage", &genericShooter::damage);
  t.field("range", &genericShooter::range);
  t.field("fireAnim", &genericShooter::fireAnim);
  t.field("reloadAnim", &genericShooter::reloadAnim);
  t.field("readyAnim", &genericShooter::readyAnim);
  t.field("fireAnimSpeed", &genericShooter::fireAnimSpeed);
  t.field("shell", &genericShooter::shell);
  t.field("shellPos", &genericShooter::shellPos);
  t.field("shellejectdelay", &genericShooter::shellejectdelay);
  t.field("ammo", &genericShooter::ammo);
  t.field("currentammo", &genericShooter::currentammo);
  t.field("muzzle", &genericShooter::muzzle);
  t.field("clipShell", &genericShooter::clipShell);
  t.field("retractPos", &genericShooter::retractPos);
  t.field("weaponcamera", &genericShooter::weaponcamera);
  t.field("Cam", &genericShooter::Cam);
  t.field("rayfirer", &genericShooter::rayfirer);
  t.field("Is_Fire", &genericShooter::Is_Fire);
  t.field("Is_ReadyShoot", &genericShooter::Is_ReadyShoot);
  t.field("DelayForShoot", &genericShooter::DelayForShoot);
  t.field("Hands", &genericShooter::Hands);
  t.field("GunMesh", &genericShooter::GunMesh);
  t.field("Bulletshells", &genericShooter::Bulletshells);
  t.field("Ignorenow", &genericShooter::Ignorenow);
  t.op("fire", &genericShooter::fire);
  t.op("CheckFire", &genericShooter::CheckFire);
  t.op("OnShoot", &genericShooter::OnShoot);
  t.op("doRetract", &genericShooter::doRetract);
  t.op("doNormal", &genericShooter::doNormal);
}

namespace {
constexpr float kViewSwitchDelay = 0.05f;  // s between a view change and the models/overlay following
const int kCasingsLayer = ns::layerFromName("Casings");

// The scope view hides the crosshair whichever control raised it (the zoom button, right click or
// the Z key).
void showScope(bool on) {
  GameUiManager* hud = GameUiManager::instance.get();
  if (!hud) return;
  if (hud->Sniperscope) hud->Sniperscope->setEnabled(on);
  if (hud->Crosshair) hud->Crosshair->setEnabled(!on);
}
}  // namespace

void genericShooter::onCreate() {
  myScript = this;
  clips_ = gameObject().getComponent<ns::ClipPlayer>();
  if (!clips_) logError("the rifle has no ClipPlayer; it cannot play its fire, reload and ready clips");
  if (!gameObject().getComponent<weaponSway>()) logError("the rifle has no weaponSway; aiming will not steady it");
}

void genericShooter::onEnable() { lastViewState = -1; }  // routines died with the object: apply anew

void genericShooter::onStart() {
  if (clips_) clips_->stop();
  onstart();
  if (muzzle) muzzle->setActive(false);
}

// Without a ClipPlayer this is false, so the clip tests in fire() and reload() let the call
// through.
bool genericShooter::clipPlaying() const { return clips_ && clips_->isPlaying(); }

// Brings the rifle to its ready state, both at start and when doNormal() ends a retraction. If a
// reload was under way it goes back to reloading instead of playing the ready clip.
void genericShooter::onstart() {
  if (myAudioSource) myAudioSource->stop();
  if (fireAudioSource) fireAudioSource->stop();
  retract = false;
  if (weaponRoot) {
    if (auto* animator = weaponRoot->getComponent<ns::Animator>()) animator->setBool("twohanded", twohanded);
  }
  handTuning(*this, rayfirer, {projectilecount, inaccuracy, damage, range, force});
  // The clip has to stop before the reload below, because reload() returns at once while one is
  // playing.
  if (clips_) clips_->stop();
  if (isreloading) {
    reload();
    return;
  }
  if (clipShell) clipShell->setActive(true);
  playFrom(myAudioSource.get(), readySound, 0);
  if (clips_) clips_->play(readyAnim);
  canfire = true;
}

void genericShooter::onUpdate() {
  if (Ignorenow) return;
  const float dt = world().time().deltaTime;
  // The sound and clip positions are sampled before anything else can change them; reload()
  // continues from these two values instead of starting over.
  audioTime = myAudioSource ? myAudioSource->time() : 0;
  frame = clips_ ? clips_->normalizedTime(reloadAnim) : 0;
  glideFieldsOfView(dt);
  if (retract) {
    // Only the end of onstart() sets canfire true again, so a retracted rifle stays silent until
    // doNormal() is called.
    canfire = false;
    transform().setLocalPosition(ns::moveTowards(transform().localPosition(), retractPos, 5 * dt));
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
  }
  chooseView(dt);
  // This runs before the fire test so that an empty rifle with no reserve has canfire cleared
  // before a held trigger is looked at.
  checkAmmunition();
  const ns::Input* input = world().system<ns::Input>();
  const bool fireHeld = (input && input->getKey(ns::Key::F)) || GameUiManager::Enableshoot;
  if (fireHeld && canfire && !isreloading) fire();
  // The second way to fire: CheckFire() latches Is_Fire, and OnShoot() raises Is_ReadyShoot once
  // DelayForShoot has passed since the previous shot.
  if (Is_Fire && Is_ReadyShoot) fire();
  if (AmmoDisplay* hud = AmmoDisplay::instance.get()) hud->showAmmo(currentammo, ammo, isreloading, frame);
}

// Each update covers a share of the remaining gap, so the glide slows as it nears its target: from
// 65 towards 45 with dt = 0.02 the share is 0.1 and the first step gives 63. The clamp keeps a
// long frame from overshooting.
void genericShooter::glideFieldsOfView(float dt) {
  if (Cam) {
    Cam->fieldOfView = ns::lerpClamped(Cam->fieldOfView, nextField, 5 * dt);
    CamController::_targetFieldOfView = Cam->fieldOfView;
  }
  if (weaponcamera) weaponcamera->fieldOfView = ns::lerpClamped(weaponcamera->fieldOfView, weaponnextfield, 2 * dt);
}

void genericShooter::chooseView(float dt) {
  const ns::Input* input = world().system<ns::Input>();
  const bool zoomHeld = (input && input->getKey(ns::Key::Z)) || GameUiManager::Enablezoom;
  const bool over = GameUiManager::instance && GameUiManager::instance->resultShown();
  // A reload clears canaim, so the scope drops while reloading even if zoom stays held, and comes
  // back by itself afterwards. A shown result also forces the hip view.
  const bool scope = zoomHeld && canaim && !over;
  // Overwritten in each update that gets here, so the spread is tuned through spreadAim and
  // spreadNormal, not through inaccuracy.
  inaccuracy = scope ? spreadAim : spreadNormal;
  if (auto* sway = gameObject().getComponent<weaponSway>()) sway->doaim = scope;
  const ns::Vec3 rest = scope ? aimposition : normalposition;
  // speed is in units per second, so its default of 0 leaves the rifle where it is.
  transform().setLocalPosition(ns::moveTowards(transform().localPosition(), rest, speed * dt));
  // One switch routine per change of view (not one per frame); each still lands 0.05 s later.
  const int state = scope ? 1 : 0;
  // The reset value -1 matches neither view, so the first update after an enable always starts a
  // switch and brings models and overlay in line.
  if (state != lastViewState) {
    lastViewState = state;
    startRoutine(CamSwitching(!scope, false), "CamSwitching");
  }
  nextField = scope ? aimFOV : normalFOV;
  weaponnextfield = scope ? weaponaimFOV : weaponnormalFOV;
}

// Called every update, so a reload that was refused because the fire clip was still running is
// asked for again until the clip ends.
void genericShooter::checkAmmunition() {
  if (currentammo > 0) return;
  if (ammo > 0) {
    reload();
    return;
  }
  canfire = false;
  canreload = false;
  const ns::Input* input = world().system<ns::Input>();
  if (input && input->getButtonDown("Fire1")) {
    if (myAudioSource && emptySound) myAudioSource->playOneShot(emptySound);
  } else {
    canreload = true;
  }
}

// Is_CamState true means the hip view: gun and hands drawn, overlay off. False swaps all of them,
// after the delay, so the rifle has begun to move before it disappears.
ns::Routine genericShooter::CamSwitching(bool Is_CamState, bool /*Is_ScopeState*/) {
  co_await ns::waitSeconds(kViewSwitchDelay);
  for (const auto& mesh : GunMesh) {
    if (!mesh) continue;
    if (auto* renderer = mesh->getComponent<ns::MeshRenderer>()) renderer->setEnabled(Is_CamState);
  }
  if (Hands) {
    if (auto* skin = Hands->getComponent<ns::SkinnedMeshRenderer>()) skin->setEnabled(Is_CamState);
  }
  // Casings are drawn only by the rifle's camera, and not through the scope, where one passing
  // the lens would fill the view.
  if (ns::Camera* view = weaponcamera.get()) {
    const std::uint32_t casings = ns::layerBit(kCasingsLayer);
    // Only the casings bit changes; the other layers in the camera's mask keep their setting.
    view->cullingMask = Is_CamState ? view->cullingMask | casings : view->cullingMask & ~casings;
  }
  showScope(!Is_CamState);
}

// Tests nothing but the clip. Whether the rifle may fire and is not reloading is decided
// beforehand, by the trigger test in onUpdate() and by CheckFire().
void genericShooter::fire() {
  if (clipPlaying()) return;  // one shot per fire clip: the clip sets the rate of fire
  Is_ReadyShoot = false;
  // Is_ReadyShoot was just cleared, so the latched trigger has to wait for this delayed call
  // before it can fire again.
  invoke("OnShoot", DelayForShoot);
  if (muzzle && !muzzle->activeSelf()) muzzle->setActive(true);
  passShot(*this, rayfirer);
  if (fireAudioSource) {
    fireAudioSource->clip = fireSound;
    // Varies the pitch from shot to shot: a random value of 0.5 plays at 1.03.
    fireAudioSource->pitch = 0.98f + 0.1f * world().random().value();
    fireAudioSource->play();
  }
  if (clips_) {
    clips_->setSpeed(fireAnim, fireAnimSpeed);
    clips_->play(fireAnim);
  }
  currentammo -= 1;
  startRoutine(ejectshell(shellejectdelay), "ejectshell");
  if (currentammo <= 0) {
    // Drops the latched trigger with the last round, so firing does not resume by itself after the
    // reload.
    Is_Fire = false;
    reload();
  }
}

// During a reload, or while firing is barred, the input is ignored and Is_Fire keeps its value.
void genericShooter::CheckFire(bool Is_FireInput) {
  if (canfire && !isreloading) Is_Fire = Is_FireInput;
}

void genericShooter::OnShoot() { Is_ReadyShoot = true; }

void genericShooter::doRetract() { retract = true; }

void genericShooter::doNormal() {
  retract = false;
  onstart();
}

// Starts or continues a reload from the sampled clip position. With a 2 s clip at 0.25, the reload
// has 1.5 s left and the magazine model returns after 1 - 0.5 = 0.5 s; from the beginning these
// are 2 s and 1 s.
void genericShooter::reload() {
  if (clipPlaying() || !canreload) return;
  const float length = clips_ ? clips_->length(reloadAnim) : 0;
  const float position = frame;
  startRoutine(setreload(length - length * position), "setreload");
  startRoutine(deactivateShell(length * 0.5f - length * position), "deactivateShell");
  playFrom(myAudioSource.get(), reloadSound, audioTime);
  if (clips_) {
    clips_->setTime(reloadAnim, length * position);
    clips_->play(reloadAnim);
  }
  // A reserve smaller than the refill is used up: with 7 rounds left and a refill of 20, 7 move
  // over and the reserve becomes 0. The rounds move when the reload starts, not when it ends, so
  // isreloading and the playing clip are what hold fire until then.
  ammoToReload = std::min(ammoToReload, ammo);
  ammo -= ammoToReload;
  currentammo += ammoToReload;
  // Takes the overlay down at once instead of waiting for the delayed view switch.
  showScope(false);
}

// Holds the two flags for the length of the reload. If the object is disabled during the wait, the
// routine dies with the flags still set, and onstart() sees the unfinished reload through
// isreloading.
ns::Routine genericShooter::setreload(float waitTime) {
  isreloading = true;
  canaim = false;
  co_await ns::waitSeconds(waitTime);
  isreloading = false;
  canaim = true;
}

// Hides the magazine model until the middle of the reload clip, then shows it as the new one.
ns::Routine genericShooter::deactivateShell(float waitTime) {
  if (clipShell) clipShell->setActive(false);
  co_await ns::waitSeconds(waitTime);
  if (clipShell) clipShell->setActive(true);
}

ns::Routine genericShooter::ejectshell(float waitTime) {
  co_await ns::waitSeconds(waitTime);
  ejectCasing(*this, shell, shellPos, Bulletshells);
}
