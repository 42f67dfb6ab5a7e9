#include "platform/physics/detail/CapsuleSweep.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace ns::physics_detail {

namespace {

using D3 = glm::dvec3;

// An axis counts as world up when its sideways parts are below this (0.01 mm of tilt per metre).
constexpr float kUpright = 1e-5f;

// Shape B as seen from capsule A, in a frame of B's (its own axes for a box, world axes otherwise,
// origin at B's centre): a core box of half extents `core` (B's core grown by A's segment along axis
// `up`) rounded by `round` (A's radius plus B's margin). `ownUp` is B's own core half extent along
// `up`, `margin` B's margin: together they place the contact on B's surface.
struct Rounded {
  D3 core{0};
  double round = 0;
  int up = 1;
  double ownUp = 0;
  double margin = 0;
  btMatrix3x3 basis = btMatrix3x3::getIdentity();
  btVector3 origin{0, 0, 0};
};

bool upright(const btVector3& axis) { return std::abs(axis.x()) < kUpright && std::abs(axis.z()) < kUpright; }

bool describe(const UprightCapsule& a, const btCollisionShape& shape, const btTransform& pose, Rounded& out) {
  out.origin = pose.getOrigin();
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      int up = -1;
      for (int k = 0; k < 3 && up < 0; ++k)
        if (upright(pose.getBasis().getColumn(k))) up = k;
      if (up < 0) return false;
      const btVector3& e = box.getHalfExtentsWithoutMargin();
      out.core = D3(e.x(), e.y(), e.z());
      out.core[up] += a.half;
      out.round = double(a.radius) + box.getMargin();
      out.up = up;
      out.ownUp = e[up];
      out.margin = box.getMargin();
      out.basis = pose.getBasis();
      return true;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const double r = static_cast<const btSphereShape&>(shape).getRadius();
      out.core = D3(0, a.half, 0);
      out.round = a.radius + r;
      out.margin = r;
      return true;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(shape);
      if (!upright(pose.getBasis().getColumn(cap.getUpAxis()))) return false;
      out.core = D3(0, double(a.half) + cap.getHalfHeight(), 0);
      out.round = double(a.radius) + cap.getRadius();
      out.ownUp = cap.getHalfHeight();
      out.margin = cap.getRadius();
      return true;
    }
    default:
      return false;
  }
}

D3 toLocal(const Rounded& b, const btVector3& v) {
  const btVector3 l = v * b.basis;  // the basis transposed times v
  return {l.x(), l.y(), l.z()};
}

btVector3 toWorld(const Rounded& b, const D3& v) {
  return b.basis * btVector3(btScalar(v.x), btScalar(v.y), btScalar(v.z));
}

// First entry t in [0, tMax] of the ray p + t d into the box lo..hi, the start outside it.
bool rayBox(const D3& p, const D3& d, const D3& lo, const D3& hi, double tMax, double& t) {
  double t0 = 0, t1 = tMax;
  for (int i = 0; i < 3; ++i) {
    if (d[i] == 0) {
      if (p[i] < lo[i] || p[i] > hi[i]) return false;
      continue;
    }
    double a = (lo[i] - p[i]) / d[i], b = (hi[i] - p[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  t = t0;
  return true;
}

// First t in [0, tMax] where the ray p + t d meets the sphere of radius r around s, the start outside it.
bool raySphere(const D3& p, const D3& d, const D3& s, double r, double tMax, double& t) {
  const D3 w = p - s;
  const double a = glm::dot(d, d), b = glm::dot(w, d), c = glm::dot(w, w) - r * r;
  const double disc = b * b - a * c;
  if (a <= 0 || disc < 0) return false;
  const double hit = (-b - std::sqrt(disc)) / a;
  if (hit < 0 || hit > tMax) return false;
  t = hit;
  return true;
}

// First t in [0, tMax] where the ray meets the capsule of radius r on the segment of half length h
// along axis `k` through c, the start outside it: the side of the cylinder, else the nearer cap.
bool rayCapsule(const D3& p, const D3& d, D3 c, int k, double h, double r, double tMax, double& t) {
  bool found = false;
  D3 w = p - c, dk = d;
  const double along = w[k], speed = d[k];
  w[k] = 0;
  dk[k] = 0;
  const double a = glm::dot(dk, dk), b = glm::dot(w, dk), cc = glm::dot(w, w) - r * r;
  const double disc = b * b - a * cc;
  if (a > 0 && disc >= 0) {
    const double hit = (-b - std::sqrt(disc)) / a;
    if (hit >= 0 && hit <= tMax && std::abs(along + hit * speed) <= h) {
      t = tMax = hit;
      found = true;
    }
  }
  for (const double side : {-h, h}) {
    D3 s = c;
    s[k] += side;
    double hit;
    if (raySphere(p, d, s, r, tMax, hit)) {
      t = tMax = hit;
      found = true;
    }
  }
  return found;
}

// First t in [0, 1] where the ray meets the rounded box, the start outside it: the grown box's entry
// when that lies on a face's flat part, else the least over the three slab boxes and twelve edges.
bool rayRounded(const Rounded& b, const D3& p, const D3& d, double& t) {
  const D3 e = b.core;
  const double r = b.round;
  if (e.x == 0 && e.z == 0) return rayCapsule(p, d, D3(0), 1, e.y, r, 1, t);
  double enter;
  if (!rayBox(p, d, -e - D3(r), e + D3(r), 1, enter)) return false;
  const D3 x = p + enter * d;
  int outside = 0;
  for (int i = 0; i < 3; ++i) outside += std::abs(x[i]) > e[i];
  if (outside <= 1 && enter > 0) {
    t = enter;
    return true;
  }
  bool found = false;
  double best = 1, hit;
  for (int i = 0; i < 3; ++i) {
    D3 grow(0);
    grow[i] = r;
    if (rayBox(p, d, -e - grow, e + grow, best, hit)) best = hit, found = true;
  }
  for (int k = 0; k < 3; ++k) {  // edges along axis k
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    for (int corner = 0; corner < 4; ++corner) {
      D3 c(0);
      c[i] = (corner & 1) ? e[i] : -e[i];
      c[j] = (corner & 2) ? e[j] : -e[j];
      if (rayCapsule(p, d, c, k, e[k], r, best, hit)) best = hit, found = true;
    }
  }
  if (found) t = best;
  return found;
}

// Normal and surface point where A's centre is at `x` (local): the direction from the nearest core
// point, and B's own surface point along it.
void contact(const Rounded& b, const D3& x, const D3& q, double gap, CapsuleHit& hit) {
  const D3 n = (x - q) / gap;
  D3 own = q;  // the core point with A's segment taken back out
  own[b.up] = std::clamp(own[b.up], -b.ownUp, b.ownUp);
  hit.normal = toWorld(b, n).normalized();
  hit.point = toWorld(b, own + n * b.margin) + b.origin;
}

}  // namespace

SweepOutcome sweepUprightCapsule(const UprightCapsule& capsule, const btVector3& from, const btVector3& motion,
                                 const btCollisionShape& shape, const btTransform& pose, CapsuleHit& hit) {
  Rounded b;
  if (!describe(capsule, shape, pose, b)) return SweepOutcome::Unsupported;
  const D3 p = toLocal(b, from - b.origin), d = toLocal(b, motion);
  D3 q = glm::clamp(p, -b.core, b.core);
  double gap = glm::length(p - q);
  if (gap < 1e-9) return SweepOutcome::Unsupported;  // the centre inside the core: a deep overlap
  if (gap - b.round <= kTouching) {
    // Touching already: the library reports the start when the motion goes in, else nothing.
    if (-glm::dot(d, (p - q) / gap) <= SIMD_EPSILON) return SweepOutcome::Miss;
    hit.fraction = 0;
    contact(b, p, q, gap, hit);
    return SweepOutcome::Hit;
  }
  double t;
  if (!rayRounded(b, p, d, t)) return SweepOutcome::Miss;
  const D3 x = p + t * d;
  q = glm::clamp(x, -b.core, b.core);
  gap = glm::length(x - q);
  if (gap < 1e-9) return SweepOutcome::Unsupported;
  hit.fraction = static_cast<float>(t);
  contact(b, x, q, gap, hit);
  return SweepOutcome::Hit;
}

bool uprightCapsuleDistance(const UprightCapsule& capsule, const btVector3& at, const btCollisionShape& shape,
                            const btTransform& pose, float& distance) {
  Rounded b;
  if (!describe(capsule, shape, pose, b)) return false;
  const D3 p = toLocal(b, at - b.origin);
  distance = static_cast<float>(glm::length(p - glm::clamp(p, -b.core, b.core)) - b.round);
  return true;
}

}  // namespace ns::physics_detail
