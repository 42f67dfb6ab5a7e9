#include "enemies/ZombieBehaviour.h"

#include <algorithm>
#include <utility>

#include "enemies/ArrayExtensions.h"
#include "enemies/RandomZombieSounds.h"
#include "missions/GameController.h"
#include "missions/LevelDetails.h"
#include "missions/VictimBehaviour.h"
#include "platform/anim/Animator.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/ui/UIImage.h"
#include "player/CharacterController.h"

NS_REGISTER_ENUM(ZombieAnimations, {{"idle", 0},
                                    {"walk", 1},
                                    {"run", 2},
                                    {"attack", 3},
                                    {"dead1", 4},
                                    {"crawlIdle", 5},
                                    {"crawlWalk", 6},
                                    {"crawlAttack", 7},
                                    {"crawlDead", 8},
                                    {"arise", 9}});
NS_REGISTER_ENUM(AttackBehaviour, {{"attackToPlayer", 0}, {"attackToVictim", 1}, {"none", 2}});

NS_REGISTER_COMPONENT(ZombieBehaviour) {
  t.field("animationState", &ZombieBehaviour::animationState);
  t.field("attackbehaviourState", &ZombieBehaviour::attackbehaviourState);
  t.field("damageValue", &ZombieBehaviour::damageValue);
  t.field("walkSpeed", &ZombieBehaviour::walkSpeed, {0, 100});
  t.field("runSpeed", &ZombieBehaviour::runSpeed, {0, 100});
  t.field("HealthBar", &ZombieBehaviour::HealthBar);
  t.field("isInCar", &ZombieBehaviour::isInCar);
  t.field("thisIsHead", &ZombieBehaviour::thisIsHead);
  t.field("applyDamageToPlayer", &ZombieBehaviour::applyDamageToPlayer);
  t.op("ApplyDamage", &ZombieBehaviour::ApplyDamage);
  t.op("AnimationBehaviour", &ZombieBehaviour::AnimationBehaviour);
  t.op("StartAttacking", &ZombieBehaviour::StartAttacking);
  t.op("CheckAttackDistance", &ZombieBehaviour::CheckAttackDistance);
  t.op("ApplyDamageToPorV", &ZombieBehaviour::ApplyDamageToPorV);
}

namespace {

constexpr float kBiteRange = 3;         // units of remaining path at which a zombie starts or stops biting
constexpr float kBarAboveHead = 0.32f;  // m from the head's centre to its health bar, at scale 1

}  // namespace

void ZombieBehaviour::onStart() {
  myAgent = gameObject().getComponent<ns::NavMeshAgent>();
  anim = gameObject().getComponent<ns::Animator>();
  if (!anim) anim = gameObject().getComponentInChildren<ns::Animator>();
  if (!anim) logError("no Animator on the zombie or below it; its animation states are skipped");
  AnimationBehaviour();
  myPlayer = world().findObjectOfType<CharacterController>();
  ns::GameObject* bar = HealthBar.get();
  if (!bar) {
    logError("field 'HealthBar' is not set; the health bar is skipped");
  } else if (ns::GameObject* fill = bar->child(1); fill && fill->getComponent<ns::UIImage>()) {
    healthFiller = fill->getComponent<ns::UIImage>();
  } else {
    logError("field 'HealthBar': child 1 carries no UIImage; the health bar is not filled");
  }
  damageValueWhenStart = damageValue;
  head_ = findHead(gameObject());
  headHolder_ = head_ ? head_->parent() : nullptr;
  invoke("StartAttacking", 5);
  if (thisIsHead) {
    ns::GameObject* parent = gameObject().parent();
    ns::Animator* body = parent ? parent->getComponent<ns::Animator>() : nullptr;
    if (body) body->speed = 1;
  }
}

// The camera the player looks through: the enabled camera tagged "MainCamera", else the first enabled
// one. The main camera found is kept while it stays enabled and tagged, so the search runs once per
// zombie instead of every frame (a scene has one main camera; with two enabled at once the one kept
// may be the later of them).
const ns::GameObject* ZombieBehaviour::viewer() {
  if (const ns::Camera* kept = camera_.get();
      kept && kept->isActiveAndEnabled() && kept->gameObject().compareTag("MainCamera"))
    return &kept->gameObject();
  camera_ = ns::Camera::main(world());
  if (const ns::Camera* cam = camera_.get()) return &cam->gameObject();
  const ns::Camera* any = world().findObjectOfType<ns::Camera>();
  return any ? &any->gameObject() : nullptr;
}

void ZombieBehaviour::trigger(const char* name) {
  if (ns::Animator* a = anim.get()) a->setTrigger(name);
}

void ZombieBehaviour::setAgentSpeed(float s) {
  if (ns::NavMeshAgent* agent = myAgent.get()) agent->speed = s;
}

void ZombieBehaviour::AnimationBehaviour() {
  if (thisIsHead) return;
  switch (animationState) {
    case ZombieAnimations::idle:
      trigger("Idle");
      break;
    case ZombieAnimations::walk:
      trigger("Walk");
      setAgentSpeed(walkSpeed);
      break;
    case ZombieAnimations::run:
      trigger("Run");
      setAgentSpeed(runSpeed);
      break;
    case ZombieAnimations::attack:
      trigger(attackIndex == 1 ? "Attack1" : "Attack2");
      attackIndex = attackIndex == 1 ? 2 : 1;
      break;
    case ZombieAnimations::dead1:
      playDeath();
      break;
    case ZombieAnimations::crawlIdle:
      trigger("CrawlIdle");
      break;
    case ZombieAnimations::crawlWalk:
      trigger("CrawlWalk");
      break;
    case ZombieAnimations::crawlAttack:
      trigger("CrawlAttack");
      break;
    case ZombieAnimations::crawlDead:
      trigger("CrawlDead");
      break;
    case ZombieAnimations::arise:
      trigger("Arise1");
      animationState = ZombieAnimations::run;
      invoke("AnimationBehaviour", 2);
      break;
  }
}

// The three death animations rotate across every zombie of the program run.
void ZombieBehaviour::playDeath() {
  if (ns::GameObject* bar = HealthBar.get()) bar->setActive(false);
  static constexpr const char* kDeaths[] = {"Dead1", "Dead2", "Dead3"};
  if (deadIndex < 1 || deadIndex > 3) deadIndex = 1;
  trigger(kDeaths[deadIndex - 1]);
  deadIndex = deadIndex % 3 + 1;
}

void ZombieBehaviour::StartAttacking() { startAttacking = true; }

void ZombieBehaviour::onDisable() { agentNow_ = nullptr; }

ns::GameObject* ZombieBehaviour::findHead(ns::GameObject& from) {
  for (const auto& child : from.children()) {
    if (child->compareTag("Head")) return child.get();
    if (ns::GameObject* found = findHead(*child)) return found;
  }
  return nullptr;
}

// The update reads the agent it heads with and schedules its distance check; the late update moves
// the bar and reads the head it rides above, worked out from the part holding it (their poses stay
// stale, so no move marks them and no other pass reads them while nothing draws).
void ZombieBehaviour::prefetchFor(Pass pass) const {
  if (pass == Pass::Update) {
    if (const ns::NavMeshAgent* agent = myAgent.get()) {
      const char* p = reinterpret_cast<const char*>(agent);
      __builtin_prefetch(p);
      __builtin_prefetch(p + 64);
    }
    prefetchTimedCalls();
  } else if (pass == Pass::LateUpdate) {
    ns::GameObject::prefetchLines(HealthBar.get());
    ns::GameObject::prefetchLines(head_.get());
    ns::GameObject::prefetchLines(headHolder_.get());
  }
}

// The bar rides just above the head wherever the animation puts it (a crawler's head is near the
// ground), after this frame's animation, and faces the camera from there when this frame's update
// asked for it (a running game). Place and turn are written in the frame of the bar's parent, worked
// out from the parent's position, rotation and scale (no matrix inverse; a parent scaled unevenly
// takes the general path), and the turn is aimed from the place just worked out, so the bar's own
// pose is never worked out in between and is marked stale once. A hidden bar (its zombie died) is
// left alone.
void ZombieBehaviour::onLateUpdate() {
  agentNow_ = nullptr;
  const bool turn = std::exchange(barTurnDue_, false);
  ns::GameObject* bar = HealthBar.get();
  if (!bar || !bar->activeSelf() || thisIsHead) return;
  ns::Transform& barPose = bar->transform();
  const ns::GameObject* head = head_.get();
  if (!head && !turn) return;
  const ns::GameObject* holder = bar->parent();
  ns::Vec3 place;
  if (head) {
    const float above = kBarAboveHead * transform().lossyScale().y;
    // Read without making the limbs' poses current: nothing else reads them while nothing draws,
    // and left stale they cost the zombie's next move nothing.
    place = head->transform().peekPosition() + ns::Vec3(0, above, 0);
  } else {
    place = barPose.position();
  }
  const ns::Quat toLocal = holder ? glm::inverse(holder->transform().rotation()) : ns::Quat(1, 0, 0, 0);
  if (head) {
    const ns::Vec3 scale = holder ? holder->transform().lossyScale() : ns::Vec3(1);
    if (!holder) {
      barPose.setLocalPosition(place);
    } else if (scale.x == scale.y && scale.y == scale.z && scale.x != 0) {
      barPose.setLocalPosition(toLocal * (place - holder->transform().position()) / scale.x);
    } else {
      barPose.setPosition(place);
    }
  }
  if (!turn) return;
  const ns::GameObject* cam = viewer();
  if (!cam) return;
  const ns::Vec3 toCamera = cam->transform().position() - place;
  if (glm::length(toCamera) < 1e-6f) return;
  barPose.setLocalRotation(toLocal * ns::lookRotation(toCamera, ns::Vec3(0, 1, 0)));
}

void ZombieBehaviour::onUpdate() {
  barTurnDue_ = false;
  GameController* gc = GameController::instance.get();
  if (!gc || !gc->isGameStarted || isInCar || thisIsHead) return;
  const float dt = world().time().deltaTime;
  if (animationState == ZombieAnimations::walk) transform().translate(ns::Vec3(0, 0, walkSpeed * dt));
  if (animationState == ZombieAnimations::run) transform().translate(ns::Vec3(0, 0, runSpeed * dt));
  if (startAttacking) headForTarget();
  // Paused frames schedule nothing, so no checks pile up while the game stands still.
  if (dt > 0) invoke("CheckAttackDistance", 1);
  barTurnDue_ = true;
}

// The target's place is asked for only when it differs from the last one asked for, or the agent has
// no full path to it (none yet, dropped, warped, still being searched, or one that stops short):
// asking again for the same place over a valid path slides the path's end onto the point where it
// already is, while a path that stops short is searched again as before.
void ZombieBehaviour::headForTarget() {
  ns::NavMeshAgent* agent = myAgent.get();
  agentNow_ = agent;
  if (!agent) return;
  const ns::Transform* target = nullptr;
  if (attackbehaviourState == AttackBehaviour::attackToVictim) {
    LevelDetails* level = LevelDetails::_instance.get();
    if (level && level->victim) target = &level->victim->transform();
  } else if (attackbehaviourState == AttackBehaviour::attackToPlayer) {
    if (CharacterController* player = myPlayer.get()) target = &player->transform();
  }
  if (!target) return;
  const ns::Vec3 at = target->position();
  if (askedFor_ && *askedFor_ == at && !agent->pathUnreachable() && agent->hasPath() && !agent->pathPending()) return;
  agent->setDestination(at);
  askedFor_ = at;
}

void ZombieBehaviour::CheckAttackDistance() {
  if (!startAttacking || isDead) return;
  ns::NavMeshAgent* agent = agentNow_ ? agentNow_ : myAgent.get();
  if (!agent) return;
  const float distance = agent->remainingDistance();
  if (distance <= kBiteRange && !attacked) {
    animationState = ZombieAnimations::attack;
    AnimationBehaviour();
    agent->speed = 0;
    attacked = true;
    invokeRepeating("ApplyDamageToPorV", 1, 1);
  } else if (distance >= kBiteRange && attacked) {
    animationState = ZombieAnimations::run;
    AnimationBehaviour();
    agent->speed = runSpeed;
    attacked = false;
    cancelInvoke("ApplyDamageToPorV");
  }
}

void ZombieBehaviour::ApplyDamageToPorV() {
  switch (attackbehaviourState) {
    case AttackBehaviour::attackToVictim:
      if (VictimBehaviour* victim = VictimBehaviour::_instance.get()) victim->ApplyDamage(5);
      break;
    case AttackBehaviour::attackToPlayer: {
      CharacterController* player = CharacterController::Obj ? CharacterController::Obj.get() : myPlayer.get();
      if (player) player->DamagePlayer(10);
      break;
    }
    case AttackBehaviour::none:
      break;
  }
}

void ZombieBehaviour::applyHit(float damageVal, std::string zone) {
  hitZone = std::move(zone);
  ApplyDamage(damageVal);
  hitZone.clear();
}

void ZombieBehaviour::ApplyDamage(float damageVal) {
  if (isDead) return;
  damageValue -= damageVal;
  if (ns::UIImage* fill = healthFiller.get()) {
    const float share = damageValueWhenStart != 0 ? damageVal / damageValueWhenStart : 1;
    fill->fillAmount = std::clamp(fill->fillAmount - share, 0.0f, 1.0f);
  }
  if (damageValue > 0) return;
  die();
}

void ZombieBehaviour::die() {
  isDead = true;
  cancelInvoke("ApplyDamageToPorV");
  trigger("Dead1");
  animationState = ZombieAnimations::dead1;
  AnimationBehaviour();
  world().destroy(gameObject(), 3);
  // The body falls: its blob follows it down rather than staying round the feet.
  if (auto* blob = gameObject().getComponent<ns::BlobShadow>()) blob->followsPose = true;
  if (GameController* gc = GameController::instance.get())
    gc->ShowKillTextEffect(ArrayExtensions::RandomItem(world().random(), deadText));
  if (RandomZombieSounds* sounds = RandomZombieSounds::instance.get()) sounds->PlayZombieDieSound();
  if (thisIsHead) {
    burst();
  } else {
    setAgentSpeed(0);
  }
  world().events().publish(ns::event::Kill{gameObject().name(), hitZone});
  if (LevelDetails* level = LevelDetails::_instance.get()) level->CheckZombieCount();
}

// The head variant bursts: an acid blast takes its place under the same parent.
void ZombieBehaviour::burst() {
  const ns::GameObject* acid = world().resource("AcidBomb");
  if (!acid) {
    logError("resource 'AcidBomb' is missing; the head dies without a blast");
  } else {
    ns::GameObject& blast = world().instantiate(*acid, gameObject().parent());
    blastEffect = &blast;
    blast.transform().setLocalPosition(transform().localPosition());
  }
  gameObject().setActive(false);
}
