#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/detail/PhysicsWorldImpl.h"

namespace ns {

using namespace physics_detail;

namespace {
constexpr float kContactSlop = 0.01f;  // m: a solid pair this close counts as touching
constexpr float kTriggerSlop = 1e-4f;  // m: trigger pairs must really overlap
constexpr float kMinExtent = 1e-3f;    // m: smallest half size a shape is built with
constexpr float kEntrySlack = 1e-5f;   // rounding allowed for where a ray enters a box
constexpr float kMovingMargin = 0.5f;  // m a moving shape's broadphase box is grown by (see updateBounds)
// m: the farthest an anchor's box may reach (AnchorGroup): a person-sized figure, not a crowd's parent.
constexpr float kMaxAnchorReach = 3;
constexpr float kRounding = 1e-4f;  // m: far above a float's rounding at a level's coordinates

// At least the largest factor by which the matrix's 3x3 part lengthens a vector: the square root of
// the largest row sum of |M^T M| (a bound on its largest eigenvalue), exact for a turned uniform scale.
float stretchBound(const glm::mat4& m) {
  const Vec3 c[3] = {Vec3(m[0]), Vec3(m[1]), Vec3(m[2])};
  float most = 0;
  for (int i = 0; i < 3; ++i)
    most = std::max(most, std::abs(glm::dot(c[i], c[0])) + std::abs(glm::dot(c[i], c[1])) +
                              std::abs(glm::dot(c[i], c[2])));
  return std::sqrt(most) * (1 + 1e-5f);
}

// A unit direction is used as given, so a ray ends exactly where the caller computed it would.
btVector3 rayEnd(const Vec3& origin, const Vec3& direction, float length, float maxDistance) {
  return toBt(origin + direction * (std::abs(length - 1) < 1e-6f ? maxDistance : maxDistance / length));
}

std::uint64_t pairKey(int a, int b) {
  const auto lo = static_cast<std::uint64_t>(std::min(a, b)), hi = static_cast<std::uint64_t>(std::max(a, b));
  return (lo << 32) | hi;
}

bool meshTriangleOk(const std::vector<int>& idx, std::size_t t, std::size_t vertexCount) {
  for (std::size_t k = 0; k < 3; ++k)
    if (idx[3 * t + k] < 0 || static_cast<std::size_t>(idx[3 * t + k]) >= vertexCount) return false;
  return true;
}

bool solid(const btBroadphaseProxy* proxy) {
  return !(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getCollisionFlags() &
           btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// Where the segment from..from+delta enters the box lo..hi, as a fraction of the segment (above 1 when
// it misses).
float entryFraction(const btVector3& from, const btVector3& delta, const btVector3& lo, const btVector3& hi) {
  float enter = 0, leave = 1;
  for (int k = 0; k < 3; ++k) {
    if (std::abs(delta[k]) < 1e-12f) {
      if (from[k] < lo[k] || from[k] > hi[k]) return 2;
      continue;
    }
    float t0 = (lo[k] - from[k]) / delta[k], t1 = (hi[k] - from[k]) / delta[k];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    if (enter > leave) return 2;
  }
  return enter;
}

// Closest solid hit. Layers are checked on actual hits, not on broadphase candidates: far fewer, and
// it keeps the per-candidate test as cheap as the library's own. A candidate whose box the ray enters
// beyond the closest hit so far cannot hold a closer one and is passed by (a ray through a crowd
// tests the shapes before the first hit, not every shape along its length).
struct ClosestRay final : btCollisionWorld::RayResultCallback {
  ClosestRay(const PhysicsWorldImpl& impl, unsigned mask, const btVector3& from, const btVector3& to)
      : impl_(impl), mask_(mask), from_(from), delta_(to - from) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!solid(proxy)) return false;
    if (m_closestHitFraction < 1 &&
        entryFraction(from_, delta_, proxy->m_aabbMin, proxy->m_aabbMax) > m_closestHitFraction + kEntrySlack)
      return false;
    impl_.catchUp(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  // The closed figures on the ray, after the broadphase's candidates: one whose box the ray enters
  // beyond the closest hit so far is passed by, as a broadphase candidate would be.
  void testFigures() {
    const btVector3 to = from_ + delta_;
    impl_.figuresOnRay(from_, to, [&](int gi) {
      const AnchorGroup* g = impl_.closedFigure(gi);
      if (!g) return;
      const btVector3 lo = toBt(g->mid - Vec3(g->half)), hi = toBt(g->mid + Vec3(g->half));
      if (m_closestHitFraction < 1 && entryFraction(from_, delta_, lo, hi) > m_closestHitFraction + kEntrySlack) return;
      testMembers(impl_, *g, from_, to, *this);
    });
  }
  // A figure's members, each as the library's ray test would hand it over.
  static void testMembers(const PhysicsWorldImpl& impl, const AnchorGroup& g, const btVector3& from,
                          const btVector3& to, btCollisionWorld::RayResultCallback& cb) {
    const btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);
    for (int m : g.members) {
      btCollisionObject& o = *impl.colliders[static_cast<std::size_t>(m)].object;
      impl.catchUp(o);
      btCollisionWorld::rayTestSingle(start, end, &o, o.getCollisionShape(), o.getWorldTransform(), cb);
    }
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    int c = -1;
    if (r.m_collisionObject->getUserIndex2() == kKindBody)
      c = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ContactSide side = impl_.resolve(r.m_collisionObject, c);
    if (side.collider < 0 || !(layerBit(impl_.colliders[side.collider].comp->gameObject().layer()) & mask_))
      return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    child = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
  int child = -1;
  btVector3 normal{0, 0, 0};

 private:
  const PhysicsWorldImpl& impl_;
  unsigned mask_;
  btVector3 from_, delta_;
};

struct RawHit {
  float fraction;
  const btCollisionObject* object;
  int child;
  btVector3 normal;
};

struct AllRays final : btCollisionWorld::RayResultCallback {
  AllRays(const PhysicsWorldImpl& impl, unsigned mask, const btVector3& from, const btVector3& to)
      : impl_(impl), closest_(impl, mask, from, to), from_(from), to_(to) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!solid(proxy)) return false;
    impl_.catchUp(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  // The closed figures on the ray, after the broadphase's candidates.
  void testFigures() {
    impl_.figuresOnRay(from_, to_, [&](int gi) {
      if (const AnchorGroup* g = impl_.closedFigure(gi)) ClosestRay::testMembers(impl_, *g, from_, to_, *this);
    });
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    closest_.m_closestHitFraction = 1;
    closest_.m_collisionObject = nullptr;
    closest_.addSingleResult(r, normalInWorldSpace);
    if (closest_.m_collisionObject) {
      hits.push_back({r.m_hitFraction, r.m_collisionObject, closest_.child, closest_.normal});
      m_collisionObject = r.m_collisionObject;
    }
    return m_closestHitFraction;  // keep going: every hit counts
  }
  std::vector<RawHit> hits;

 private:
  const PhysicsWorldImpl& impl_;
  ClosestRay closest_;
  btVector3 from_, to_;
};
}  // namespace

PhysicsWorld* findPhysics(Component& c) { return c.world().system<PhysicsWorld>(); }

// ---------------------------------------------------------------- filter

namespace {
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const PhysicsWorldImpl& impl = *static_cast<PhysicsDispatcher&>(dispatcher).impl;
  impl.catchUp(*static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject));
  impl.catchUp(*static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}
}  // namespace

PhysicsDispatcher::PhysicsDispatcher(btCollisionConfiguration* config, PhysicsWorldImpl* owner)
    : btCollisionDispatcher(config), impl(owner) {
  setNearCallback(nearCallback);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  return impl->pairAllowed(*static_cast<const btCollisionObject*>(a->m_clientObject),
                           *static_cast<const btCollisionObject*>(b->m_clientObject));
}

// ---------------------------------------------------------------- impl: lifetime

PhysicsWorldImpl::PhysicsWorldImpl() {
  std::fill(std::begin(layerMatrix), std::end(layerMatrix), ~0u);
  filter.impl = this;
  dynamics.getPairCache()->setOverlapFilterCallback(&filter);
  dynamics.setGravity(btVector3(0, -9.81f, 0));
  // Static shapes are posed by hand (updateSingleAabb); only moving ones need their bounds each step.
  dynamics.setForceUpdateAllAabbs(false);
  broadphase.m_deferedcollide = true;
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
  bodies.forEach([&](BodySlot& b) {
    if (b.inWorld) dynamics.removeRigidBody(b.body.get());
    if (b.comp) b.comp->physics_ = nullptr;
  });
  colliders.forEach([&](ColliderSlot& s) {
    if (s.object) removeObject(*s.object);
    if (s.comp) s.comp->physics_ = nullptr;
  });
}

ColliderSlot* PhysicsWorldImpl::collider(const PhysicsHandle& h) {
  return h.kind == PhysicsHandle::Kind::Collider ? colliders.get({h.index, h.generation}) : nullptr;
}
const ColliderSlot* PhysicsWorldImpl::collider(const PhysicsHandle& h) const {
  return const_cast<PhysicsWorldImpl*>(this)->collider(h);
}
BodySlot* PhysicsWorldImpl::body(const PhysicsHandle& h) {
  return h.kind == PhysicsHandle::Kind::Body ? bodies.get({h.index, h.generation}) : nullptr;
}
const BodySlot* PhysicsWorldImpl::body(const PhysicsHandle& h) const {
  return const_cast<PhysicsWorldImpl*>(this)->body(h);
}

// ---------------------------------------------------------------- impl: shapes

ShapeKey PhysicsWorldImpl::keyFor(const Collider& c, const Vec3& scale) const {
  const ColliderShape d = c.description();
  ShapeKey k;
  k.kind = static_cast<int>(d.kind);
  k.center = d.center;
  k.scale = scale;
  k.size = d.size;
  k.radius = d.radius;
  k.height = d.height;
  k.axis = d.axis;
  if (d.vertices && d.indices) {
    k.meshVertices = d.vertices->size();
    k.meshIndices = d.indices->size();
    k.meshSource = d.vertices->data();
  }
  k.trigger = c.isTrigger && !c.isCharacter();
  return k;
}

bool PhysicsWorldImpl::fieldsUnchanged(const ColliderSlot& s) const {
  const ShapeKey& k = s.key;
  switch (s.fields) {
    case kFieldsBox: {
      const auto& c = static_cast<const BoxCollider&>(*s.comp);
      return c.isTrigger == k.trigger && c.center == k.center && c.size == k.size;
    }
    case kFieldsSphere: {
      const auto& c = static_cast<const SphereCollider&>(*s.comp);
      return c.isTrigger == k.trigger && c.center == k.center && c.radius == k.radius;
    }
    case kFieldsCapsule: {
      const auto& c = static_cast<const CapsuleCollider&>(*s.comp);
      return c.isTrigger == k.trigger && c.center == k.center && c.radius == k.radius && c.height == k.height &&
             c.direction == k.axis;
    }
    case kFieldsDescribed:
      break;
  }
  return keyFor(*s.comp, k.scale) == k;
}

bool PhysicsWorldImpl::buildShape(ColliderSlot& s, const Vec3& scale) {
  if (s.shape) retiredShapes.push_back(std::move(s.shape));
  if (s.meshData) retiredMeshes.push_back(std::move(s.meshData));
  s.key = keyFor(*s.comp, scale);
  const ColliderShape d = s.comp->description();
  const Vec3 a = glm::abs(scale);
  s.mesh = d.kind == ColliderShape::Kind::Mesh;
  switch (d.kind) {
    case ColliderShape::Kind::Box:
      s.shape = std::make_unique<btBoxShape>(toBt(glm::max(glm::abs(d.size) * a * 0.5f, Vec3(kMinExtent))));
      break;
    case ColliderShape::Kind::Sphere:
      s.shape = std::make_unique<btSphereShape>(std::max(std::abs(d.radius) * std::max({a.x, a.y, a.z}), kMinExtent));
      break;
    case ColliderShape::Kind::Capsule: {
      const int axis = std::clamp(d.axis, 0, 2);
      const float along = a[axis], across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
      const float r = std::max(std::abs(d.radius) * across, kMinExtent);
      const float cylinder = std::max(std::abs(d.height) * along - 2 * r, 0.0f);
      if (axis == 0)
        s.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 1)
        s.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      else
        s.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      break;
    }
    case ColliderShape::Kind::Mesh: {
      if (!d.vertices || !d.indices || d.indices->size() % 3 != 0) {
        s.comp->logError("mesh collider: {} indices is not a whole number of triangles",
                         d.indices ? d.indices->size() : 0);
        return false;
      }
      auto mesh = std::make_unique<btTriangleMesh>();
      std::size_t bad = 0;
      for (std::size_t t = 0; t < d.indices->size() / 3; ++t) {
        if (!meshTriangleOk(*d.indices, t, d.vertices->size())) {
          ++bad;
          continue;
        }
        const auto& v = *d.vertices;
        const auto& i = *d.indices;
        mesh->addTriangle(toBt(v[i[3 * t]] * scale), toBt(v[i[3 * t + 1]] * scale), toBt(v[i[3 * t + 2]] * scale));
      }
      if (bad)
        s.comp->logError("mesh collider: {} triangles index past the {} vertices; skipped", bad, d.vertices->size());
      if (mesh->getNumTriangles() == 0) return false;  // nothing to collide with (yet)
      s.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      s.meshData = std::move(mesh);
      break;
    }
  }
  return s.shape != nullptr;
}

btTransform PhysicsWorldImpl::colliderPose(const ColliderSlot& s) const {
  const Transform& t = s.comp->transform();
  return colliderPose(s, t.position(), t.rotation());
}

btTransform PhysicsWorldImpl::colliderPose(const ColliderSlot& s, const Vec3& position, const Quat& rotation) const {
  const Quat q = s.character ? Quat(1, 0, 0, 0) : rotation;  // the mover's capsule stays upright
  return btTransform(toBt(q), toBt(position + q * (s.key.center * s.key.scale)));
}

// ---------------------------------------------------------------- impl: registration

PhysicsHandle PhysicsWorldImpl::addCollider(Collider& c) {
  world = &c.world();
  const Handle slot = colliders.add();
  const int i = static_cast<int>(slot.index);
  ColliderSlot& s = colliders[slot.index];
  s.comp = &c;
  s.transform = &c.transform();
  s.character = c.isCharacter();
  // Exact types only: a derived component may describe its shape from other fields.
  const std::type_info& type = typeid(c);
  s.fields = type == typeid(BoxCollider)       ? kFieldsBox
             : type == typeid(SphereCollider)  ? kFieldsSphere
             : type == typeid(CapsuleCollider) ? kFieldsCapsule
                                               : kFieldsDescribed;
  c.transform().watch();  // sync passes the poses by while no watched pose changed
  buildShape(s, c.transform().lossyScale());
  s.trigger = s.key.trigger;
  c.handle_ = {PhysicsHandle::Kind::Collider, slot.index, slot.generation};
  attach(i);
  dirty = true;
  return c.handle_;
}

void PhysicsWorldImpl::removeCollider(const PhysicsHandle& h) {
  ColliderSlot* s = collider(h);
  if (!s) return;
  const int i = static_cast<int>(h.index);
  detach(i);
  std::erase_if(pairs, [i](const auto& p) {
    return static_cast<int>(p.first >> 32) == i || static_cast<int>(p.first & 0xffffffffu) == i;
  });
  s->shape.reset();  // before the triangles it may point at
  s->meshData.reset();
  colliders.remove({h.index, h.generation});
  dirty = true;
}

int PhysicsWorldImpl::findOwnerBody(const Collider& c) const {
  for (const GameObject* o = &c.gameObject(); o; o = o->parent())
    for (auto& comp : o->components())
      if (auto* rb = dynamic_cast<const Rigidbody*>(comp.get()); rb && !rb->destroyed() && body(rb->handle_))
        return static_cast<int>(rb->handle_.index);
  return -1;
}

void PhysicsWorldImpl::attach(int slot) {
  ColliderSlot& s = colliders[slot];
  s.body = s.character ? -1 : findOwnerBody(*s.comp);
  if (s.body >= 0 && !s.trigger && !s.mesh) {
    if (!s.shape) return;
    bodies[s.body].children.push_back(slot);
    bodies[s.body].dirty = true;
    s.inCompound = true;
    dirty = true;
    return;
  }
  makeStandalone(slot);
}

void PhysicsWorldImpl::makeStandalone(int slot) {
  ColliderSlot& s = colliders[slot];
  if (!s.shape) return;
  auto obj = std::make_unique<btCollisionObject>();
  obj->setCollisionShape(s.shape.get());
  obj->setUserIndex(slot);
  obj->setUserIndex2(kKindCollider);
  int group, mask, flags;
  if (s.character) {
    group = kGroupCharacter, mask = kGroupBody | kGroupTrigger, flags = btCollisionObject::CF_KINEMATIC_OBJECT;
  } else if (s.trigger) {
    group = kGroupTrigger, mask = kGroupStatic | kGroupBody | kGroupKinematic | kGroupCharacter;
    flags = btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
  } else if (s.body >= 0) {
    group = kGroupKinematic, mask = kGroupBody | kGroupTrigger, flags = btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    group = kGroupStatic, mask = staticMask(), flags = btCollisionObject::CF_STATIC_OBJECT;
  }
  obj->setCollisionFlags(flags);
  // Static shapes sleep so the step skips their bounds; everything else stays awake for its pairs.
  obj->forceActivationState(group == kGroupStatic ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  const btTransform pose = colliderPose(s);
  obj->setWorldTransform(pose);
  obj->setInterpolationWorldTransform(pose);
  s.lastPos = s.comp->transform().position();
  s.lastRot = s.comp->transform().rotation();
  s.posed = true;
  addObject(*obj, group, mask);
  dynamics.updateSingleAabb(obj.get());  // bounds grown by the contact threshold, as for moved shapes
  s.grown = false;
  s.lazy = group == kGroupStatic;
  s.posePending = false;
  s.shape->getAabb(btTransform::getIdentity(), s.localLo, s.localHi);
  s.centred = s.localLo == -s.localHi;
  // The bounds' half diagonal bounds every turned extent; the small factor covers rounding.
  s.reach = 0.5f * (s.localHi - s.localLo).length() * (1 + 1e-5f) + gContactBreakingThreshold;
  s.boxLo = obj->getBroadphaseHandle()->m_aabbMin;
  s.boxHi = obj->getBroadphaseHandle()->m_aabbMax;
  s.object = std::move(obj);
  if (s.body >= 0 && std::find(riders.begin(), riders.end(), slot) == riders.end()) riders.push_back(slot);
}

// Shapes of no body in the static group (level geometry, a zombie's hit zones) live in the broadphase
// only, outside the library's list of collision objects: every step walks that list several times
// (bounds, kinematic state, islands), and such shapes need none of it. They are found through the
// broadphase by rays, sweeps and pairs like any other.
void PhysicsWorldImpl::addObject(btCollisionObject& o, int group, int mask) {
  if (group != kGroupStatic) {
    dynamics.addCollisionObject(&o, group, mask);
    return;
  }
  btVector3 lo, hi;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
  o.setBroadphaseHandle(
      broadphase.createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o, group, mask, &dispatcher));
}

void PhysicsWorldImpl::removeObject(btCollisionObject& o) {
  if (o.getWorldArrayIndex() >= 0) {
    dynamics.removeCollisionObject(&o);
    return;
  }
  if (btBroadphaseProxy* bp = o.getBroadphaseHandle()) {
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(bp, &dispatcher);
    broadphase.destroyProxy(bp, &dispatcher);
    o.setBroadphaseHandle(nullptr);
  }
}

void PhysicsWorldImpl::detach(int slot) {
  ColliderSlot& s = colliders[slot];
  if (s.inCompound && s.body >= 0) {
    BodySlot& b = bodies[s.body];
    if (b.compound) {
      for (int k = 0; k < b.compound->getNumChildShapes(); ++k)
        if (b.compound->getChildShape(k) == s.shape.get()) {
          b.compound->removeChildShapeByIndex(k);
          break;
        }
    }
    std::erase(b.children, slot);
    b.dirty = true;  // the child order and the mass need rebuilding; queries rebuild first
    dirty = true;
  } else if (s.object) {
    unanchor(slot);
    removeObject(*s.object);
    s.object.reset();
    std::erase(riders, slot);
  }
  s.posePending = false;
  s.inCompound = false;
  s.body = -1;
}

PhysicsHandle PhysicsWorldImpl::addBody(Rigidbody& rb) {
  world = &rb.world();
  const Handle slot = bodies.add();
  const int i = static_cast<int>(slot.index);
  BodySlot& b = bodies[slot.index];
  b.comp = &rb;
  b.placeholder = std::make_unique<btSphereShape>(0.05f);
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, b.placeholder.get());
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserIndex(i);
  b.body->setUserIndex2(kKindBody);
  b.body->setLinearVelocity(toBt(rb.velocity_));
  b.body->setAngularVelocity(toBt(rb.angularVelocity_));
  rb.handle_ = {PhysicsHandle::Kind::Body, slot.index, slot.generation};
  // Colliders already registered below this object now belong to it (unless a nearer body holds them).
  for (Collider* c : rb.gameObject().getComponentsInChildren<Collider>(true)) {
    const ColliderSlot* cs = collider(c->handle_);
    if (!cs || cs->character || cs->body == i || findOwnerBody(*c) != i) continue;
    const int ci = static_cast<int>(c->handle_.index);
    detach(ci);
    attach(ci);
  }
  dirty = true;
  return rb.handle_;
}

void PhysicsWorldImpl::removeBody(const PhysicsHandle& h) {
  BodySlot* b = body(h);
  if (!b) return;
  const int i = static_cast<int>(h.index);
  b->comp->velocity_ = toGlm(b->body->getLinearVelocity());
  b->comp->angularVelocity_ = toGlm(b->body->getAngularVelocity());
  std::vector<int> owned;
  for (std::size_t ci = 0; ci < colliders.slotCount(); ++ci)
    if (colliders.liveAt(ci) && colliders[ci].body == i) owned.push_back(static_cast<int>(ci));
  for (int ci : owned) detach(ci);
  if (b->inWorld) dynamics.removeRigidBody(b->body.get());
  b->inWorld = false;
  b->body.reset();  // before the shapes it is made of
  b->compound.reset();
  b->placeholder.reset();
  bodies.remove({h.index, h.generation});
  for (int ci : owned) attach(ci);  // to an ancestor's body, or on their own
  dirty = true;
}

// ---------------------------------------------------------------- impl: sync

void PhysicsWorldImpl::sync(bool includeStatic, bool forStep) {
  for (std::size_t b = 0; b < bodies.slotCount(); ++b)
    if (bodies.liveAt(b)) syncBody(static_cast<int>(b));
  if (world && world->staticChanges() != staticChangesSeen) {
    staticChangesSeen = world->staticChanges();  // an object changed its role: look at every slot again
    colliders.forEach([](ColliderSlot& c) { c.restsStatic = c.staticKnown = false; });
    dirty = true;  // an object that stops being static may have moved while it was
  }
  if (world && world->structureChanges() != structureSeen) {
    structureSeen = world->structureChanges();  // a zone's chain was scaled or reparented: look again
    for (std::size_t g = 0; g < groups.size(); ++g)
      if (groups[g].anchor) dissolve(static_cast<int>(g));
    dirty = true;
  }
  // Every collider's transform is watched, and every anchor: while the world's count of watched pose
  // changes stays at the count of the last sync, no moving collider or anchor moved, no anchor's reach
  // widened, and only the fields need a look.
  const bool posesMoved = includeStatic || dirty || !world || world->watchedPoseChanges() != poseChangesSeen;
  if (posesMoved) checkGroups();
  // Anchored zones are passed by without reading their slots (a byte each): their figures look at
  // their fields below, the open ones' in a step's sync and all of them otherwise. A full sync reads
  // every slot.
  const std::size_t marked = includeStatic ? 0 : anchoredAt.size();
  for (std::size_t i = 0; i < colliders.slotCount(); ++i) {
    if (i < marked && anchoredAt[i]) continue;
    const ColliderSlot& c = colliders[i];
    if (!c.comp) continue;  // a free slot
    if (!c.inCompound && (includeStatic || !c.restsStatic))
      syncStandalone(static_cast<int>(i), includeStatic, posesMoved);
    if (includeStatic && c.object) catchUp(*c.object);
  }
  if (!includeStatic) checkNotedMembers(posesMoved);
  retiredShapes.clear();
  retiredMeshes.clear();
  dirty = false;
  if (world) {
    if (!forStep) syncedFrame = world->frameCount();
    poseChangesSeen = world->watchedPoseChanges();
  }
}

void PhysicsWorldImpl::ownMoveSynced(const Collider& c, std::uint64_t changesBefore) {
  if (!world || dirty || changesBefore != poseChangesSeen || world->watchedPoseChanges() != changesBefore + 1) return;
  int colliderCount = 0;
  for (const auto& comp : c.gameObject().components())
    if (dynamic_cast<const Collider*>(comp.get())) ++colliderCount;
  if (colliderCount != 1) return;
  poseChangesSeen = changesBefore + 1;
  if (groupsChecked == changesBefore) groupsChecked = changesBefore + 1;  // no anchor moved either
}

void PhysicsWorldImpl::syncStandalone(int slot, bool includeStatic, bool posesMoved) {
  ColliderSlot& s = colliders[slot];
  // The object's static flag is read again only after some object's flag changed (sync).
  if (!s.staticKnown) {
    s.objectStatic = s.comp->gameObject().isStatic();
    s.staticKnown = true;
  }
  // Level geometry never moves; it is looked at once after registration (fields set right after adding).
  if (s.settled && !includeStatic && s.objectStatic) {
    s.restsStatic = true;
    return;
  }
  s.settled = true;
  s.restsStatic = s.objectStatic;
  const bool sameFields = fieldsUnchanged(s);
  if (s.anchored) {
    if (sameFields) return;  // its pose is read when something reaches its box (catchUp)
    unanchor(slot);          // a new shape: placed exactly, then anchored again
  }
  if (sameFields && !posesMoved) return;
  // position, rotation and scale in one read
  const Transform::Pose& now = s.transform->worldPose();
  if (!sameFields || now.scale != s.key.scale) {
    const Vec3 scale = now.scale;
    const ShapeKey key = keyFor(*s.comp, scale);
    if (key.trigger != s.trigger || (key.kind == static_cast<int>(ColliderShape::Kind::Mesh)) != s.mesh) {
      detach(slot);  // its role changed: it may join or leave a body's shape
      s.trigger = key.trigger;
      s.mesh = key.kind == static_cast<int>(ColliderShape::Kind::Mesh);
      buildShape(s, scale);
      attach(slot);
      return;
    }
    if (!(key == s.key)) {
      if (s.object) {
        removeObject(*s.object);
        s.object.reset();
      }
      if (buildShape(s, scale)) makeStandalone(slot);
      if (s.object && s.lazy && !s.anchorTried && !s.objectStatic) tryAnchor(slot);
      return;
    }
  }
  if (!s.object) return;
  placeStandalone(s, Vec3(now.matrix[3]), now.rotation);
  if (s.lazy && !s.anchorTried && !s.objectStatic) tryAnchor(slot);
}

void PhysicsWorldImpl::placeStandalone(ColliderSlot& s, const Vec3& p, const Quat& q) {
  if (s.posed && p == s.lastPos && q == s.lastRot) return;
  s.lastPos = p;
  s.lastRot = q;
  s.posed = true;
  if (s.lazy && originStaysInBox(s, p, q)) return;
  const btTransform pose = colliderPose(s, p, q);
  if (s.lazy && staysInBox(s, pose)) return;
  s.posePending = false;
  s.object->setWorldTransform(pose);
  updateBounds(s);
}

// ---------------------------------------------------------------- impl: anchored hit zones

void PhysicsWorldImpl::tryAnchor(int slot) {
  ColliderSlot& s = colliders[slot];
  s.anchorTried = true;
  // Only shapes whose fields tell of their writes (boxes, spheres, capsules): a zone's fields are
  // looked at only then.
  if (s.fields == kFieldsDescribed) return;
  // How far the shape reaches from its object's origin, the contact threshold included.
  const float extent = glm::length(s.key.center * s.key.scale) + s.reach;
  GameObject* best = nullptr;
  for (GameObject* o = s.comp->gameObject().parent(); o; o = o->parent()) {
    const Transform& t = o->transform();
    if (stretchBound(t.worldPose().matrix) * t.reach() + extent + kRounding > kMaxAnchorReach) break;
    best = o;
  }
  if (!best) return;
  // The shape was built at the chain's scales, and the anchor must stay above it: a change of either
  // counts as a structure change (sync looks again).
  for (GameObject* o = &s.comp->gameObject(); o; o = o->parent()) o->transform().watchStructure();
  Transform& anchor = best->transform();
  anchor.watch();  // its moves and a wider reach count as watched pose changes
  auto [it, added] = groupOf.try_emplace(&anchor, -1);
  if (added) {
    if (freeGroups.empty()) {
      it->second = static_cast<int>(groups.size());
      groups.emplace_back();
    } else {
      it->second = freeGroups.back();
      freeGroups.pop_back();
    }
    AnchorGroup& g = groups[static_cast<std::size_t>(it->second)];
    g.anchor = &anchor;
  }
  const int gi = it->second;
  AnchorGroup& g = groups[static_cast<std::size_t>(gi)];
  g.members.push_back(slot);
  if (anchoredAt.size() < colliders.slotCount()) anchoredAt.resize(colliders.slotCount());
  anchoredAt[static_cast<std::size_t>(slot)] = 1;
  s.group = gi;
  s.anchored = true;
  s.closed = !g.open;
  // The member is found through its figure now (or, while the figure is open, with the figure's box).
  if (!g.open) removeObject(*s.object);
  if (extent > g.extent) {
    g.extent = extent;
    g.half = -1;  // box again with room for the new member
  }
  checkGroup(gi);
  if (s.anchored) boxMember(slot, g);
}

void PhysicsWorldImpl::unanchor(int slot) {
  ColliderSlot& s = colliders[slot];
  if (!s.anchored) return;
  const int gi = s.group;
  AnchorGroup& g = groups[static_cast<std::size_t>(gi)];
  g.members.erase(std::find(g.members.begin(), g.members.end(), slot));
  anchoredAt[static_cast<std::size_t>(slot)] = 0;
  if (!s.object->getBroadphaseHandle()) {
    catchUp(*s.object);  // still anchored: posed from its transform, so its own entry starts there
    addObject(*s.object, kGroupStatic, staticMask());
  }
  s.anchored = false;
  s.closed = false;
  s.anchorTried = false;
  s.group = -1;
  s.grown = false;  // the next placement boxes the shape on its own
  s.posed = false;  // and places it, wherever it went meanwhile
  if (g.members.empty()) {
    if (g.open) std::erase(openGroups, gi);
    if (g.leaf) figures.remove(g.leaf);
    groupOf.erase(g.anchor);
    g = AnchorGroup{};
    freeGroups.push_back(gi);
  }
}

void PhysicsWorldImpl::noteFieldsWritten(const Collider& c) {
  ColliderSlot* s = collider(c.handle());
  if (!s || !s->anchored || s->fieldsNoted) return;
  s->fieldsNoted = true;
  notedMembers.push_back(static_cast<int>(c.handle().index));
}

// A noted zone that has left its figure since (or whose slot was freed and reset) is passed by. The
// list is swapped out before the walk, so nothing a zone's sync does can change what is walked.
void PhysicsWorldImpl::checkNotedMembers(bool posesMoved) {
  if (notedMembers.empty()) return;
  notedScratch.swap(notedMembers);
  notedMembers.clear();
  for (int m : notedScratch) {
    ColliderSlot& s = colliders[static_cast<std::size_t>(m)];
    if (!s.fieldsNoted) continue;
    s.fieldsNoted = false;
    if (s.anchored) syncStandalone(m, false, posesMoved);
  }
  notedScratch.clear();
}

// The anchors (a zombie's root, say) lie wherever the heap put them: in a long list, the poses of
// those a few groups ahead are asked for early, so their misses overlap.
void PhysicsWorldImpl::checkGroups() {
  constexpr std::size_t kAhead = 4;
  const bool hints = groups.size() >= GameObject::kPrefetchHintsFrom;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (hints && g + kAhead < groups.size())
      if (const Transform* next = groups[g + kAhead].anchor) next->prefetchPose();
    if (groups[g].anchor) checkGroup(static_cast<int>(g));
  }
  if (world) groupsChecked = world->watchedPoseChanges();
}

// Every member's origin lies within stretch * reach of the anchor's origin, and its shape within
// `extent` of that: the box holds them while the anchor stays within half - need of its middle.
void PhysicsWorldImpl::checkGroup(int gi) {
  AnchorGroup& g = groups[static_cast<std::size_t>(gi)];
  const Transform::Pose& a = g.anchor->worldPose();
  const Vec3 at(a.matrix[3]);
  const float need = stretchBound(a.matrix) * g.anchor->reach() + g.extent + kRounding;
  if (need > kMaxAnchorReach) return dissolve(gi);  // the figure grew past an anchor's size
  const Vec3 d = glm::abs(at - g.mid);
  if (g.half >= 0 && std::max(d.x, std::max(d.y, d.z)) + need <= g.half) return;
  g.mid = at;
  g.half = need + kMovingMargin;
  btDbvtVolume box = btDbvtVolume::FromMM(toBt(g.mid - Vec3(g.half)), toBt(g.mid + Vec3(g.half)));
  if (g.leaf)
    figures.update(g.leaf, box);
  else
    g.leaf = figures.insert(box, figureData(gi));
  for (int m : g.members) boxMember(m, g);
}

void PhysicsWorldImpl::boxMember(int slot, const AnchorGroup& g) {
  ColliderSlot& s = colliders[slot];
  s.boxLo = toBt(g.mid - Vec3(g.half));
  s.boxHi = toBt(g.mid + Vec3(g.half));
  if (btBroadphaseProxy* p = s.object->getBroadphaseHandle()) broadphase.setAabb(p, s.boxLo, s.boxHi, &dispatcher);
  s.posePending = false;
}

// The members are placed on their own again, now (this may run between syncs, before a query); their
// next placement in a sync looks for an anchor again (a lower one, when this one grew too far).
void PhysicsWorldImpl::dissolve(int gi) {
  const std::vector<int> members = groups[static_cast<std::size_t>(gi)].members;
  for (int m : members) {
    unanchor(m);
    ColliderSlot& s = colliders[m];
    const Transform::Pose& now = s.transform->worldPose();
    placeStandalone(s, Vec3(now.matrix[3]), now.rotation);
  }
}

void PhysicsWorldImpl::setOpen(int gi, bool open) {
  AnchorGroup& g = groups[static_cast<std::size_t>(gi)];
  if (g.open == open) return;
  g.open = open;
  for (int m : g.members) {
    ColliderSlot& s = colliders[m];
    s.closed = !open;
    if (open) {
      s.object->setBroadphaseHandle(broadphase.createProxy(s.boxLo, s.boxHi, s.shape->getShapeType(), s.object.get(),
                                                           kGroupStatic, staticMask(), &dispatcher));
    } else {
      removeObject(*s.object);
    }
  }
  if (open)
    openGroups.push_back(gi);
  else
    std::erase(openGroups, gi);
}

void PhysicsWorldImpl::openFiguresNear(const btBroadphaseProxy& p) {
  // The body's box from its last step, with room for this step's motion.
  const btVector3 margin(kMovingMargin, kMovingMargin, kMovingMargin);
  std::vector<int> near;  // gathered first: opening a figure may change the tree
  figuresIn(p.m_aabbMin - margin, p.m_aabbMax + margin, [&](int gi) { near.push_back(gi); });
  for (int gi : near) {
    groups[static_cast<std::size_t>(gi)].reached = stepCount + 1;
    setOpen(gi, true);
  }
}

void PhysicsWorldImpl::openFiguresNearBodies() {
  if (groupOf.empty()) return;
  bodies.forEach([&](BodySlot& b) {
    if (b.inWorld && !b.kinematic && b.body->isActive()) openFiguresNear(*b.body->getBroadphaseHandle());
  });
  for (int r : riders) {
    const ColliderSlot& c = colliders[r];
    if (c.trigger && c.object && c.object->getBroadphaseHandle()) openFiguresNear(*c.object->getBroadphaseHandle());
  }
  const std::vector<int> open = openGroups;
  for (int gi : open)
    if (groups[static_cast<std::size_t>(gi)].reached != stepCount + 1) setOpen(gi, false);
}

void PhysicsWorldImpl::catchUpAnchored(const ColliderSlot& s) const {
  const Transform::Pose& now = s.transform->worldPose();
  const Vec3 p(now.matrix[3]);
  if (s.posed && p == s.lastPos && now.rotation == s.lastRot) return;
  auto& m = const_cast<ColliderSlot&>(s);
  m.lastPos = p;
  m.lastRot = now.rotation;
  m.posed = true;
  m.object->setWorldTransform(colliderPose(s, p, now.rotation));
}

namespace {
// The world box of a shape whose own-frame bounds are lo..hi, at `pose`, grown by the contact
// threshold (as the library grows the boxes it computes). It holds the box the shape itself reports.
void worldBox(const btVector3& lo, const btVector3& hi, const btTransform& pose, btVector3& outLo, btVector3& outHi) {
  const btVector3 centre = pose(0.5f * (lo + hi));
  const btMatrix3x3 a = pose.getBasis().absolute();
  const btVector3 half = 0.5f * (hi - lo);
  const btVector3 extent(a[0].dot(half) + gContactBreakingThreshold, a[1].dot(half) + gContactBreakingThreshold,
                         a[2].dot(half) + gContactBreakingThreshold);
  outLo = centre - extent;
  outHi = centre + extent;
}

bool inside(const btVector3& lo, const btVector3& hi, const btVector3& boxLo, const btVector3& boxHi) {
  return boxLo.x() <= lo.x() && boxLo.y() <= lo.y() && boxLo.z() <= lo.z() && boxHi.x() >= hi.x() &&
         boxHi.y() >= hi.y() && boxHi.z() >= hi.z();
}
}  // namespace

// A lazily posed shape that stays inside its grown box only notes its new pose: nothing in the library
// changes until a query or a pair needs the shape (catchUp).
bool PhysicsWorldImpl::staysInBox(ColliderSlot& s, const btTransform& pose) {
  if (!s.grown) return false;
  btVector3 lo, hi;
  worldBox(s.localLo, s.localHi, pose, lo, hi);
  if (!inside(lo, hi, s.boxLo, s.boxHi)) return false;
  s.posePending = true;
  return true;
}

// The cheaper test first: the shape's origin near enough to the grown box's middle (no turned bounds).
bool PhysicsWorldImpl::originStaysInBox(ColliderSlot& s, const Vec3& position, const Quat& rotation) const {
  if (!s.grown || !s.centred) return false;
  const Vec3 d = glm::abs(position + rotation * (s.key.center * s.key.scale) - s.boxMid);
  if (d.x > s.slack.x || d.y > s.slack.y || d.z > s.slack.z) return false;
  s.posePending = true;
  return true;
}

void PhysicsWorldImpl::updateBounds(ColliderSlot& s) {
  btCollisionObject& o = *s.object;
  // Solid shapes that move with their object and belong to no body (a zombie's hit zones) keep a box
  // grown by kMovingMargin: while the shape stays inside it the broadphase is left as it is. Queries
  // and pairs only use the box to find candidates; the exact shape at its new pose decides.
  if (!s.lazy) {
    dynamics.updateSingleAabb(&o);
    return;
  }
  btVector3 lo, hi;
  worldBox(s.localLo, s.localHi, o.getWorldTransform(), lo, hi);
  if (s.grown && inside(lo, hi, s.boxLo, s.boxHi)) return;
  const btVector3 margin(kMovingMargin, kMovingMargin, kMovingMargin);
  s.boxLo = lo - margin;
  s.boxHi = hi + margin;
  broadphase.setAabb(o.getBroadphaseHandle(), s.boxLo, s.boxHi, &dispatcher);
  s.grown = true;
  s.boxMid = toGlm(0.5f * (s.boxLo + s.boxHi));
  s.slack = toGlm(0.5f * (s.boxHi - s.boxLo)) - Vec3(s.reach + kRounding);
}

namespace {
btTransform childPose(const ColliderSlot& c, const Vec3& bodyPos, const Quat& bodyInv) {
  const Transform& ct = c.comp->transform();
  const Quat rq = bodyInv * ct.rotation();
  const Vec3 rp = bodyInv * (ct.position() - bodyPos) + rq * (c.key.center * c.key.scale);
  return btTransform(toBt(rq), toBt(rp));
}
}  // namespace

void PhysicsWorldImpl::syncBody(int bi) {
  BodySlot& b = bodies[bi];
  const Rigidbody& rb = *b.comp;
  if (rb.isKinematic != b.kinematic || std::max(rb.mass, 1e-4f) != b.mass || rb.useGravity != b.gravity ||
      rb.drag != b.drag || rb.angularDrag != b.angularDrag || rb.freezeRotation != b.freeze)
    b.dirty = true;
  // Children whose role changed leave the compound; children whose size or scale changed are rebuilt.
  for (std::size_t k = 0; k < b.children.size();) {
    const int ci = b.children[k];
    ColliderSlot& c = colliders[ci];
    const Vec3 scale = c.comp->transform().lossyScale();
    if (scale == c.key.scale && fieldsUnchanged(c)) {
      ++k;
      continue;
    }
    const ShapeKey key = keyFor(*c.comp, scale);
    if (key.trigger != c.trigger || key.kind == static_cast<int>(ColliderShape::Kind::Mesh)) {
      detach(ci);
      c.trigger = key.trigger;
      buildShape(c, scale);
      attach(ci);
      continue;  // the slot left b.children
    }
    if (!(key == c.key)) {
      buildShape(c, scale);
      b.dirty = true;
    }
    ++k;
  }
  const Transform& t = rb.transform();
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  if (b.dirty) {
    rebuildBody(bi);
    return;
  }
  bool moved = false;
  if (b.compound) {
    const Quat inv = glm::conjugate(q);
    for (std::size_t k = 0; k < b.children.size(); ++k) {
      const btTransform rel = childPose(colliders[b.children[k]], p, inv);
      if (!(rel == b.compound->getChildTransform(static_cast<int>(k)))) {
        b.compound->updateChildTransform(static_cast<int>(k), rel, false);
        moved = true;
      }
    }
    if (moved) b.compound->recalculateLocalAabb();
  }
  if (b.kinematic) {
    // Bullet derives the kinematic velocity from the last pose to this one.
    b.body->setWorldTransform(btTransform(toBt(q), toBt(p)));
    moved = true;
  } else if (p != b.writtenPos || q != b.writtenRot) {
    const btTransform pose(toBt(q), toBt(p));
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->activate(true);
    b.writtenPos = p;
    b.writtenRot = q;
    moved = true;
  }
  if (moved && b.inWorld) dynamics.updateSingleAabb(b.body.get());
}

void PhysicsWorldImpl::applyBodyParams(BodySlot& b) {
  const Rigidbody& rb = *b.comp;
  btRigidBody& body = *b.body;
  b.kinematic = rb.isKinematic;
  b.mass = std::max(rb.mass, 1e-4f);
  b.gravity = rb.useGravity;
  b.drag = rb.drag;
  b.angularDrag = rb.angularDrag;
  b.freeze = rb.freezeRotation;
  int flags =
      body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   btCollisionObject::CF_STATIC_OBJECT);
  if (b.children.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;  // nothing solid to touch
  if (b.kinematic) {
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setMassProps(0, btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    btVector3 inertia(0, 0, 0);
    body.getCollisionShape()->calculateLocalInertia(b.mass, inertia);
    body.setCollisionFlags(flags);
    body.setMassProps(b.mass, inertia);
    body.forceActivationState(ACTIVE_TAG);
  }
  body.updateInertiaTensor();
  body.setFlags(b.gravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // Bullet keeps (1 - damping)^t of the velocity; drag d keeps e^(-d t).
  body.setDamping(1 - std::exp(-std::max(0.0f, b.drag)), 1 - std::exp(-std::max(0.0f, b.angularDrag)));
  body.setAngularFactor(b.freeze ? 0 : 1);
}

void PhysicsWorldImpl::rebuildBody(int bi) {
  BodySlot& b = bodies[bi];
  if (b.inWorld) dynamics.removeRigidBody(b.body.get());
  b.inWorld = false;
  const Transform& t = b.comp->transform();
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  const Quat inv = glm::conjugate(q);
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
  for (int ci : b.children) compound->addChildShape(childPose(colliders[ci], p, inv), colliders[ci].shape.get());
  b.body->setCollisionShape(b.children.empty() ? b.placeholder.get() : compound.get());
  b.compound = std::move(compound);
  applyBodyParams(b);
  if (b.kinematic || !b.posed || p != b.writtenPos || q != b.writtenRot) {
    const btTransform pose(toBt(q), toBt(p));
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.writtenPos = p;
    b.writtenRot = q;
    b.posed = true;
  }
  const int group = b.kinematic ? kGroupKinematic : kGroupBody;
  const int mask = b.kinematic ? kGroupBody | kGroupTrigger : kGroupAll;
  dynamics.addRigidBody(b.body.get(), group, mask);
  dynamics.updateSingleAabb(b.body.get());
  if (!b.gravity) b.body->setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
  b.dirty = false;
}

void PhysicsWorldImpl::writeBack() {
  for (std::size_t bi = 0; bi < bodies.slotCount(); ++bi) {
    BodySlot& b = bodies[bi];
    if (!bodies.liveAt(bi) || !b.inWorld || b.kinematic || !b.body->isActive()) continue;
    const btTransform& wt = b.body->getWorldTransform();
    Transform& t = b.comp->transform();
    t.setPosition(toGlm(wt.getOrigin()));
    t.setRotation(glm::normalize(toGlm(wt.getRotation())));
    b.writtenPos = t.position();  // read back, so the next sync sees no teleport
    b.writtenRot = t.rotation();
  }
  // Triggers and meshes riding on a dynamic body follow it now, not a step late. A rider whose role
  // changed is detached and attached again inside the sync, which edits the list: walk a copy.
  const std::vector<int> following = riders;
  for (const int i : following) {
    const ColliderSlot& s = colliders[static_cast<std::size_t>(i)];
    if (colliders.liveAt(static_cast<std::size_t>(i)) && s.object && s.body >= 0 && !bodies[s.body].kinematic)
      syncStandalone(i, true);
  }
}

// ---------------------------------------------------------------- impl: contacts

ContactSide PhysicsWorldImpl::resolve(const btCollisionObject* o, int childIndex) const {
  ContactSide side;
  const int i = o->getUserIndex();
  if (o->getUserIndex2() == kKindBody) {
    const BodySlot& b = bodies[i];
    side.body = i;
    if (childIndex >= 0 && childIndex < static_cast<int>(b.children.size()))
      side.collider = b.children[childIndex];
    else if (!b.children.empty())
      side.collider = b.children.front();
  } else {
    side.collider = i;
    side.body = colliders[i].body;
  }
  return side;
}

GameObject& PhysicsWorldImpl::reportObject(int slot) const {
  const ColliderSlot& s = colliders[slot];
  return s.body >= 0 ? bodies[s.body].comp->gameObject() : s.comp->gameObject();
}

int PhysicsWorldImpl::layerOf(const btCollisionObject& o) const {
  const int i = o.getUserIndex();
  return o.getUserIndex2() == kKindBody ? bodies[i].comp->gameObject().layer()
                                        : colliders[i].comp->gameObject().layer();
}

bool PhysicsWorldImpl::pairAllowed(const btCollisionObject& a, const btCollisionObject& b) const {
  const ContactSide sa = resolve(&a, -1), sb = resolve(&b, -1);
  if (sa.body >= 0 && sa.body == sb.body) return false;
  const bool movesA = sa.body >= 0 || (sa.collider >= 0 && colliders[sa.collider].character);
  const bool movesB = sb.body >= 0 || (sb.collider >= 0 && colliders[sb.collider].character);
  if (!movesA && !movesB) return false;
  return layersCollide(layerOf(a), layerOf(b));
}

namespace {
struct PendingReport {
  bool trigger;
  Collider* collider[2];
  GameObject* report[2];
  Vec3 point;
  Vec3 normal;  // points at side 0
  Vec3 velocity[2];
};

void deliver(GameObject& o, const Contact& c, bool trigger) {
  if (!o.activeInHierarchy()) return;
  for (std::size_t k = 0; k < o.components().size(); ++k) {
    Component* comp = o.components()[k].get();
    if (comp->destroyed()) continue;
    if (trigger)
      comp->onTriggerEnter(c);
    else
      comp->onCollisionEnter(c);
  }
}
}  // namespace

void PhysicsWorldImpl::gatherAndReport() {
  std::vector<PendingReport> reports;
  auto sideVelocity = [&](const ContactSide& s) -> Vec3 {
    if (s.body >= 0) {
      const BodySlot& b = bodies[s.body];
      return b.kinematic ? toGlm(b.body->getLinearVelocity()) : b.preStepVelocity;
    }
    return colliders[s.collider].velocity;
  };
  const int n = dispatcher.getNumManifolds();
  for (int m = 0; m < n; ++m) {
    const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
    const int points = man->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = man->getBody0();
    const btCollisionObject* o1 = man->getBody1();
    const bool trigger =
        (o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    int best = 0;
    for (int k = 1; k < points; ++k)
      if (man->getContactPoint(k).getDistance() < man->getContactPoint(best).getDistance()) best = k;
    const btManifoldPoint& pt = man->getContactPoint(best);
    if (pt.getDistance() > (trigger ? kTriggerSlop : kContactSlop)) continue;
    const ContactSide s0 = resolve(o0, pt.m_index0), s1 = resolve(o1, pt.m_index1);
    if (s0.collider < 0 || s1.collider < 0) continue;
    if (!trigger) {
      const bool dyn0 = s0.body >= 0 && !bodies[s0.body].kinematic, dyn1 = s1.body >= 0 && !bodies[s1.body].kinematic;
      if (!dyn0 && !dyn1) continue;
    }
    if (!layersCollide(layerOf(*o0), layerOf(*o1))) continue;
    auto [it, inserted] = pairs.try_emplace(pairKey(s0.collider, s1.collider), stepCount);
    it->second = stepCount;
    if (!inserted) continue;
    reports.push_back({trigger,
                       {colliders[s0.collider].comp, colliders[s1.collider].comp},
                       {&reportObject(s0.collider), &reportObject(s1.collider)},
                       toGlm((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f),
                       toGlm(pt.m_normalWorldOnB),
                       {sideVelocity(s0), sideVelocity(s1)}});
  }
  std::erase_if(pairs, [this](const auto& p) { return p.second != stepCount; });
  for (const PendingReport& r : reports) {
    for (int i = 0; i < 2; ++i) {
      Contact c;
      c.other = r.report[1 - i];
      c.otherCollider = r.collider[1 - i];
      c.point = r.point;
      c.normal = i == 0 ? r.normal : -r.normal;
      c.relativeVelocity = r.velocity[1 - i] - r.velocity[i];
      GameObject& own = r.collider[i]->gameObject();
      deliver(own, c, r.trigger);
      if (r.report[i] != &own) deliver(*r.report[i], c, r.trigger);
    }
  }
}

void PhysicsWorldImpl::step(World& w, float dt) {
  world = &w;
  sync(false, true);
  figures.optimizeIncremental(1);  // one leaf placed afresh a step, as the broadphase does its own trees
  openFiguresNearBodies();
  bodies.forEach([](BodySlot& b) {
    if (b.inWorld && !b.kinematic) b.preStepVelocity = toGlm(b.body->getLinearVelocity());
  });
  dynamics.stepSimulation(dt, 0);
  ++stepCount;
  writeBack();
  gatherAndReport();
}

void PhysicsWorldImpl::fillHit(const btVector3& from, const btVector3& to, float fraction, const btCollisionObject* o,
                               int child, const btVector3& normal, float maxDistance, RaycastHit& out) const {
  const ContactSide side = resolve(o, child);
  out.point = toGlm(from.lerp(to, fraction));
  out.normal = normal.length2() > 0 ? toGlm(normal.normalized()) : Vec3(0);
  out.distance = fraction * maxDistance;
  out.collider = colliders[side.collider].comp;
  out.colliderObject = &out.collider->gameObject();
  out.rigidbody = side.body >= 0 ? bodies[side.body].comp : nullptr;
  out.object = out.rigidbody ? &out.rigidbody->gameObject() : out.colliderObject;
}

// ---------------------------------------------------------------- the service

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<PhysicsWorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const { return toGlm(impl_->dynamics.getGravity()); }
void PhysicsWorld::setGravity(const Vec3& g) { impl_->dynamics.setGravity(toBt(g)); }

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, unsigned layerMask,
                           RaycastHit& out) {
  const float len = glm::length(direction);
  if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
  maxDistance = std::min(maxDistance, kMaxRayDistance);
  impl_->prepareQuery();
  const btVector3 from = toBt(origin), to = rayEnd(origin, direction, len, maxDistance);
  ClosestRay cb(*impl_, layerMask, from, to);
  impl_->dynamics.rayTest(from, to, cb);
  cb.testFigures();
  if (!cb.hasHit()) return false;
  impl_->fillHit(from, to, cb.m_closestHitFraction, cb.m_collisionObject, cb.child, cb.normal, maxDistance, out);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 unsigned layerMask) {
  std::vector<RaycastHit> out;
  const float len = glm::length(direction);
  if (!(len > 1e-12f) || !(maxDistance > 0)) return out;
  maxDistance = std::min(maxDistance, kMaxRayDistance);
  impl_->prepareQuery();
  const btVector3 from = toBt(origin), to = rayEnd(origin, direction, len, maxDistance);
  AllRays cb(*impl_, layerMask, from, to);
  impl_->dynamics.rayTest(from, to, cb);
  cb.testFigures();
  std::sort(cb.hits.begin(), cb.hits.end(), [](const RawHit& a, const RawHit& b) { return a.fraction < b.fraction; });
  out.resize(cb.hits.size());
  for (std::size_t i = 0; i < cb.hits.size(); ++i)
    impl_->fillHit(from, to, cb.hits[i].fraction, cb.hits[i].object, cb.hits[i].child, cb.hits[i].normal, maxDistance,
                   out[i]);
  return out;
}

void PhysicsWorld::ignoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return;
  auto set = [&](int a, int b) {
    if (ignore)
      impl_->layerMatrix[a] &= ~(1u << b);
    else
      impl_->layerMatrix[a] |= 1u << b;
  };
  set(layerA, layerB);
  set(layerB, layerA);
  // Pairs the broadphase already holds were filtered with the old matrix. A new proxy takes the shape's
  // exact box at its library pose: shapes posed lazily take their pose first, and every kept copy of a
  // grown box is dropped (the next move grows it again).
  impl_->bodies.forEach([&](BodySlot& b) {
    if (b.inWorld) impl_->dynamics.refreshBroadphaseProxy(b.body.get());
  });
  impl_->colliders.forEach([&](ColliderSlot& c) {
    if (!c.object || !c.object->getBroadphaseHandle()) return;  // a closed figure's member
    impl_->catchUp(*c.object);
    impl_->dynamics.refreshBroadphaseProxy(c.object.get());
    c.boxLo = c.object->getBroadphaseHandle()->m_aabbMin;
    c.boxHi = c.object->getBroadphaseHandle()->m_aabbMax;
    c.grown = false;
  });
  impl_->reboxGroups();  // anchored zones share their figure's box again
}

bool PhysicsWorld::layersCollide(int layerA, int layerB) const { return impl_->layersCollide(layerA, layerB); }

void PhysicsWorld::syncTransforms() { impl_->sync(true); }

bool PhysicsWorld::alive(const PhysicsHandle& h) const {
  return h.kind == PhysicsHandle::Kind::Body ? impl_->body(h) != nullptr : impl_->collider(h) != nullptr;
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

void PhysicsWorld::fixedStep(World& world, float dt) { impl_->step(world, dt); }

}  // namespace ns
