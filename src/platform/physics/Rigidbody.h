#pragma once
// A rigid body: the colliders on its object and below it form one simulated shape. Dynamic bodies are
// moved by the physics step and write their pose back to the transform; kinematic bodies follow their
// transform. The centre of mass is the object's origin.
#include "platform/core/Component.h"
#include "platform/physics/PhysicsHandle.h"

namespace ns {

class PhysicsWorld;

/// How a force or torque is applied.
enum class ForceMode {
  Force,           ///< continuous, N (N m): spread over the next physics step
  Acceleration,    ///< continuous, m/s^2, mass ignored
  Impulse,         ///< instant, N s
  VelocityChange,  ///< instant, m/s, mass ignored
};

class Rigidbody : public Component {
 public:
  float mass = 1;             ///< kg
  float drag = 0;             ///< linear velocity decays as e^(-drag t)
  float angularDrag = 0.05f;  ///< angular velocity decays as e^(-angularDrag t)
  bool useGravity = true;
  bool isKinematic = false;     ///< follows its transform; pushes dynamic bodies, is not pushed
  bool freezeRotation = false;  ///< no rotation from the simulation

  /// World-space linear velocity, m/s (for a kinematic body: as measured over the last step).
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  /// World-space angular velocity, rad/s.
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);

  /// World-axis force through the centre of mass.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// World-axis torque.
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  /// Force along the body's own axes.
  void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// Torque about the body's own axes.
  void addRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  /// Force at a world point (adds a torque when off the centre).
  void addForceAtPosition(const Vec3& force, const Vec3& point, ForceMode mode = ForceMode::Force);

  bool isSleeping() const;
  void wakeUp();

  PhysicsHandle handle() const { return handle_; }
  bool registered() const;

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend struct PhysicsWorldImpl;
  PhysicsWorld* physics_ = nullptr;
  PhysicsHandle handle_;
  Vec3 velocity_{0};  // kept while unregistered
  Vec3 angularVelocity_{0};
};

}  // namespace ns
