#pragma once
// Exact sweeps and distances of the character mover's upright capsule against the shapes a level is
// mostly made of, in place of the physics library's iterative convex cast (conservative advancement
// with GJK, several support-point rounds per pair) for:
//   - a box with one of its axes along world up (axis-aligned or turned about up),
//   - a sphere,
//   - a capsule whose axis is world up (another mover, an upright capsule collider).
// Every shape here is a core (segment, point, box) rounded by a margin, as the library sees it: a
// capsule's margin is its radius, a sphere's its radius, a box's the library's collision margin with
// the core box its half extents less that margin. Sweeping capsule A (core: the upright segment of
// half length hA, radius rA) by `motion` against shape B is then a ray from A's centre against B's
// core grown by A's segment (along up) and rounded by rA + B's margin:
//   - B an upright capsule or a sphere: a vertical capsule of half length hA + hB, radius rA + rB;
//   - B a box with axis k up: a box of core half extents e (e_k + hA on axis k) rounded by rA + m, which
//     is the union of three slab boxes (e grown by the rounding along one axis) and twelve capsules on
//     the core's edges; the first hit of a ray from outside is the least over those fifteen.
// What a sweep reports matches the library's cast as the mover's callback sees it: the fraction of
// the motion at first contact, the unit normal from B towards A there, and the point of B's surface
// nearest A. A start closer than `kTouching` (the library's stopping distance) reports fraction 0 when
// the motion goes into B and nothing when it does not. The library stops about a millimetre short of
// contact; these sweeps report contact itself, which the mover's skin width absorbs.
#include <btBulletDynamicsCommon.h>

namespace ns::physics_detail {

/// m: a start nearer than this counts as touching (the library's conservative-advancement tolerance).
constexpr float kTouching = 1e-3f;

/// The mover's capsule: world-up segment of half length `half` (m) through the centre, rounded by `radius` (m).
struct UprightCapsule {
  float radius = 0;
  float half = 0;
};

/// The first contact of a sweep: `fraction` of the motion (0..1), `normal` (unit, world) from the shape
/// towards the capsule, `point` (world m) on the shape's surface.
struct CapsuleHit {
  float fraction = 1;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
};

enum class SweepOutcome {
  Unsupported,  ///< not a shape (or pose) handled here: use the library's cast
  Miss,
  Hit,
};

/// Sweeps `capsule` from centre `from` (world m) by `motion` (world m) against `shape` posed at `pose`.
SweepOutcome sweepUprightCapsule(const UprightCapsule& capsule, const btVector3& from, const btVector3& motion,
                                 const btCollisionShape& shape, const btTransform& pose, CapsuleHit& hit);

/// Distance (m) between `capsule` centred at `at` and `shape` at `pose`, negative when they overlap;
/// false when the shape is not one handled here.
bool uprightCapsuleDistance(const UprightCapsule& capsule, const btVector3& at, const btCollisionShape& shape,
                            const btTransform& pose, float& distance);

}  // namespace ns::physics_detail
