#include "platform/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace ns {

namespace {
const Transform* parentOf(const Transform& t) {
  GameObject* p = t.gameObject().parent();
  return p ? &p->transform() : nullptr;
}
}  // namespace

void Transform::setLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); }

glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
  const Transform* p = parentOf(*this);
  return p ? p->localToWorldMatrix() * localMatrix() : localMatrix();
}

Vec3 Transform::position() const {
  const Transform* p = parentOf(*this);
  return p ? Vec3(p->localToWorldMatrix() * Vec4(localPosition_, 1)) : localPosition_;
}

void Transform::setPosition(const Vec3& pos) {
  const Transform* p = parentOf(*this);
  localPosition_ = p ? Vec3(glm::inverse(p->localToWorldMatrix()) * Vec4(pos, 1)) : pos;
}

Quat Transform::rotation() const {
  const Transform* p = parentOf(*this);
  return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(const Quat& q) {
  const Transform* p = parentOf(*this);
  localRotation_ = glm::normalize(p ? glm::inverse(p->rotation()) * q : q);
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parentOf(*this);
  return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 dir = target - position();
  if (glm::length(dir) < 1e-6f) return;
  setRotation(lookRotation(dir, worldUp));
}

void Transform::translate(const Vec3& delta, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
  const Quat r = quatFromEuler(eulerDegrees);
  if (space == Space::Self) {
    setLocalRotation(localRotation_ * r);
  } else {
    setRotation(r * rotation());
  }
}

void Transform::rotateAround(const Vec3& axis, float degrees, Space space) {
  const Quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  if (space == Space::Self) {
    setLocalRotation(localRotation_ * r);
  } else {
    setRotation(r * rotation());
  }
}

Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1)); }

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(localToWorldMatrix()) * Vec4(world, 1));
}

}  // namespace ns
