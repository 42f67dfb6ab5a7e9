#pragma once
// One zombie: animator states, navigation to its target, bites, damage and death.
#include <array>
#include <optional>
#include <string>

#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class CharacterController;

enum class ZombieAnimations {
  idle = 0,
  walk = 1,
  run = 2,
  attack = 3,
  dead1 = 4,
  crawlIdle = 5,
  crawlWalk = 6,
  crawlAttack = 7,
  crawlDead = 8,
  arise = 9
};
enum class AttackBehaviour { attackToPlayer = 0, attackToVictim = 1, none = 2 };

// Laid out for the per-frame passes (a mission runs a thousand of these, whose data does not stay
// in the cache between passes): the object starts on a cache line; the flags every pass tests fill
// the rest of the component's first line, the update and the distance check read the next (the
// agent, the states and speeds, the destination last asked for), the update and the late update
// share the third (the player, the bar) and the late update reads the fourth (the head, the part
// holding it, the camera). What only damage, death or the start reads comes after.
class alignas(64) ZombieBehaviour : public ns::Component {
 public:
  bool isInCar = false;
  bool thisIsHead = false;

 private:
  bool barTurnDue_ = false;  // this frame's update asked for the bar to face the camera
  bool startAttacking = false;
  bool isDead = false;
  bool attacked = false;
  ns::Ref<ns::NavMeshAgent> myAgent;

 public:
  ZombieAnimations animationState = ZombieAnimations::idle;
  AttackBehaviour attackbehaviourState = AttackBehaviour::attackToPlayer;
  float walkSpeed = 1;
  float runSpeed = 10;

 private:
  std::optional<ns::Vec3> askedFor_;  // the destination last asked of the agent
  // The agent as this frame's update found it through `myAgent`, until this frame's late update (or
  // a disable): components are freed only at the end of a frame, so the distance check in between
  // needs no second look at the reference's liveness.
  ns::NavMeshAgent* agentNow_ = nullptr;
  ns::Ref<CharacterController> myPlayer;

 public:
  ns::Ref<ns::GameObject> HealthBar;
  int applyDamageToPlayer = 20;  ///< designer value; the bite deals a fixed amount
  float damageValue = 50;

 private:
  float damageValueWhenStart = 50;
  ns::Ref<ns::GameObject> head_;  // the first part tagged "Head", which the bar rides above
  ns::Ref<ns::GameObject> headHolder_;  // the head's parent when it was found: a prefetch hint only
  ns::Ref<ns::Camera> camera_;    // the main camera the bar last faced

 public:
  inline static int deadIndex = 1;
  inline static int attackIndex = 1;
  inline static int ariseIndex = 1;

  void ApplyDamage(float damageVal);
  /// ApplyDamage by a shot that hit the collider tagged `zone`; a kill tells of the zone.
  void applyHit(float damageVal, std::string zone);
  void AnimationBehaviour();
  void StartAttacking();
  void CheckAttackDistance();
  void ApplyDamageToPorV();
  bool dead() const { return isDead; }

  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;
  void onDisable() override;
  void prefetchFor(Pass pass) const override;

 private:
  static ns::GameObject* findHead(ns::GameObject& from);
  const ns::GameObject* viewer();
  void trigger(const char* name);
  void setAgentSpeed(float s);
  void playDeath();
  void headForTarget();
  void die();
  void burst();

  ns::Ref<ns::Animator> anim;
  ns::Ref<ns::UIImage> healthFiller;
  ns::Ref<ns::GameObject> blastEffect;
  std::string hitZone;  // tag of the collider the last shot hit; empty for other damage
  static inline const std::array<std::string, 8> deadText = {
      "Excellent Shot.", "Fantastic.", "Awsome.", "Good shot.", "crazy.", "Amazing.", "Marvelous.", "Tricky shot."};
};
