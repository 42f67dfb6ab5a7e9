#pragma once
// The navigation service: builds a scene's navigation mesh from its static geometry and moves the
// crowd of NavMeshAgents over it once per frame, in game time.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/System.h"
#include "platform/nav/NavSettings.h"

namespace ns {

class NavMeshAgent;
class World;

/// A crowd slot: tests absent once the agent left the crowd or the crowd was rebuilt.
struct NavAgentHandle {
  int slot = -1;
  std::uint32_t generation = 0;
};

/// What the last mesh build did.
struct NavBuildReport {
  bool ok = false;
  bool fromCache = false;
  int polygons = 0;
  int tiles = 0;              ///< mesh tiles with a walkable surface
  std::size_t triangles = 0;  ///< input triangles
  float cellSize = 0;         ///< the cell size used
  double milliseconds = 0;
};

class NavigationSystem : public System {
 public:
  explicit NavigationSystem(NavMeshBuildSettings build = {}, CrowdSettings crowd = CrowdSettings::game());
  ~NavigationSystem() override;
  NavigationSystem(const NavigationSystem&) = delete;
  NavigationSystem& operator=(const NavigationSystem&) = delete;

  const NavMeshBuildSettings& buildSettings() const;
  void setBuildSettings(const NavMeshBuildSettings& s);
  const CrowdSettings& crowdSettings() const;
  /// Applies to the crowd at once (agents keep their places, paths are asked for again).
  void setCrowdSettings(const CrowdSettings& s);

  /// Builds the mesh from triangles and puts every enabled agent on it. False (logged) when no
  /// walkable surface came out; the previous mesh is then dropped.
  /// With a cache folder set, `cacheName` names the entry (one per scene; a rebuild replaces it).
  bool build(const NavGeometry& geometry, const NavMeshBuildSettings& settings, const std::string& cacheName = "mesh");
  /// Builds from the static geometry of `world` with the current build settings.
  bool buildFromWorld(World& world, const std::string& cacheName = "mesh");
  /// The per-user cache folder for built meshes ($XDG_CACHE_HOME or ~/.cache, then nightscope/navmesh).
  static std::filesystem::path defaultCacheDir();
  /// Triangles of every StaticGeometry component on static objects active in the hierarchy.
  static NavGeometry collectStaticGeometry(const World& world);
  /// Drops the mesh and the crowd; agents stay registered and stand still.
  void clear();

  bool hasMesh() const;
  const NavBuildReport& lastBuild() const;
  /// The closest point on the mesh within the search box around `p`.
  std::optional<Vec3> nearestPoint(const Vec3& p) const;
  /// Length of the shortest path between two points on the mesh, or nothing when none leads there.
  std::optional<float> pathLength(const Vec3& from, const Vec3& to) const;

  /// True while `h` names an agent in the crowd.
  bool contains(NavAgentHandle h) const;
  /// Agents in the crowd.
  int agentCount() const;

  // Frame phases.
  /// On the first frame after this service joined the world, takes in the agents enabled before it
  /// (they found no service then); later ones join on their own when enabled.
  void beginFrame(World& world, float unscaledDt) override;
  void animate(World& world, float dt) override;
  /// Builds the mesh of a scene loaded asynchronously before the switch: two tiles a fixed slice, or
  /// as many half tiles as fit in a timed one (one at least), then writes the cache (in a timed slice
  /// of its own); the switch then puts it in place when the live static geometry is what was prepared.
  float prepareScene(World& world, const std::string& sceneName, const std::vector<std::unique_ptr<GameObject>>& roots,
                     const SliceBudget& budget) override;
  void sceneLoaded(World& world, const std::string& sceneName) override;
  void sceneUnloading(World& world) override;

 private:
  friend class NavMeshAgent;
  // Called by agents on their own behalf.
  void attach(NavMeshAgent& agent);
  void detach(NavMeshAgent& agent);
  bool requestDestination(NavMeshAgent& agent, const Vec3& target);
  void resetPath(NavMeshAgent& agent);
  bool warp(NavMeshAgent& agent, const Vec3& position);
  std::optional<Vec3> destination(const NavMeshAgent& agent) const;
  float remainingDistance(const NavMeshAgent& agent) const;

  struct Impl;
  std::unique_ptr<Impl> impl_;
  long frames_ = 0;  // navigation frames run (the crowd's count, kept here for the agents' queries)
};

}  // namespace ns
