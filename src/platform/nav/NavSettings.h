#pragma once
// Settings of the navigation mesh build and of the agent crowd, and the geometry a mesh is built from.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/core/Math.h"

namespace ns {

/// World-space triangles (three indices per triangle). Winding does not matter: a triangle whose
/// normal is within `maxSlope` of straight up or down counts as floor.
struct NavGeometry {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> indices;
  std::size_t triangleCount() const { return indices.size() / 3; }
};

/// How the navigation mesh is voxelised and simplified. Lengths in world units, angles in degrees.
struct NavMeshBuildSettings {
  float cellSize = 0.3f;        ///< horizontal voxel size
  float cellHeight = 0.2f;      ///< vertical voxel size
  float agentRadius = 0.5f;     ///< walls are kept this far from the walkable area's edge
  float agentHeight = 2.0f;     ///< clearance an agent needs above the floor
  float maxClimb = 0.4f;        ///< highest step an agent walks up
  float maxSlope = 45.0f;       ///< steepest walkable floor
  float maxEdgeLength = 12.0f;  ///< longest polygon edge along the border
  float minRegionSize = 2.4f;   ///< islands smaller than this square's side are dropped
  /// Longest side of a mesh tile: the level is cut into the fewest equal tiles no longer than this.
  /// The build voxelises one tile (and a border) at a time, so its working memory is one tile's,
  /// whatever the level's size; the cell size never changes.
  float tileSize = 48.0f;
  /// The build's bound: a level whose tile grid holds more cells is refused (logged). The default
  /// is a 3 km square at the default cell size.
  std::int64_t maxGridCells = 100'000'000;
  /// Folder for built meshes keyed by a hash of the triangles and these settings; empty: no cache.
  /// A hit costs well under a millisecond where a build takes ~50 ms (100 x 100 level) to ~600 ms
  /// (300 x 300), so the game sets it (NavigationSystem::defaultCacheDir()).
  std::filesystem::path cacheDir;
};

/// Quality of local obstacle avoidance (velocity samples tried per agent and update).
enum class AvoidanceQuality { None, Low, Medium, Good, High };

/// How the crowd of agents is simulated.
struct CrowdSettings {
  int maxAgents = 1024;  ///< agents beyond this stay off the crowd (logged)
  /// Largest agent radius the crowd's spatial queries allow for. The crowd's neighbour grid has cells
  /// three times this wide, and a neighbour search walks every agent in the cells it touches, so this
  /// is kept to the widest agent the game has (the armed pickup, 1.2).
  float maxAgentRadius = 1.2f;
  AvoidanceQuality avoidance = AvoidanceQuality::Low;
  /// Reach of an agent's neighbour search when it steers: the crowd keeps the nearest 6 within it and
  /// steers clear of them. It reaches `neighbourRange` radii, and further for a fast agent: far enough
  /// to see another one `neighbourTime` seconds before the two would touch, closing head-on at its
  /// top speed (2 radii + 2 x speed x time). A zombie (0.4, 1.2 a second) searches 1.6 units, a body's
  /// width of room and three steering turns; an agent of 0.5 at 3.5 a second 3.3, where four radii
  /// would let two such agents meeting head-on sink into each other by a fifth. The search walks
  /// every agent in the grid cells its reach touches, so its cost grows with how densely the agents
  /// stand: a crowd run cost a zombie 1.6 times as much among 1,000 chasing zombies as among 200
  /// with six radii, 1.35 times with four.
  float neighbourRange = 4.0f;
  float neighbourTime = 0.33f;          ///< seconds, for the reach above; 0 or less: radii only
  float pathOptimizationRange = 15.0f;  ///< reach of the path shortcut test, in agent radii
  bool anticipateTurns = true;
  bool optimizeVisibility = true;  ///< shortcut the corridor along lines of sight every update
  bool optimizeTopology = true;    ///< re-search the first part of the corridor twice a second
  bool separation = false;         ///< push agents apart beyond collision resolution
  float separationWeight = 2.0f;
  /// New path requests handed to the crowd per update; later ones wait their turn (oldest first).
  int maxPathRequestsPerFrame = 24;
  /// Crowd updates a second. The crowd runs on the frame its time is due, over the time gathered since
  /// its last run; on the frames between, each agent's object goes on along the agent's last movement
  /// (at the climb of its last step) and keeps turning, so it moves every frame. 0 or less: the crowd
  /// runs every frame. It also runs every frame when frames are longer than its interval, and at least
  /// every `maxTimeStep`.
  float updateRate = 30.0f;
  /// Crowd updates per agent's steering turn (velocity choice, avoidance, path shortcuts); the agents
  /// take turns, and between turns keep their velocity. 3 at 30 updates a second is 10 Hz steering.
  int steeringEvery = 3;
  float maxTimeStep = 0.1f;              ///< a longer frame is simulated as this long, so agents do not scatter
  Vec3 searchExtents{2.0f, 4.0f, 2.0f};  ///< half box around a point searched for the nearest mesh

  /// The settings the game runs with, tuned for many zombies at a low frame cost.
  static CrowdSettings game() { return {}; }
  /// The crowd library's stock behaviour: every steering option, its default avoidance sampling.
  static CrowdSettings stock() {
    CrowdSettings s;
    s.avoidance = AvoidanceQuality::High;
    s.maxAgentRadius = 2.0f;
    s.neighbourRange = 12.0f;
    s.neighbourTime = 0;
    s.pathOptimizationRange = 30.0f;
    s.separation = true;
    s.maxPathRequestsPerFrame = 1 << 30;
    s.updateRate = 0;
    s.steeringEvery = 1;
    return s;
  }
};

}  // namespace ns
