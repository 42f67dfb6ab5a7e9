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

class ZombieBehaviour : public ns::Component {
 public:
  ZombieAnimations animationState = ZombieAnimations::idle;
  AttackBehaviour attackbehaviourState = AttackBehaviour::attackToPlayer;
  float damageValue = 50;
  float walkSpeed = 1;
  float runSpeed = 10;
  ns::Ref<ns::GameObject> HealthBar;
  bool isInCar = false;
  bool thisIsHead = false;
  int applyDamageToPlayer = 20;  ///< designer value; the bite deals a fixed amount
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

 private:
  static ns::GameObject* findHead(ns::GameObject& from);
  const ns::GameObject* viewer();
  void trigger(const char* name);
  void setAgentSpeed(float s);
  void playDeath();
  void headForTarget();
  void die();
  void burst();

  bool isDead = false;
  std::string hitZone;  // tag of the collider the last shot hit; empty for other damage
  ns::Ref<ns::Animator> anim;
  ns::Ref<ns::NavMeshAgent> myAgent;
  ns::Ref<CharacterController> myPlayer;
  ns::Ref<ns::UIImage> healthFiller;
  float damageValueWhenStart = 50;
  bool startAttacking = false;
  bool attacked = false;
  ns::Ref<ns::GameObject> blastEffect;
  ns::Ref<ns::GameObject> head_;      // the first part tagged "Head", which the bar rides above
  bool barTurnDue_ = false;           // this frame's update asked for the bar to face the camera
  std::optional<ns::Vec3> askedFor_;  // the destination last asked of the agent
  ns::Ref<ns::Camera> camera_;        // the main camera the bar last faced
  static inline const std::array<std::string, 8> deadText = {
      "Excellent Shot.", "Fantastic.", "Awsome.", "Good shot.", "crazy.", "Amazing.", "Marvelous.", "Tricky shot."};
};
