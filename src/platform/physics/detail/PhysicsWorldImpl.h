#pragma once
// Library side of the physics world, shared by the physics components' .cpp files only.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/HandlePool.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace ns {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toGlm(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

namespace physics_detail {
// Broadphase groups. Static colliders only meet bodies and triggers; triggers meet anything that moves.
enum Group : int {
  kGroupStatic = 1,
  kGroupBody = 2,       // dynamic rigid bodies
  kGroupKinematic = 4,  // kinematic bodies and shapes that follow a body without joining its compound
  kGroupTrigger = 8,
  kGroupCharacter = 16,
  kGroupAll = 31,
};
// Which fields make a collider's shape: the engine's own shape components are compared field by
// field, any other collider through its description.
enum FieldKind : unsigned char { kFieldsDescribed, kFieldsBox, kFieldsSphere, kFieldsCapsule };
// btCollisionObject user index 2: what user index 1 points at.
enum ObjectKind : int { kKindCollider = 0, kKindBody = 1 };
}  // namespace physics_detail

/// The scaled dimensions a shape was built from; a change means a rebuild.
struct ShapeKey {
  // The fields a sync compares with the collider's first (ColliderSlot keeps them in its first line).
  bool trigger = false;
  Vec3 center{0};
  Vec3 size{0};
  float radius = 0, height = 0;
  int axis = 0;
  int kind = -1;
  Vec3 scale{0};
  std::size_t meshVertices = 0, meshIndices = 0;
  const void* meshSource = nullptr;
  bool operator==(const ShapeKey&) const = default;
};

// Cache-line aligned, with what every sync reads first: the flags and the compared shape fields fill
// the first line (a collider whose pose did not move costs the sync that line and its component's),
// the pose and the grown box's middle most of the second.
struct alignas(64) ColliderSlot {
  Collider* comp = nullptr;              // null in a free slot
  const Transform* transform = nullptr;  // the collider's object's
  int body = -1;                         // owning body slot, or -1
  physics_detail::FieldKind fields : 8 = physics_detail::kFieldsDescribed;
  bool character : 1 = false;
  bool trigger : 1 = false;
  bool mesh : 1 = false;
  bool inCompound : 1 = false;
  bool posed : 1 = false;
  bool grown : 1 = false;        // the broadphase box is the shape's grown by the moving margin (updateBounds)
  bool settled : 1 = false;      // synced once since registration: static objects are left alone from then on
  bool restsStatic : 1 = false;  // settled on a static object: frame syncs pass it by without a look
  bool staticKnown : 1 = false;  // `objectStatic` holds the object's static flag (no flag changed since)
  bool objectStatic : 1 = false;
  // Moving shapes of no body (a zombie's hit zones) are posed lazily: while a move keeps the shape
  // inside its grown broadphase box (kept here as `boxLo`..`boxHi`, a copy of the proxy's), the new
  // pose waits and the library object is only written before something tests the shape itself (a
  // ray, a sweep, a contact pair: PhysicsWorldImpl::catchUp).
  bool lazy : 1 = false;
  // The waiting pose is the transform's `lastPos`/`lastRot`.
  mutable bool posePending : 1 = false;
  // Anchored: the shape shares its figure's box (AnchorGroup `group`); syncs look at its fields only
  // when told they were written (`fieldsNoted`), and catchUp reads its transform's pose.
  bool anchored : 1 = false;
  bool fieldsNoted : 1 = false;  // anchored, and listed in notedMembers: a field was written since
  bool anchorTried : 1 = false;  // looked for an anchor since registration or the last change of structure
  bool closed : 1 = false;       // anchored, and its figure is closed: no broadphase entry of its own
  // A shape whose own-frame bounds are centred on its origin lies, however it is turned, within
  // `reach` of that origin (the contact threshold included): an origin within `slack` of the grown
  // box's middle `boxMid` on every axis leaves the shape inside the box without turning its bounds.
  bool centred : 1 = false;
  ShapeKey key;
  Vec3 lastPos{0};
  Quat lastRot{1, 0, 0, 0};
  Vec3 boxMid{0}, slack{-1};
  float reach = 0;
  int group = -1;                                // anchored: the AnchorGroup
  Vec3 velocity{0};                              // character movers: the last move's velocity
  btVector3 localLo{0, 0, 0}, localHi{0, 0, 0};  // the shape's bounds in its own frame
  btVector3 boxLo{0, 0, 0}, boxHi{0, 0, 0};
  std::unique_ptr<btTriangleMesh> meshData;
  std::unique_ptr<btCollisionShape> shape;    // null when the description is unusable
  std::unique_ptr<btCollisionObject> object;  // standalone shapes only
};

/// The hit zones below one animated figure share one box around the figure's anchor: the highest
/// ancestor whose reach (Transform::reach) keeps every zone within kMaxAnchorReach of it. The box
/// holds every pose the zones can take while the anchor stays near the box's middle, so a sync reads
/// the anchor's pose, not the zones' (nor the bones' between), and the zones are posed only when a ray
/// or a sweep reaches the box (catchUp). Queries that reach the box test its members.
///
/// The boxes live in a tree of their own (PhysicsWorldImpl::figures), not in the broadphase: a figure
/// never pairs, so its box takes no part in the step's search for pairs, and moving it costs one tree
/// update. Queries look in that tree after the broadphase. Before each step, figures whose box a
/// moving body (or a trigger riding one) comes near are opened: their members join the broadphase on
/// their own, with the figure's box, and pair as any static shape; a figure no body came near in a
/// step is closed.
struct AnchorGroup {
  Transform* anchor = nullptr;  // null in a free group
  std::vector<int> members;     // collider slots
  float extent = 0;             // m: how far the farthest member's shape reaches from its own origin
  Vec3 mid{0};                  // the box's middle: the anchor's position when boxed
  float half = -1;              // m: the box's half edge (below 0: not boxed yet)
  btDbvtNode* leaf = nullptr;   // the box in the figures' tree (its data: the group's index)
  bool open = false;            // the members have broadphase entries of their own
  std::uint64_t reached = 0;    // the step a body last came near
};

struct BodySlot {
  Rigidbody* comp = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> placeholder;  // stands in while the body has no solid collider
  std::unique_ptr<btRigidBody> body;
  std::vector<int> children;  // compound child i is collider slot children[i]
  bool dirty = true;          // compound, mass or flags need rebuilding
  bool inWorld = false;
  bool kinematic = false;
  float mass = 0, drag = -1, angularDrag = -1;
  bool gravity = true, freeze = false;
  Vec3 writtenPos{0};  // the pose last written to (and read back from) the transform
  Quat writtenRot{1, 0, 0, 0};
  bool posed = false;
  Vec3 preStepVelocity{0};
};

/// One side of a contact: a collider slot and the body slot it belongs to (or -1).
struct ContactSide {
  int collider = -1;
  int body = -1;
};

struct PhysicsWorldImpl;

/// The dispatcher brings lazily posed shapes of a pair to their poses before the pair is tested.
struct PhysicsDispatcher : btCollisionDispatcher {
  PhysicsDispatcher(btCollisionConfiguration* config, PhysicsWorldImpl* owner);
  PhysicsWorldImpl* impl;
};

/// Keeps out pairs of the same body, pairs of layers that do not collide, and pairs with nothing moving.
struct PairFilter : btOverlapFilterCallback {
  PhysicsWorldImpl* impl = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct PhysicsWorldImpl {
  // A walk of the figures' tree: hands each leaf's group index to F.
  template <class F>
  struct FigureVisit final : btDbvt::ICollide {
    explicit FigureVisit(F& f) : f_(f) {}
    void Process(const btDbvtNode* leaf) override { f_(static_cast<int>(reinterpret_cast<std::intptr_t>(leaf->data))); }
    F& f_;
  };

  PhysicsWorldImpl();
  ~PhysicsWorldImpl();

  // --- registration (components call these from their hooks)
  PhysicsHandle addCollider(Collider& c);
  void removeCollider(const PhysicsHandle& h);
  PhysicsHandle addBody(Rigidbody& rb);
  void removeBody(const PhysicsHandle& h);
  ColliderSlot* collider(const PhysicsHandle& h);
  BodySlot* body(const PhysicsHandle& h);
  const ColliderSlot* collider(const PhysicsHandle& h) const;
  const BodySlot* body(const PhysicsHandle& h) const;

  // --- the step
  void step(World& w, float dt);
  /// Brings shapes to their transforms; static objects only when `includeStatic` or never posed.
  /// `forStep`: the step's own sync, which passes by the members of closed figures (they take part in
  /// no pair; the frame's query sync looks at them) and so leaves the frame's query sync to come.
  void sync(bool includeStatic, bool forStep = false);
  /// Before a query: syncs once per frame and after registrations.
  /// Between syncs, before a query after something moved: the anchored boxes are checked again, so an
  /// anchored zone posed from its transform now (catchUp) lies inside the box the query looks at.
  void prepareQuery() {
    if (dirty || (world && (world->frameCount() != syncedFrame || world->structureChanges() != structureSeen))) {
      sync(false);
      return;
    }
    if (!notedMembers.empty()) checkNotedMembers(false);
    if (world && !groupOf.empty() && world->watchedPoseChanges() != groupsChecked) checkGroups();
  }

  /// A lazily posed shape takes its waiting pose: called before anything reads the library object's
  /// world transform (query callbacks, pair dispatch).
  void catchUp(const btCollisionObject& o) const {
    if (o.getUserIndex2() != physics_detail::kKindCollider) return;
    const ColliderSlot& s = colliders[static_cast<std::size_t>(o.getUserIndex())];
    if (s.anchored) return catchUpAnchored(s);
    if (!s.posePending) return;
    s.posePending = false;
    const_cast<btCollisionObject&>(o).setWorldTransform(colliderPose(s, s.lastPos, s.lastRot));
  }

  /// A shape field of `c` was written (Collider::fieldWritten): an anchored zone is listed, to be
  /// looked at by the next sync or query; any other collider's fields are compared by every sync.
  void noteFieldsWritten(const Collider& c);

  /// Brings one standalone collider (a mover's capsule) to its transform and size now.
  void poseCollider(int slot) { syncStandalone(slot, true); }
  /// After `c` moved its own object and was posed (poseCollider): when the world's count of watched
  /// pose changes was the last sync's before the move and the move changed one watched pose (the
  /// object's own: a collider below it would have counted too), nothing else moved, and the next
  /// sync need not look at the poses again. Only for a collider alone on its object.
  void ownMoveSynced(const Collider& c, std::uint64_t changesBefore);

  // Bullet's default pools hold 4,096 contact manifolds and algorithms (~4 MB up front); a level has a
  // few hundred touching pairs at most, and past a pool's end Bullet allocates one at a time.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
  }

  /// An anchored zone takes its transform's pose now.
  void catchUpAnchored(const ColliderSlot& s) const;
  /// Calls f(group index) for every figure whose box meets the box lo..hi (world m).
  template <class F>
  void figuresIn(const btVector3& lo, const btVector3& hi, F&& f) const {
    FigureVisit<F> visit(f);
    figures.collideTV(figures.m_root, btDbvtVolume::FromMM(lo, hi), visit);
  }
  /// Calls f(group index) for every figure whose box the segment from..to passes through.
  template <class F>
  void figuresOnRay(const btVector3& from, const btVector3& to, F&& f) const {
    if (!figures.m_root) return;
    // As the library's own ray callback sets up a ray for its broadphase.
    btVector3 dir = to - from;
    dir.normalize();
    btVector3 inverse;
    unsigned signs[3];
    for (int k = 0; k < 3; ++k) {
      inverse[k] = dir[k] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[k];
      signs[k] = inverse[k] < 0;
    }
    FigureVisit<F> visit(f);
    const btVector3 none(0, 0, 0);
    figures.rayTestInternal(figures.m_root, from, to, inverse, signs, dir.dot(to - from), none, none, figureStack,
                            visit);
  }
  /// The figure a query found, when its members have no broadphase entries of their own (else null:
  /// the query meets an open figure's members there).
  const AnchorGroup* closedFigure(int group) const {
    const AnchorGroup& g = groups[static_cast<std::size_t>(group)];
    return g.open ? nullptr : &g;
  }
  /// A figure's index in its tree leaf.
  static void* figureData(int group) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(group)); }
  /// Every group's box against its anchor's pose and reach; boxes again or dissolves where needed.
  void checkGroups();
  /// Boxes every group afresh (after the proxies were rebuilt).
  void reboxGroups() {
    for (auto& g : groups) g.half = -1;
    checkGroups();
  }

  // --- shared helpers
  ContactSide resolve(const btCollisionObject* o, int childIndex) const;
  GameObject& reportObject(int colliderSlot) const;
  bool pairAllowed(const btCollisionObject& a, const btCollisionObject& b) const;
  int layerOf(const btCollisionObject& o) const;
  bool layersCollide(int a, int b) const { return (layerMatrix[a & 31] >> (b & 31)) & 1u; }
  void fillHit(const btVector3& from, const btVector3& to, float fraction, const btCollisionObject* o, int child,
               const btVector3& normal, float maxDistance, RaycastHit& out) const;

  btDefaultCollisionConfiguration config{poolSizes()};
  PhysicsDispatcher dispatcher{&config, this};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;

  World* world = nullptr;
  std::uint64_t staticChangesSeen = 0;  // the world's count of static-flag changes at the last sync
  // The world's count of watched pose changes (every collider's transform is watched) when the last
  // sync had read every moving collider's pose: while it holds, no moving collider has moved.
  std::uint64_t poseChangesSeen = ~std::uint64_t{0};
  long syncedFrame = -1;
  // Per collider slot, set while it is anchored: the slot passes skip it without reading its slot, and
  // its fields are looked at only when written (checkNotedMembers).
  std::vector<std::uint8_t> anchoredAt;
  std::vector<int> notedMembers;                    // anchored slots whose fields were written since the last look
  std::vector<int> notedScratch;                    // checkNotedMembers' copy of the list
  std::uint64_t structureSeen = 0;                  // the world's count of structure changes at the last sync
  std::uint64_t groupsChecked = ~std::uint64_t{0};  // the count of watched pose changes at the last checkGroups
  std::vector<AnchorGroup> groups;
  std::vector<int> freeGroups;
  std::unordered_map<const Transform*, int> groupOf;
  std::vector<int> openGroups;
  // The figures' boxes (AnchorGroup), and the stack their ray walk uses, kept between rays.
  btDbvt figures;
  mutable btAlignedObjectArray<const btDbvtNode*> figureStack;
  bool dirty = false;
  std::uint64_t stepCount = 0;
  HandlePool<ColliderSlot> colliders;
  HandlePool<BodySlot> bodies;
  std::vector<int> riders;  // standalone shapes that follow a body (triggers, meshes): writeBack poses them
  std::unordered_map<std::uint64_t, std::uint64_t> pairs;  // collider pair -> step last seen touching
  std::uint32_t layerMatrix[32];
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;  // freed once no compound holds them
  std::vector<std::unique_ptr<btTriangleMesh>> retiredMeshes;

 private:
  bool buildShape(ColliderSlot& s, const Vec3& scale);
  ShapeKey keyFor(const Collider& c, const Vec3& scale) const;
  void attach(int slot);
  void detach(int slot);
  void makeStandalone(int slot);
  /// Into the broadphase (and, but for static-group shapes, the library's object list) and out again.
  void addObject(btCollisionObject& o, int group, int mask);
  void removeObject(btCollisionObject& o);
  int findOwnerBody(const Collider& c) const;
  btTransform colliderPose(const ColliderSlot& s) const;
  btTransform colliderPose(const ColliderSlot& s, const Vec3& position, const Quat& rotation) const;
  /// `posesMoved` false: no collider's transform changed since the last sync, so only the fields are
  /// looked at.
  void syncStandalone(int slot, bool includeStatic, bool posesMoved = true);
  /// Brings a standalone shape to the pose p, q (a lazy one may only note it).
  void placeStandalone(ColliderSlot& s, const Vec3& p, const Quat& q);
  /// The collider's shape fields are those its shape was built from (the scale aside).
  bool fieldsUnchanged(const ColliderSlot& s) const;
  void updateBounds(ColliderSlot& s);
  bool staysInBox(ColliderSlot& s, const btTransform& pose);
  bool originStaysInBox(ColliderSlot& s, const Vec3& position, const Quat& rotation) const;
  // --- anchored hit zones (AnchorGroup)
  /// Joins the zone to the group of its anchor, if it has one; once per registration or structure change.
  void tryAnchor(int slot);
  void unanchor(int slot);
  void checkGroup(int group);
  /// The fields of the anchored zones written since the last look, against what their shapes were
  /// built from; a zone whose fields changed is synced in full (it leaves its figure).
  void checkNotedMembers(bool posesMoved);
  void boxMember(int slot, const AnchorGroup& g);
  void dissolve(int group);
  /// Opens the figures moving bodies come near, closes those none came near (see AnchorGroup).
  void openFiguresNearBodies();
  void openFiguresNear(const btBroadphaseProxy& p);
  void setOpen(int group, bool open);
  static int staticMask() { return physics_detail::kGroupBody | physics_detail::kGroupTrigger; }

  void syncBody(int body);
  void rebuildBody(int body);
  void applyBodyParams(BodySlot& b);
  void writeBack();
  void gatherAndReport();
};

/// The physics world a component reaches, or nullptr when the world has none.
PhysicsWorld* findPhysics(Component& c);

}  // namespace ns
