/*
 * Turns stored tile data and the project's crowd settings into ready mesh library objects. A mesh
 * has to come first, since queries and crowds are set up on it and keep pointing to it, so it must
 * outlive both. Each maker returns null on failure, and the owning handle frees whatever was half
 * set up. Avoidance sampling is stored once per crowd, and the per-agent parameters refer to it by
 * slot number.
 */
#include "platform/nav/detail/DetourSetup.h"

#include <algorithm>
#include <cstring>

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
    // None shares Low's numbers only to keep the slot filled; agentParams() leaves the avoidance
    // flag off for it.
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

NavMeshPtr makeNavMesh(NavMeshBlob& blob) {
  // Polygon references are sized by the largest tile, read from the tiles themselves.
  int mostPolygons = 1;
  // Every header is checked before the mesh is allocated, and the size test keeps the copy below
  // inside the tile's bytes.
  for (const NavMeshBlob::Tile& t : blob.tiles) {
    if (t.data.size() < sizeof(dtMeshHeader)) return nullptr;
    dtMeshHeader header;
    std::memcpy(&header, t.data.data(), sizeof header);
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION) return nullptr;
    mostPolygons = std::max(mostPolygons, header.polyCount);
  }
  dtNavMeshParams p{};
  p.orig[0] = blob.origin.x;
  p.orig[1] = blob.origin.y;
  p.orig[2] = blob.origin.z;
  p.tileWidth = blob.tileWidth;
  p.tileHeight = blob.tileDepth;
  p.maxTiles = std::max(1, int(blob.tiles.size()));
  p.maxPolys = mostPolygons;
  NavMeshPtr mesh(dtAllocNavMesh());
  // init() fails when tile and polygon indices leave under 10 salt bits of 32: 300 tiles (9 bits)
  // of up to 5000 polygons (13 bits) just fit, 600 tiles (10 bits) do not.
  if (!mesh || blob.tiles.empty() || dtStatusFailed(mesh->init(&p))) return nullptr;
  // Linking writes into the tile bytes, so a blob serves one mesh at a time and its data must not
  // be resized meanwhile.
  for (NavMeshBlob::Tile& t : blob.tiles) {
    // Flag 0: the mesh reads the tile in place and leaves freeing it to the caller.
    if (dtStatusFailed(mesh->addTile(t.data.data(), int(t.data.size()), 0, 0, nullptr))) return nullptr;
  }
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
  // The second term is contact distance plus the ground two agents close head-on in neighbourTime.
  // With radius 0.5, range 12, speed 3.5 and time 1 it gives 1 + 7 = 8, which beats 6.
  p.collisionQueryRange =
      std::max(p.radius * s.neighbourRange, 2 * p.radius + 2 * p.maxSpeed * std::max(s.neighbourTime, 0.0f));
  p.pathOptimizationRange = p.radius * s.pathOptimizationRange;
  p.separationWeight = s.separationWeight;
  unsigned char f = 0;
  if (s.anticipateTurns) f |= DT_CROWD_ANTICIPATE_TURNS;
  if (s.optimizeVisibility) f |= DT_CROWD_OPTIMIZE_VIS;
  if (s.optimizeTopology) f |= DT_CROWD_OPTIMIZE_TOPO;
  if (s.separation) f |= DT_CROWD_SEPARATION;
  if (s.avoidance != AvoidanceQuality::None) f |= DT_CROWD_OBSTACLE_AVOIDANCE;
  p.updateFlags = f;
  // Must match the slot makeCrowd() fills.
  p.obstacleAvoidanceType = 0;
  p.queryFilterType = 0;
  return p;
}

}  // namespace ns::navdetail
