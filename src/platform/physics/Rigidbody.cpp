/*
 * Registers the rigid body's fields and passes its velocities, forces and wake-ups to the Bullet
 * body the physics world holds for it. Enabling adds the component to the world it finds;
 * disabling takes it out. In between, calls look the Bullet body up afresh through the handle, so
 * no pointer to it is kept. Without a body, reads return the stored velocities, setters only
 * store, and forces are dropped.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace ns {

NS_REGISTER_ENUM(ForceMode, {{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});
NS_REGISTER_COMPONENT(Rigidbody) {
  t.field("mass", &Rigidbody::mass, {0, 1e6});
  t.field("drag", &Rigidbody::drag, {0, 1e6});
  t.field("angularDrag", &Rigidbody::angularDrag, {0, 1e6});
  t.field("useGravity", &Rigidbody::useGravity);
  t.field("isKinematic", &Rigidbody::isKinematic);
  t.field("freezeRotation", &Rigidbody::freezeRotation);
}

namespace {
// Null when there is no world, the handle finds no slot, or the slot holds no Bullet body; callers
// must test it.
btRigidBody* bodyOf(PhysicsWorld* physics, const PhysicsHandle& h) {
  if (!physics) return nullptr;
  BodySlot* b = physics->impl().body(h);
  return b ? b->body.get() : nullptr;
}

// Forces act as the mode says; the continuous ones are spread over the next step by the library.
void push(btRigidBody& body, const btVector3& f, ForceMode mode, bool torque) {
  body.activate(true);
  // Bullet stores the inverse mass, 0 for a body forces cannot move, hence the guard. An inverse
  // mass of 0.5 gives 2 kg, so an acceleration of 3 is applied as a force of 6.
  const btScalar mass = body.getInvMass() > 0 ? 1 / body.getInvMass() : 0;
  switch (mode) {
    case ForceMode::Force:
      torque ? body.applyTorque(f) : body.applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      if (torque)
        body.applyTorque(body.getInvInertiaTensorWorld().inverse() * f);
      else
        body.applyCentralForce(f * mass);
      break;
    case ForceMode::Impulse:
      torque ? body.applyTorqueImpulse(f) : body.applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      if (torque)
        body.setAngularVelocity(body.getAngularVelocity() + f);
      else
        body.setLinearVelocity(body.getLinearVelocity() + f);
      break;
  }
}
}  // namespace

bool Rigidbody::registered() const { return physics_ && physics_->alive(handle_); }

void Rigidbody::onEnable() {
  // A repeated enable must not add a second body.
  if (registered()) return;
  physics_ = findPhysics(*this);
  if (physics_) physics_->impl().addBody(*this);
}

void Rigidbody::onDisable() {
  if (registered()) physics_->impl().removeBody(handle_);
  handle_ = {};
}

// After a disable the handle is already reset, so this second pass removes nothing.
void Rigidbody::onDestroy() { Rigidbody::onDisable(); }

Vec3 Rigidbody::velocity() const {
  const btRigidBody* b = bodyOf(physics_, handle_);
  return b ? toGlm(b->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
  // Stored even when kinematic, though Bullet's velocity is then left alone and velocity() keeps
  // returning that while a body exists.
  velocity_ = v;
  if (btRigidBody* b = bodyOf(physics_, handle_); b && !isKinematic) {
    b->activate(true);
    b->setLinearVelocity(toBt(v));
  }
}

Vec3 Rigidbody::angularVelocity() const {
  const btRigidBody* b = bodyOf(physics_, handle_);
  return b ? toGlm(b->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  if (btRigidBody* b = bodyOf(physics_, handle_); b && !isKinematic) {
    b->activate(true);
    b->setAngularVelocity(toBt(w));
  }
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
  if (btRigidBody* b = bodyOf(physics_, handle_); b && !isKinematic) push(*b, toBt(force), mode, false);
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
  if (btRigidBody* b = bodyOf(physics_, handle_); b && !isKinematic) push(*b, toBt(torque), mode, true);
}

void Rigidbody::addRelativeForce(const Vec3& force, ForceMode mode) { addForce(transform().rotation() * force, mode); }

void Rigidbody::addRelativeTorque(const Vec3& torque, ForceMode mode) {
  addTorque(transform().rotation() * torque, mode);
}

// The lever arm is taken from the centre of mass: a force of 3 along +y, applied 2 m out along +x,
// adds a torque of 6 about +z.
void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode) {
  btRigidBody* b = bodyOf(physics_, handle_);
  if (!b || isKinematic) return;
  addForce(force, mode);
  // The torque of the off-centre part, in the same mode.
  addTorque(glm::cross(point - toGlm(b->getCenterOfMassPosition()), force), mode);
}

bool Rigidbody::isSleeping() const {
  const btRigidBody* b = bodyOf(physics_, handle_);
  return b && !b->isActive();
}

void Rigidbody::wakeUp() {
  if (btRigidBody* b = bodyOf(physics_, handle_)) b->activate(true);
}

}  // namespace ns
