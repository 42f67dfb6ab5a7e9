#include "platform/physics/CharacterMover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/physics/detail/CapsuleSweep.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace ns {

NS_REGISTER_COMPONENT(CharacterMover) {
  t.field("center", &Collider::center);
  t.field("radius", &CharacterMover::radius, {0.01, 100});
  t.field("height", &CharacterMover::height, {0.01, 100});
  t.field("slopeLimit", &CharacterMover::slopeLimit, {0, 90});
  t.field("stepOffset", &CharacterMover::stepOffset, {0, 100});
  t.field("skinWidth", &CharacterMover::skinWidth, {0, 10});
}

namespace {
constexpr int kMaxSlides = 4;
constexpr float kBelowY = 0.05f;           // a contact normal this far up is ground-side, down is ceiling-side
constexpr float kPenetrationSlop = 1e-3f;  // m of overlap left alone
constexpr float kParallel = 1e-4f;         // hits this close to the motion's plane do not block it
constexpr float kApart = 1e-3f;            // m between boxes that keeps a shape out of a sweep's way

enum class Pass { Up, Side, Down };

// What the mover collides with: solid shapes outside its own object's subtree on layers that meet its own.
// A shape that blocks is brought to its pose (PhysicsWorldImpl::catchUp) before anything looks at it.
bool blocks(const PhysicsWorldImpl& impl, const btCollisionObject& o, const btCollisionObject* self,
            const GameObject& owner) {
  if (&o == self || (o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
  if (!impl.layersCollide(owner.layer(), impl.layerOf(o))) return false;
  const ContactSide side = impl.resolve(&o, -1);
  if (side.collider < 0 && side.body < 0) return false;
  const GameObject& other =
      side.body >= 0 ? impl.bodies[side.body].comp->gameObject() : impl.colliders[side.collider].comp->gameObject();
  if (&other == &owner || other.isDescendantOf(owner)) return false;
  impl.catchUp(o);
  return true;
}

// The capsule's box at the start of a sweep (or at a contact test) and the way it moves. A shape wholly
// beyond that box on some axis the motion does not go along towards it cannot be met on the way (the
// floor under an upward or sideways sweep, the ceiling over a downward one): the exact test is skipped.
struct Reach {
  btVector3 lo, hi;
  btVector3 motion{0, 0, 0};
  bool excludes(const btCollisionObject& o) const {
    btVector3 olo, ohi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), olo, ohi);
    for (int k = 0; k < 3; ++k) {
      if (motion[k] <= 0 && olo[k] > hi[k] + kApart) return true;
      if (motion[k] >= 0 && ohi[k] < lo[k] - kApart) return true;
    }
    return false;
  }
};

btVector3 lower(btVector3 a, const btVector3& b) {
  a.setMin(b);
  return a;
}
btVector3 upper(btVector3 a, const btVector3& b) {
  a.setMax(b);
  return a;
}

bool boxesMeet(const btVector3& alo, const btVector3& ahi, const btVector3& blo, const btVector3& bhi) {
  for (int k = 0; k < 3; ++k)
    if (alo[k] > bhi[k] || ahi[k] < blo[k]) return false;
  return true;
}

// A shape a move may meet, with its broadphase box (a figure's members carry the figure's).
struct NearShape {
  const btCollisionObject* object;
  btVector3 lo, hi;
};

// What a move may meet, gathered from the broadphase once per move over the box the move may look
// into: every shape there but the mover (for the standing-still check, in the tree's order) and those
// that block it. Every sweep, contact test and ray of the move runs over `blocking`; one whose box
// leaves `lo`..`hi` (after a long push out of an overlap) gathers again first (Sweeper::cover).
struct Nearby {
  btVector3 lo{0, 0, 0}, hi{0, 0, 0};
  std::vector<NearShape> all;
  std::vector<NearShape> blocking;
  bool covers(const btVector3& blo, const btVector3& bhi) const {
    for (int k = 0; k < 3; ++k)
      if (blo[k] < lo[k] || bhi[k] > hi[k]) return false;
    return true;
  }
};

void gather(PhysicsWorldImpl& impl, const btCollisionObject* self, const GameObject& owner, const btVector3& lo,
            const btVector3& hi, Nearby& out);

struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to),
        dir_((to - from).normalized()) {}
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btVector3 n = normalInWorldSpace
                            ? r.m_hitNormalLocal
                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir_) > -kParallel) return 1;  // grazing or moving away: not in the way
    return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
  }

 private:
  btVector3 dir_;
};

struct PenetrationCallback final : btCollisionWorld::ContactResultCallback {
  explicit PenetrationCallback(const btCollisionObject* self) : self_(self) {}
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const float depth = -cp.getDistance();
    if (depth <= kPenetrationSlop || depth <= deepest) return 0;
    deepest = depth;
    // The normal points from the second object to the first: out of the obstacle when we are first.
    push = w0->getCollisionObject() == self_ ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    return 0;
  }
  float deepest = 0;
  btVector3 push{0, 0, 0};

 private:
  const btCollisionObject* self_;
};

// One move of the capsule centre: sweeps, slides and the step and slope rules.
struct Sweeper {
  PhysicsWorldImpl& impl;
  btCollisionObject* self;
  const btConvexShape* capsule;
  const GameObject& owner;
  Nearby& near;
  physics_detail::UprightCapsule shape;
  float skin;
  float minWalkY;  // cos(slope limit)
  float bottom;    // m from the capsule centre down to its lowest point
  unsigned flags = 0;
  bool landedWalkable = false;
  float landedAt = 0;       // height of the down pass's contact
  bool restsOnHit = false;  // the down pass ended on a contact below the capsule

  Reach reachAt(const Vec3& c) const {
    const float r = static_cast<const btCapsuleShape*>(capsule)->getRadius();
    const btVector3 half(r, bottom, r);
    return {toBt(c) - half, toBt(c) + half};
  }

  // Gathers again, over both boxes, when a test's box leaves what was gathered.
  void cover(const btVector3& lo, const btVector3& hi) const {
    if (!near.covers(lo, hi)) gather(impl, self, owner, lower(near.lo, lo), upper(near.hi, hi), near);
  }

  bool sweep(const Vec3& from, const Vec3& to, float& fraction, Vec3& normal, Vec3& point) const {
    Reach reach = reachAt(from);
    reach.motion = toBt(to - from);
    SweepCallback cb(toBt(from), toBt(to));
    const btTransform start(btQuaternion(0, 0, 0, 1), toBt(from)), end(btQuaternion(0, 0, 0, 1), toBt(to));
    const btVector3 lo = lower(reach.lo, reach.lo + reach.motion), hi = upper(reach.hi, reach.hi + reach.motion);
    cover(lo, hi);
    sweepNear(start, end, lo, hi, reach, cb);
    if (!cb.hasHit()) return false;
    fraction = cb.m_closestHitFraction;
    normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
    point = toGlm(cb.m_hitPointWorld);
    return true;
  }

  // The sweep over the gathered shapes: exact for boxes, spheres and upright capsules, the library's
  // cast for any other shape; the callback sees each hit as the library's sweep would hand it over.
  void sweepNear(const btTransform& start, const btTransform& end, const btVector3& lo, const btVector3& hi,
                 const Reach& reach, SweepCallback& cb) const {
    const btVector3 motion = end.getOrigin() - start.getOrigin();
    for (const NearShape& n : near.blocking) {
      const btCollisionObject* o = n.object;
      if (!boxesMeet(n.lo, n.hi, lo, hi) || reach.excludes(*o)) continue;
      physics_detail::CapsuleHit hit;
      switch (physics_detail::sweepUprightCapsule(shape, start.getOrigin(), motion, *o->getCollisionShape(),
                                                  o->getWorldTransform(), hit)) {
        case physics_detail::SweepOutcome::Unsupported:
          btCollisionWorld::objectQuerySingle(capsule, start, end, const_cast<btCollisionObject*>(o),
                                              o->getCollisionShape(), o->getWorldTransform(), cb, 0);
          break;
        case physics_detail::SweepOutcome::Hit:
          if (hit.fraction < cb.m_closestHitFraction) {
            btCollisionWorld::LocalConvexResult r(o, nullptr, hit.normal, hit.point, hit.fraction);
            cb.addSingleResult(r, true);
          }
          break;
        case physics_detail::SweepOutcome::Miss:
          break;
      }
    }
  }

  // A contact on an edge has a slanted normal; the face behind the contact point decides walkability.
  bool surfaceWalkable(const Vec3& point, const Vec3& n) const {
    if (n.y >= minWalkY) return true;
    Vec3 into(-n.x, 0, -n.z);
    if (glm::length(into) < 1e-4f) return false;
    into = glm::normalize(into) * 0.02f;
    const btVector3 from = toBt(point + into + Vec3(0, 0.05f, 0)), to = toBt(point + into - Vec3(0, 0.1f, 0));
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    const btVector3 lo = lower(from, to), hi = upper(from, to);
    cover(lo, hi);
    const btTransform start(btQuaternion(0, 0, 0, 1), from), end(btQuaternion(0, 0, 0, 1), to);
    for (const NearShape& o : near.blocking)
      if (boxesMeet(o.lo, o.hi, lo, hi))
        btCollisionWorld::rayTestSingle(start, end, const_cast<btCollisionObject*>(o.object),
                                        o.object->getCollisionShape(), o.object->getWorldTransform(), ray);
    return ray.hasHit() && ray.m_hitNormalWorld.normalized().y() >= minWalkY;
  }

  Vec3 recover(Vec3 c) const {
    for (int i = 0; i < 4; ++i) {
      self->setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), toBt(c)));
      PenetrationCallback cb(self);
      btVector3 lo, hi;
      self->getCollisionShape()->getAabb(self->getWorldTransform(), lo, hi);
      cover(lo, hi);
      contactNear(c, lo, hi, cb);
      if (cb.deepest <= 0) break;
      c += toGlm(cb.push) * (cb.deepest + kPenetrationSlop);
    }
    return c;
  }

  // The contact test over the gathered shapes. A pair the exact distance shows apart cannot be pushed
  // out of, so only overlapping pairs (and shapes of other kinds) go through the library's test.
  void contactNear(const Vec3& c, const btVector3& lo, const btVector3& hi, PenetrationCallback& cb) const {
    const Reach reach = reachAt(c);
    for (const NearShape& n : near.blocking) {
      const btCollisionObject* o = n.object;
      if (!boxesMeet(n.lo, n.hi, lo, hi) || reach.excludes(*o)) continue;  // apart: no overlap to push out of
      float gap;
      if (physics_detail::uprightCapsuleDistance(shape, toBt(c), *o->getCollisionShape(), o->getWorldTransform(),
                                                 gap) &&
          gap >= 0)
        continue;
      impl.dynamics.contactPairTest(self, const_cast<btCollisionObject*>(o), cb);
    }
  }

  void note(const Vec3& n) {
    if (n.y >= kBelowY)
      flags |= CharacterMover::Below;
    else if (n.y <= -kBelowY)
      flags |= CharacterMover::Above;
    else
      flags |= CharacterMover::Sides;
  }

  Vec3 slide(Vec3 c, Vec3 motion, Pass pass, bool stepping) {
    const Vec3 intended = motion;
    for (int i = 0; i < kMaxSlides; ++i) {
      const float len = glm::length(motion);
      if (len < 1e-6f) break;
      const Vec3 dir = motion / len;
      float f;
      Vec3 n, point;
      if (!sweep(c, c + motion, f, n, point)) {
        c += motion;
        break;
      }
      const float travel = std::max(0.0f, f * len - skin);
      c += dir * travel;
      note(n);
      if (pass == Pass::Up) break;
      if (pass == Pass::Down) {
        landedWalkable = surfaceWalkable(point, n);
        landedAt = point.y;
        // Resting a skin's width above what it landed on: a probe from here would find that first.
        restsOnHit = n.y >= kBelowY;
        if (landedWalkable || stepping) break;  // steep ground slides the capsule down it
        restsOnHit = false;
      }
      Vec3 plane = n;
      if (pass == Pass::Side && n.y < minWalkY) {
        // Too steep to walk: a wall, whose slant must not lift the capsule.
        const Vec3 flat(n.x, 0, n.z);
        if (glm::length(flat) > 1e-4f) plane = glm::normalize(flat);
      }
      Vec3 rest = dir * (len - travel);
      rest -= plane * glm::dot(rest, plane);
      if (glm::dot(rest, intended) <= 0) break;  // would turn back: stop in the corner
      motion = rest;
    }
    return c;
  }

  bool probeGround(const Vec3& c) const {
    float f;
    Vec3 n, point;
    return sweep(c, c - Vec3(0, 3 * skin + 0.005f, 0), f, n, point) && n.y >= kBelowY;
  }
};

// Everything whose broadphase box meets `lo`..`hi`, but the mover itself, with its box.
struct NearCollector final : btBroadphaseAabbCallback {
  NearCollector(const PhysicsWorldImpl& impl, const btCollisionObject* self) : impl_(impl), self_(self) {}
  bool process(const btBroadphaseProxy* proxy) override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self_) return true;
    impl_.catchUp(*o);
    found.push_back({o, proxy->m_aabbMin, proxy->m_aabbMax});
    return true;
  }
  std::vector<NearShape> found;

 private:
  const PhysicsWorldImpl& impl_;
  const btCollisionObject* self_;
};

// Gathers the shapes in `lo`..`hi` (world m) once for the whole move.
void gather(PhysicsWorldImpl& impl, const btCollisionObject* self, const GameObject& owner, const btVector3& lo,
            const btVector3& hi, Nearby& out) {
  NearCollector collector(impl, self);
  out.lo = lo;
  out.hi = hi;
  impl.broadphase.aabbTest(out.lo, out.hi, collector);
  out.all = std::move(collector.found);
  // A closed figure's members, with the figure's box (an open figure's have entries of their own).
  impl.figuresIn(out.lo, out.hi, [&](int gi) {
    const AnchorGroup* g = impl.closedFigure(gi);
    if (!g) return;
    for (int m : g->members) {
      const ColliderSlot& s = impl.colliders[static_cast<std::size_t>(m)];
      impl.catchUp(*s.object);
      out.all.push_back({s.object.get(), s.boxLo, s.boxHi});
    }
  });
  out.blocking.clear();
  for (const NearShape& n : out.all)
    if (blocks(impl, *n.object, self, owner)) out.blocking.push_back(n);
}

// What lay near, in address order, with each shape's box and pose: the standing-still check's key.
void nearShapes(const Nearby& near, std::vector<std::uintptr_t>& ids, std::vector<Vec3>& boxes) {
  std::vector<NearShape> found = near.all;
  std::sort(found.begin(), found.end(), [](const NearShape& a, const NearShape& b) { return a.object < b.object; });
  ids.clear();
  boxes.clear();
  for (const NearShape& n : found) {
    ids.push_back(reinterpret_cast<std::uintptr_t>(n.object));
    boxes.push_back(toGlm(n.lo));
    boxes.push_back(toGlm(n.hi));
    // Moving shapes keep a grown box while they stay inside it, so their pose counts too.
    const btTransform& pose = n.object->getWorldTransform();
    boxes.push_back(toGlm(pose.getOrigin()));
    for (int r = 0; r < 3; ++r) boxes.push_back(toGlm(pose.getBasis()[r]));
  }
}

struct Attempt {
  Vec3 end;
  unsigned flags;
  bool grounded;
  bool badStep;
};

Attempt attempt(Sweeper s, const Vec3& c, const Vec3& horizontal, float dy, float step) {
  Vec3 p = c;
  const float up = step + std::max(dy, 0.0f);
  if (up > 0) p = s.slide(p, Vec3(0, up, 0), Pass::Up, false);
  const float stepRaised = std::min(step, p.y - c.y);
  p = s.slide(p, horizontal, Pass::Side, false);
  const float down = std::max(stepRaised, 0.0f) + std::max(-dy, 0.0f);
  s.landedWalkable = false;
  s.restsOnHit = false;
  if (down > 0) p = s.slide(p, Vec3(0, -down, 0), Pass::Down, step > 0);
  Attempt a{p, s.flags, s.restsOnHit || s.probeGround(p), false};
  // A step that left the capsule higher must have landed on walkable ground (or slopes could be climbed)
  // no higher than the step offset (or the rounded bottom would ride up onto any ledge's edge).
  const bool gained = p.y > c.y + 1e-3f;
  a.badStep = step > 0 && gained && (!s.landedWalkable || s.landedAt - (c.y - s.bottom) > step + s.skin);
  return a;
}
}  // namespace

ColliderShape CharacterMover::description() const {
  ColliderShape s;
  s.kind = ColliderShape::Kind::Capsule;
  s.center = center;
  s.radius = radius;
  s.height = height;
  s.axis = 1;
  return s;
}

void CharacterMover::onDisable() {
  Collider::onDisable();
  velocity_ = Vec3(0);
  rest_.valid = false;
}

void CharacterMover::move(const Vec3& delta) {
  if (!isActiveAndEnabled() || !registered()) return;
  PhysicsWorldImpl& impl = physics()->impl();
  impl.prepareQuery();                                  // the sweeps see shapes as they are now
  impl.poseCollider(static_cast<int>(handle().index));  // size and pose as the fields say now
  ColliderSlot* slot = impl.collider(handle());
  if (!slot || !slot->object) return;
  Transform& t = transform();
  const Vec3 start = t.position();
  const Vec3 offset = center.get() * t.lossyScale();
  const auto* capsule = static_cast<const btCapsuleShape*>(slot->shape.get());
  // The box the move may look into: the capsule grown by the step, the step offset and the skin.
  const float halfHeight = capsule->getHalfHeight() + capsule->getRadius();
  const Vec3 reach = Vec3(capsule->getRadius(), halfHeight, capsule->getRadius()) +
                     Vec3(glm::length(delta) + std::max(stepOffset, 0.0f) + skinWidth + 0.1f);
  // A character standing still asks for the same small fall every step: when nothing near it has
  // changed since the step that left it resting there, that step's result stands.
  // Every sweep, contact test and ray of the move runs over what one broadphase look finds there.
  Nearby near;
  gather(impl, slot->object.get(), gameObject(), toBt(start + offset - reach), toBt(start + offset + reach), near);
  std::vector<std::uintptr_t> ids;
  std::vector<Vec3> boxes;
  if (rest_.valid && delta == rest_.delta && start == rest_.position && shapeKey() == rest_.shape &&
      offset == rest_.scaledCenter) {
    nearShapes(near, ids, boxes);
    if (ids == rest_.ids && boxes == rest_.boxes) {
      velocity_ = Vec3(0);
      slot->velocity = velocity_;
      return;
    }
  }
  Sweeper s{impl,
            slot->object.get(),
            capsule,
            gameObject(),
            near,
            {capsule->getRadius(), capsule->getHalfHeight()},
            std::max(skinWidth, 1e-4f),
            std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f))),
            halfHeight};
  const Vec3 c = s.recover(start + offset);
  const Vec3 horizontal(delta.x, 0, delta.z);
  const bool tryStep = grounded_ && stepOffset > 0 && glm::length(horizontal) > 1e-6f;
  Attempt a = attempt(s, c, horizontal, delta.y, tryStep ? stepOffset : 0);
  if (a.badStep) a = attempt(s, c, horizontal, delta.y, 0);
  const std::uint64_t changesBefore = world().watchedPoseChanges();
  t.setPosition(a.end - offset);
  grounded_ = a.grounded;
  flags_ = a.flags;
  const float dt = world().time().deltaTime;  // fixedDeltaTime inside fixed steps
  velocity_ = dt > 0 ? (t.position() - start) / dt : Vec3(0);
  slot->velocity = velocity_;
  slot->posed = false;  // the capsule goes where the transform now is
  impl.poseCollider(static_cast<int>(handle().index));
  impl.ownMoveSynced(*this, changesBefore);
  rest_.valid = grounded_ && t.position() == start;
  if (rest_.valid) {
    rest_.position = start;
    rest_.delta = delta;
    rest_.shape = shapeKey();
    rest_.scaledCenter = offset;
    if (ids.empty() && boxes.empty()) nearShapes(near, ids, boxes);
    rest_.ids = std::move(ids);
    rest_.boxes = std::move(boxes);
  }
}

}  // namespace ns
