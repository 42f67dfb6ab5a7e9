/*
 * Runs the player: gun and level choice, walking, footsteps, damage and losing. Creation settles
 * the gun and level indices in the profile store, and the start then activates the level found
 * there. Each fixed step first turns camera yaw and stick input into targetDirection, which
 * walkStep feeds to the mover, while autoWalkStep only plays the gait's animation and sounds.
 * Lethal damage and touching a "Fail" object both end in loseNow.
 */
#include "player/CharacterController.h"

#include <algorithm>
#include <cstddef>

#include "enemies/ArrayExtensions.h"
#include "frontend/GunSelection.h"
#include "frontend/MissionSelection.h"
#include "frontend/PageHandler.h"
#include "missions/GameController.h"
#include "missions/GameEnums.h"
#include "missions/GameUiManager.h"
#include "missions/LevelManager.h"
#include "missions/Profile.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterMover.h"
#include "platform/ui/UIImage.h"
#include "player/CamController.h"
#include "player/Virtualjoystick.h"
#include "player/raycastfire.h"

NS_REGISTER_COMPONENT(CharacterController) {
  t.field("myGun", &CharacterController::myGun);
  t.field("myLevel", &CharacterController::myLevel);
  t.field("mycamera", &CharacterController::mycamera);
  t.field("jumpHeight", &CharacterController::jumpHeight);
  t.field("jumpinterval", &CharacterController::jumpinterval);
  t.field("hitpoints", &CharacterController::hitpoints);
  t.field("gravity", &CharacterController::gravity);
  t.field("speed", &CharacterController::speed);
  t.field("runspeed", &CharacterController::runspeed);
  t.field("dampTime", &CharacterController::dampTime);
  t.field("footSounds", &CharacterController::footSounds);
  t.field("Jumpsounds", &CharacterController::Jumpsounds);
  t.field("Hurtsounds", &CharacterController::Hurtsounds);
  t.field("weaponRoot", &CharacterController::weaponRoot);
  t.field("isenabled", &CharacterController::isenabled);
  t.field("myAudioSource", &CharacterController::myAudioSource);
  t.field("Hurtsoundsource", &CharacterController::Hurtsoundsource);
  t.field("mb_AutoMove", &CharacterController::mb_AutoMove);
  t.field("_Joystickinput", &CharacterController::_Joystickinput);
  t.field("Finalbulletnow", &CharacterController::Finalbulletnow);
  t.field("IsDead", &CharacterController::IsDead);
  t.field("Allguns", &CharacterController::Allguns);
  t.field("WeaponDamagevalues", &CharacterController::WeaponDamagevalues);
  t.field("Assignweapondamagevalue", &CharacterController::Assignweapondamagevalue);
  t.field("controller", &CharacterController::controller);
  t.field("Finalset", &CharacterController::Finalset);
  t.op("DamagePlayer", &CharacterController::DamagePlayer);
  t.op("Enablefinalbulletnow", &CharacterController::Enablefinalbulletnow);
}

namespace {

// Footsteps vary a little in pitch so a walk does not sound like a loop.
constexpr float kStepPitchBase = 0.98f;
constexpr float kStepPitchSpread = 0.1f;

}  // namespace

// Returns 0 for an empty list as well, so callers check for emptiness before they index with the
// result.
int CharacterController::checkedIndex(int index, std::size_t size, const char* what) const {
  if (index >= 0 && static_cast<std::size_t>(index) < size) return index;
  logError("{} index {} is outside the {} entries; using 0", what, index, size);
  return 0;
}

void CharacterController::onCreate() {
  // This helper takes only the camera's yaw, so looking up or down does not tilt the walking
  // direction.
  reference = &world().createObject(gameObject().name() + " yaw reference");
  controller = gameObject().getComponent<ns::CharacterMover>();
  if (!controller) logError("no CharacterMover on the player; it cannot walk");
  Obj = this;
  chooseGunAndLevel();
}

// The yaw reference is an object of its own that this component created, so it has to be removed
// here.
void CharacterController::onDestroy() {
  if (ns::GameObject* r = reference.get()) world().destroy(*r);
}

void CharacterController::chooseGunAndLevel() {
  ns::KeyValueStore& store = profileStore(world());
  if (PageHandler::cameFromMenu) {
    // The menu's last choices outlive the menu scene (its pages are gone by now).
    GameEnums::setCurrentGun(store, GunSelection::chosenGun);
    // Levels are chosen counting from 1 but stored from 0, so level 3 is stored as 2. The menu's
    // gun is stored as it is.
    GameEnums::setCurrentLevel(store, MissionSelection::chosenLevel - 1);
  } else {
    // Without the menu, the component's own fields decide; both count from 1.
    GameEnums::setCurrentGun(store, myGun - 1);
    GameEnums::setCurrentLevel(store, myLevel - 1);
  }
  int gun = GameEnums::currentGun(store);
  if (!Allguns.empty()) {
    gun = checkedIndex(gun, Allguns.size(), "gun");
    // The corrected index goes back into the store, so that later readers agree with the gun
    // activated here.
    GameEnums::setCurrentGun(store, gun);
    if (ns::GameObject* g = Allguns[static_cast<std::size_t>(gun)].get()) {
      g->setActive(true);
    } else {
      logError("field 'Allguns' entry {} is not set", gun);
    }
  }
  // A list too short for the gun leaves the damage to shot resolution (the rifle's own value), not
  // to another gun's entry.
  if (gun < 0 || static_cast<std::size_t>(gun) >= WeaponDamagevalues.size()) {
    logError("field 'WeaponDamagevalues' has no entry for gun {} (it holds {}); shot resolution keeps its own damage",
             gun + 1, WeaponDamagevalues.size());
    return;
  }
  // The flag goes up only together with a value from the list; the early return above leaves both
  // untouched.
  Assignweapondamagevalue = WeaponDamagevalues[static_cast<std::size_t>(gun)];
  damageAssigned_ = true;
}

void CharacterController::onStart() {
  _UIcontrolref = GameUiManager::instance;
  LevelManager* levels = LevelManager::_instance.get();
  if (!levels || levels->allLevels.empty()) {
    logError("no LevelManager with levels; no level is activated");
    return;
  }
  ns::KeyValueStore& store = profileStore(world());
  const int level = checkedIndex(GameEnums::currentLevel(store), levels->allLevels.size(), "level");
  GameEnums::setCurrentLevel(store, level);
  // All levels are switched off first, so only the chosen one stays on, whatever state the scene
  // was saved in.
  for (auto& l : levels->allLevels)
    if (l) l->setActive(false);
  if (ns::GameObject* chosen = levels->allLevels[static_cast<std::size_t>(level)].get()) chosen->setActive(true);
}

// Must run before the walking code in each step: it refreshes the direction and the animator that
// the other methods use.
void CharacterController::readSteering() {
  if (ns::GameObject* cam = mycamera.get())
    reference->transform().setEulerAngles(ns::Vec3(0, cam->transform().eulerAngles().y, 0));
  forward = reference->transform().forward();
  // A quarter turn of forward in the ground plane: (0, 0, 1) gives (1, 0, 0), and (1, 0, 0) gives
  // (0, 0, -1).
  right = ns::Vec3(forward.z, 0, -forward.x);
  // A joystick, when set, replaces the input axes entirely; the two are not added.
  if (Virtualjoystick* stick = _Joystickinput.get()) {
    hor = stick->Horizontal();
    ver = stick->Vertical();
  } else if (ns::Input* input = world().system<ns::Input>()) {
    hor = input->getAxis("Horizontal");
    ver = input->getAxis("Vertical");
  } else {
    hor = ver = 0;
  }
  // Looked up again every step, so the walk follows whatever animator weaponRoot has now, or goes
  // without one.
  animator = weaponRoot ? weaponRoot->getComponent<ns::Animator>() : nullptr;
  // The length carries the stick's deflection: pushed halfway, it gives 0.5 and so half the speed.
  targetDirection = hor * right + ver * forward;
}

void CharacterController::onFixedUpdate() {
  if (!reference) return;
  readSteering();
  ns::CharacterMover* motor = controller.get();
  if (isenabled && motor) walkStep(*motor);
  if (!mb_AutoMove) {
    // The mover stays on while walking is processed: disabling it between steps would drop its
    // measured velocity and take it out of the physics step that reports the trigger volumes.
    if (motor && !isenabled) motor->setEnabled(false);
    return;
  }
  // Auto-walk keeps the mover on even when isenabled is false.
  if (motor) motor->setEnabled(true);
  autoWalkStep();
}

void CharacterController::walkStep(ns::CharacterMover& motor) {
  const float dt = world().time().fixedDeltaTime;
  const float t = world().time().time;
  ns::Animator* anim = animator.get();
  motor.setEnabled(true);
  ns::Vec3 flat = motor.velocity();
  // Falling or jumping must not count as walking speed.
  flat.y = 0;
  const float m = glm::length(flat);
  if (anim) anim->setBool("grounded", motor.isGrounded());
  // One footstep per 3 units walked: at speed 6 that is every 0.5 s. Standing still gives 0
  // instead of a division by zero.
  stepinterval = m > 0 ? 3 / m : 0;
  // Shooting, zooming or crouching limits the walk to 4 and eases the animator's speed to 0,
  // although the player can still move.
  if (raycastfire::IsShooting || GameUiManager::Enablezoom || GameUiManager::CheckCrouch) {
    if (anim) anim->setFloat("speed", 0, dampTime, 1);
    speed = 4;
  } else {
    if (anim) anim->setFloat("speed", m, dampTime, 0.2f);
    speed = runspeed;
  }
  if (motor.isGrounded()) {
    groundedStep(t, m);
  } else {
    // The vertical speed carries over between steps and loses gravity only in the air. With
    // jumpHeight 8 and gravity 20, the rise would end after 0.4 s.
    moveDirection.y -= gravity * dt;
    // Pushed ahead on every airborne step, so the next jump has to wait jumpinterval after the
    // last of them.
    nextjump = t + jumpinterval;
  }
  // Replaced each step rather than accumulated, so steering works in the air as on the ground and
  // stops when the stick does.
  moveDirection.x = targetDirection.x * speed;
  moveDirection.z = targetDirection.z * speed;
  if (motor.enabled()) motor.move(moveDirection * dt);
}

void CharacterController::groundedStep(float t, float m) {
  ns::Animator* anim = animator.get();
  const ns::Input* input = world().system<ns::Input>();
  const bool jumpHeld = (input && input->getButton("Jump")) || GameUiManager::CheckJump;
  if (jumpHeld && t > nextjump) {
    // Despite its name, jumpHeight is used as the upward starting speed.
    moveDirection.y = jumpHeight;
    nextjump = t + jumpinterval;
    jumping = true;
    if (anim) anim->setBool("jump", true);
  } else {
    // The jump flag still set on the ground means the player has just landed.
    if (jumping && !Jumpsounds.empty()) playOn(Hurtsoundsource.get(), Jumpsounds[0], "Hurtsoundsource");
    jumping = false;
    if (anim) anim->setBool("jump", false);
  }
  // Below this speed the player counts as standing and makes no footsteps.
  if (m >= 0.25f) footstep(t);
}

void CharacterController::footstep(float t) {
  ns::AudioSource* src = myAudioSource.get();
  // Both the interval and the running clip must be over, so a clip longer than the interval sets
  // the rhythm.
  if (!src || footSounds.empty() || src->isPlaying() || t <= nextstep) return;
  nextstep = t + stepinterval;
  src->pitch = kStepPitchBase + kStepPitchSpread * world().random().value();
  src->clip = ArrayExtensions::RandomItem(world().random(), footSounds);
  src->play();
}

// Raises _walkspeed by 4.5 a second until it reaches 8, about 1.8 s from rest, and does not move
// the player itself. Footsteps start at 0.5, and their interval shrinks to about 0.375 s at full
// pace.
void CharacterController::autoWalkStep() {
  const float dt = world().time().fixedDeltaTime;
  if (_walkspeed < 8) _walkspeed += 4.5f * dt;
  if (ns::Animator* anim = animator.get()) anim->setFloat("speed", _walkspeed, dampTime, 0.4f);
  if (_walkspeed < 0.5f) return;
  const float t = world().time().time;
  ns::AudioSource* src = myAudioSource.get();
  if (!src || footSounds.empty() || src->isPlaying() || t <= nextstep) return;
  stepinterval = 3 / _walkspeed;
  nextstep = t + stepinterval;
  src->pitch = kStepPitchBase + kStepPitchSpread * world().random().value();
  src->clip = ArrayExtensions::RandomItem(world().random(), footSounds);
  src->play();
}

// Replaces the clip on the source; `field` serves only to name the missing source in the log.
void CharacterController::playOn(ns::AudioSource* src, const ns::Asset<ns::AudioClip>& clip, const char* field) {
  if (!src) {
    logError("field '{}' is not set; the sound is skipped", field);
    return;
  }
  src->clip = clip;
  src->play();
}

// The mission is ended before the UI is looked up, so the loss counts even when no result page can
// be shown.
void CharacterController::loseNow(std::string_view reason) {
  GameController::endMission(world(), false, reason);
  if (GameUiManager* ui = GameUiManager::instance.get()) {
    ui->ShowResultPage();
  } else {
    logError("no GameUiManager; the result page cannot be shown");
  }
}

void CharacterController::DamagePlayer(float damage) {
  // Ignoring hits after death keeps this method from ending the mission twice; the final bullet
  // makes the player immune.
  if (IsDead || Finalbulletnow) return;
  hitpoints -= damage;
  if (hitpoints <= 0) {
    IsDead = true;
    loseNow("Bitten to death");
  }
  GameUiManager* ui = GameUiManager::instance.get();
  // A fatal hit still gets here, so the bar empties: 45 points fill 0.45 of it, and -20 is clamped
  // to 0.
  if (ui && ui->Healthvalue) ui->Healthvalue->fillAmount = std::clamp(hitpoints / 100, 0.0f, 1.0f);
  ns::UIImage* overlay = ui ? ui->Hiteffect.get() : nullptr;
  if (overlay) {
    // The bounds belong to the lower level: exactly 60 shows Bloodlevel2, and exactly 30 shows
    // Bloodlevel3.
    overlay->sprite = hitpoints > 60 ? ui->Bloodlevel1 : hitpoints > 30 ? ui->Bloodlevel2 : ui->Bloodlevel3;
  }
  ns::AudioSource* hurt = Hurtsoundsource.get();
  // A hurt sound is not restarted by quick hits. The landing sound uses the same source, so it
  // holds this one back too.
  if (hurt && !hurt->isPlaying() && !Hurtsounds.empty()) {
    hurt->clip = ArrayExtensions::RandomItem(world().random(), Hurtsounds);
    hurt->play();
  }
  // Shown last, once the sprite matches this hit.
  if (overlay) overlay->gameObject().setActive(true);
}

void CharacterController::onTriggerEnter(const ns::Contact& contact) {
  // The tag may sit on the other object or on the object that holds its collider; either one is
  // enough.
  const bool fail = (contact.other && contact.other->compareTag("Fail")) ||
                    (contact.otherCollider && contact.otherCollider->gameObject().compareTag("Fail"));
  if (fail) loseNow("You fell into the acid");
}

// Takes control away from the player and starts the final sequence, once: later calls return at
// the flag.
void CharacterController::Enablefinalbulletnow() {
  if (Finalbulletnow) return;
  if (ns::GameObject* cam = mycamera.get())
    if (CamController* look = cam->getComponent<CamController>()) look->setEnabled(false);
  // The registered look camera may be a different component from the one on mycamera, so it is
  // stopped through its own flag.
  if (CamController* look = CamController::myScript.get()) look->Ignorenow = true;
  // Scaling to zero hides the controls but leaves their objects active.
  if (GameUiManager* ui = GameUiManager::instance.get())
    if (ns::GameObject* controls = ui->Allcontrols.get()) controls->transform().setLocalScale(ns::Vec3(0));
  // From here on DamagePlayer ignores hits, even if Finalset is missing.
  Finalbulletnow = true;
  if (ns::GameObject* set = Finalset.get()) {
    set->setActive(true);
  } else {
    logError("field 'Finalset' is not set; the kill cam cannot start");
  }
}
