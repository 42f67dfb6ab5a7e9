#pragma once
// The ray scene's boxes in the physics library's own collision world, with nothing of ours between:
// what our ray-cast wrapper is measured against.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "support/RayScene.h"

namespace nsbench {

struct RawRayWorld {
  explicit RawRayWorld(const RayScene& scene) {
    for (const Box& b : scene.boxes) {
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
      auto o = std::make_unique<btCollisionObject>();
      o->setCollisionShape(shapes.back().get());
      const ns::Quat q = ns::quatFromEuler({0, b.yaw, 0});
      o->setWorldTransform(
          btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(b.position.x, b.position.y, b.position.z)));
      // Each box's bounds grown by the contact threshold right after it enters, like the engine does, so
      // both broadphase trees are built by the same sequence of operations.
      world.addCollisionObject(o.get());
      world.updateSingleAabb(o.get());
      objects.push_back(std::move(o));
    }
  }
  ~RawRayWorld() {
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  RawRayWorld(const RawRayWorld&) = delete;
  RawRayWorld& operator=(const RawRayWorld&) = delete;

  /// Casts one ray of kRayLength: true on a hit.
  bool cast(const Ray& r) {
    const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
    const ns::Vec3 end = r.origin + r.direction * kRayLength;
    const btVector3 to(end.x, end.y, end.z);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    world.rayTest(from, to, cb);
    return cb.hasHit();
  }

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
};

}  // namespace nsbench
