/*
 * Caches a world pose for each transform and recomputes it only on demand. Setters store local
 * values and mark the subtree stale; the next read recomputes the stale links from the topmost one
 * down, stamps each pose and lists the child with its parent, which is how a later marking finds
 * it. Counters in the World tell others that something moved. For objects moved in fixed steps, a
 * correction laid over the current pose gives the one to draw.
 */
#include "platform/core/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace ns {

namespace {
const Transform* parentOf(const Transform& t) {
  GameObject* p = t.gameObject().parent();
  return p ? &p->transform() : nullptr;
}
}  // namespace

void Transform::setLocalRotation(const Quat& q) {
  localRotation_ = glm::normalize(q);
  changed();
}

void Transform::setLocalScale(const Vec3& s) {
  // Compared before the store, so writing the same scale again counts no structure change, though
  // it still marks the pose stale.
  if (structureWatched_ && s != localScale_) ++owner_->world().structureChanges_;
  localScale_ = s;
  touch();
}

void Transform::touch() {
  widenAncestors();
  changed();
}

void Transform::reparented() {
  if (structureWatched_) ++owner_->world().structureChanges_;
  touch();
}

void Transform::noteFreshChild(const Transform& child) const {
  // Set on overflow too, so later recomputes do not note this child again before the next marking.
  child.listedFresh_ = true;
  if (freshOverflow_) return;
  for (const Transform*& kid : freshKids_)
    if (!kid) {
      kid = &child;
      return;
    }
  freshOverflow_ = true;  // more than two: marking visits every child
}

void Transform::leaving(const Transform& parent) {
  // An overflowed child may sit in neither slot. Clearing its flag is then enough, since the
  // parent will walk whatever children it has.
  if (!listedFresh_) return;
  listedFresh_ = false;
  for (const Transform*& kid : parent.freshKids_)
    if (kid == this) kid = nullptr;
}

void Transform::widenAncestors() {
  // A descendant's origin lies within |local position| + (largest scale factor) * reach of its
  // parent's origin, in the parent's frame: rotations turn offsets without lengthening them.
  const Transform* t = this;
  for (GameObject* p = owner_->parent(); p; p = p->parent()) {
    // With a local position 3 long, a largest scale factor of 2 and a reach of 1, the parent needs
    // a reach of 3 + 2 * 1 = 5.
    const Vec3 s = glm::abs(t->localScale_);
    const float need = glm::length(t->localPosition_) + std::max(s.x, std::max(s.y, s.z)) * t->reach_;
    Transform& pt = p->transform();
    // This ancestor's reach does not change, so nothing above it can need widening either.
    if (need <= pt.reach_) return;
    pt.reach_ = need;
    if (pt.watched_) ++owner_->world().watchedPoseChanges_;
    t = &pt;
  }
}

void Transform::changed() {
  // Counted even when the transform is stale already, because correction() compares this number to
  // see whether its result still holds.
  ++owner_->world().transformChanges_;
  markStale();
  World& w = owner_->world();
  // The first move inside a fixed step starts the tracking. A later move outside one only flags
  // the motion, and interpolated() passes it over until the next step records a new start.
  if (w.time().inFixedStep) {
    if (!motion_) w.trackFixedMotion(*this);
  } else if (motion_) {
    motion_->teleported = true;
  }
}

void Transform::markStale() {
  if (stale_) return;  // its subtree is stale already
  stale_ = true;
  if (watched_) ++owner_->world().watchedPoseChanges_;
  if (freshOverflow_) {
    freshOverflow_ = false;
    for (const auto& child : owner_->children()) {
      child->transform().listedFresh_ = false;
      child->transform().markStale();
    }
  }
  // A child in neither slot has not been read since the last marking and is stale already. After
  // an overflow the slots still hold children marked just above; for those this merely empties the
  // slots.
  for (const Transform*& kid : freshKids_) {
    if (!kid) continue;
    Transform& k = const_cast<Transform&>(*kid);
    kid = nullptr;
    k.listedFresh_ = false;
    k.markStale();
  }
}

const Transform* Transform::interpolated() const {
  // A teleported transform does not end the search: a tracked ancestor above it can still carry
  // it.
  for (const Transform* t = this; t; t = parentOf(*t))
    if (t->motion_ && !t->motion_->teleported) return t;
  return nullptr;
}

const Transform::Motion& Transform::correction() const {
  Motion& m = *motion_;
  const World& w = owner_->world();
  // The caller must have found motion_ set. The result is reused within a frame until any
  // transform in the world changes.
  if (m.frame == w.time().frameCount && m.changes == w.transformChanges_) return m;
  m.frame = w.time().frameCount;
  m.changes = w.transformChanges_;
  const float a = w.time().interpolationFraction;
  const Vec3 p = glm::mix(m.fromPosition, m.toPosition, a);
  const Quat r = glm::slerp(m.fromRotation, m.toRotation, a);
  const glm::mat4 drawn = glm::translate(glm::mat4(1), p) * glm::mat4_cast(r) * glm::scale(glm::mat4(1), lossyScale());
  // Applied from the left, in world space, so one correction also carries every descendant. Moving
  // from x = 0 to x = 4 at fraction 0.25 draws at 1, a shift of -3 from a current pose at 4.
  m.correction = drawn * glm::inverse(localToWorldMatrix());
  m.correctionRotation = r * glm::inverse(rotation());
  return m;
}

glm::mat4 Transform::drawMatrix() const {
  const Transform* t = interpolated();
  return t ? t->correction().correction * localToWorldMatrix() : localToWorldMatrix();
}

Quat Transform::drawRotation() const {
  const Transform* t = interpolated();
  return t ? glm::normalize(t->correction().correctionRotation * rotation()) : rotation();
}

const Transform::Pose& Transform::recompute() const {
  const Transform* p = parentOf(*this);
  // Recurses up the chain, so the parent's pose is current before it is used here.
  const Pose* up = p ? &p->pose() : nullptr;
  if (up) {
    if (!listedFresh_) p->noteFreshChild(*this);
    // The parent's matrix times the local one, both affine (bottom row 0 0 0 1): the local matrix's
    // zero row and the product's bottom row are left out, in the order of the full product.
    const glm::mat4& m = up->matrix;
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    for (int c = 0; c < 3; ++c) {
      const Vec3 col = r[c] * localScale_[c];
      pose_.matrix[c] = m[0] * col.x + m[1] * col.y + m[2] * col.z;
    }
    // The offset is a point, not a direction, so the parent's own offset m[3] is added.
    pose_.matrix[3] = m[0] * localPosition_.x + m[1] * localPosition_.y + m[2] * localPosition_.z + m[3];
    pose_.rotation = up->rotation * localRotation_;
    // Multiplied factor by factor: shear from a rotated child under an uneven scale shows in the
    // matrix but not here.
    pose_.scale = up->scale * localScale_;
  } else {
    pose_.matrix = localMatrix();
    pose_.rotation = localRotation_;
    pose_.scale = localScale_;
  }
  pose_.stamp = ++owner_->world().poseStamps_;
  stale_ = false;
  return pose_;
}

glm::mat4 Transform::localMatrix() const {
  // Translation * rotation * scale, written out: the rotation's columns scaled, then the offset.
  const glm::mat3 r = glm::mat3_cast(localRotation_);
  glm::mat4 m(1);
  m[0] = Vec4(r[0] * localScale_.x, 0);
  m[1] = Vec4(r[1] * localScale_.y, 0);
  m[2] = Vec4(r[2] * localScale_.z, 0);
  m[3] = Vec4(localPosition_, 1);
  return m;
}

Vec3 Transform::position() const { return Vec3(pose().matrix[3]); }

Vec3 Transform::peekPosition() const {
  Vec3 p(0);  // the point, in the frame of `t`'s parent once `t` is passed
  const Transform* t = this;
  // A child at local x = 1 under a stale root at x = 10 with scale 2 gives p = 1, then 10 + 2 * 1
  // = 12.
  while (t->stale_) {
    p = t->localPosition_ + t->localRotation_ * (t->localScale_ * p);
    t = parentOf(*t);
    if (!t) return p;
  }
  return Vec3(t->pose_.matrix * Vec4(p, 1));
}

void Transform::setPosition(const Vec3& pos) {
  const Transform* p = parentOf(*this);
  setLocalPosition(p ? Vec3(glm::inverse(p->localToWorldMatrix()) * Vec4(pos, 1)) : pos);
}

Quat Transform::rotation() const { return pose().rotation; }

void Transform::setRotation(const Quat& q) {
  const Transform* p = parentOf(*this);
  // Solves parent * local = q for the local rotation.
  setLocalRotation(p ? glm::inverse(p->rotation()) * q : q);
}

Vec3 Transform::lossyScale() const { return pose().scale; }

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 dir = target - position();
  // Too close to give a direction, so the rotation stays as it is.
  if (glm::length(dir) < 1e-6f) return;
  setRotation(lookRotation(dir, worldUp));
}

void Transform::translate(const Vec3& delta, Space space) {
  // For Self, the offset is turned by the world rotation but not scaled, so its length is in world
  // units.
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
  const Quat r = quatFromEuler(eulerDegrees);
  if (space == Space::Self) {
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    setLocalRotation(localRotation_ * r);
  } else {
    setRotation(r * rotation());
  }
}

void Transform::rotateAround(const Vec3& axis, float degrees, Space space) {
  // The axis must not be zero, as normalizing divides by its length. Only the rotation changes,
  // never the position.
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
