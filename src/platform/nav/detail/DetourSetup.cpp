#include "platform/nav/detail/DetourSetup.h"

#include <algorithm>

namespace ns::navdetail {

namespace {

// Velocity sampling per avoidance quality: adaptive divisions, rings and refinement depth.
// High is the crowd library's own default.
dtObstacleAvoidanceParams avoidanceParams(AvoidanceQuality q) {
  dtObstacleAvoidanceParams p{};
  p.velBias = 0.4f;
  p.weightDesVel = 2.0f;
  p.weightCurVel = 0.75f;
  p.weightSide = 0.75f;
  p.weightToi = 2.5f;
  p.horizTime = 2.5f;
  p.gridSize = 33;
  struct Sampling {
    unsigned char divs, rings, depth;
  };
  Sampling s{7, 2, 5};
  switch (q) {
    case AvoidanceQuality::None:
    case AvoidanceQuality::Low:
      s = {5, 2, 1};
      break;
    case AvoidanceQuality::Medium:
      s = {5, 2, 2};
      break;
    case AvoidanceQuality::Good:
      s = {7, 2, 3};
      break;
    case AvoidanceQuality::High:
      break;
  }
  p.adaptiveDivs = s.divs;
  p.adaptiveRings = s.rings;
  p.adaptiveDepth = s.depth;
  return p;
}

}  // namespace

NavMeshPtr makeNavMesh(std::vector<unsigned char>& data) {
  NavMeshPtr mesh(dtAllocNavMesh());
  // Flag 0: the mesh reads `data` in place and leaves freeing it to the caller.
  if (!mesh || dtStatusFailed(mesh->init(data.data(), int(data.size()), 0))) return nullptr;
  return mesh;
}

QueryPtr makeQuery(const dtNavMesh& mesh, int maxNodes) {
  QueryPtr q(dtAllocNavMeshQuery());
  if (!q || dtStatusFailed(q->init(&mesh, maxNodes))) return nullptr;
  return q;
}

CrowdPtr makeCrowd(dtNavMesh& mesh, const CrowdSettings& s) {
  CrowdPtr crowd(dtAllocCrowd());
  if (!crowd || !crowd->init(std::max(1, s.maxAgents), s.maxAgentRadius, &mesh)) return nullptr;
  const dtObstacleAvoidanceParams p = avoidanceParams(s.avoidance);
  crowd->setObstacleAvoidanceParams(0, &p);
  return crowd;
}

dtCrowdAgentParams agentParams(const CrowdSettings& s, float radius, float height, float maxSpeed, float accel) {
  dtCrowdAgentParams p{};
  p.radius = std::max(radius, 0.01f);
  p.height = std::max(height, 0.01f);
  p.maxAcceleration = std::max(accel, 0.0f);
  p.maxSpeed = std::max(maxSpeed, 0.0f);
  p.collisionQueryRange = p.radius * s.neighbourRange;
  p.pathOptimizationRange = p.radius * s.pathOptimizationRange;
  p.separationWeight = s.separationWeight;
  unsigned char f = 0;
  if (s.anticipateTurns) f |= DT_CROWD_ANTICIPATE_TURNS;
  if (s.optimizeVisibility) f |= DT_CROWD_OPTIMIZE_VIS;
  if (s.optimizeTopology) f |= DT_CROWD_OPTIMIZE_TOPO;
  if (s.separation) f |= DT_CROWD_SEPARATION;
  if (s.avoidance != AvoidanceQuality::None) f |= DT_CROWD_OBSTACLE_AVOIDANCE;
  p.updateFlags = f;
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

}  // namespace ns::navdetail
