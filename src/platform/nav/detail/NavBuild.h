#pragma once
// Internal to the navigation service (and its benchmark): the mesh build pipeline and its cache.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/nav/NavSettings.h"

namespace ns::navdetail {

/// A built navigation mesh: a grid of equal tiles, each in the mesh library's serialised form.
/// Tiles with nothing walkable are left out.
struct NavMeshBlob {
  struct Tile {
    int x = 0;  ///< column of the grid, along world x
    int y = 0;  ///< row of the grid, along world z
    std::vector<unsigned char> data;
  };
  std::vector<Tile> tiles;
  Vec3 origin{0};       ///< the corner of tile (0, 0) with the least x and z
  float tileWidth = 0;  ///< size of a tile along x in world units
  float tileDepth = 0;  ///< size of a tile along z in world units
  int polygons = 0;     ///< in all tiles
  float cellSize = 0;
};

/// Voxelises the triangles one tile at a time and builds the mesh; nothing (with `error` set) when
/// nothing is walkable or the level is beyond the build's bounds.
std::optional<NavMeshBlob> buildNavMeshData(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                                            std::string& error);

/// The same build a few tiles at a time, so that it can share frames with other work.
class NavMeshBuildJob {
 public:
  NavMeshBuildJob(NavGeometry geometry, const NavMeshBuildSettings& settings);
  ~NavMeshBuildJob();
  NavMeshBuildJob(const NavMeshBuildJob&) = delete;
  NavMeshBuildJob& operator=(const NavMeshBuildJob&) = delete;
  /// Builds up to `tiles` more tiles that have triangles; true once all are built (or it failed).
  bool step(int tiles);
  /// Does half a tile's work (its voxels, or the rest of it), for slices that must stay short; the
  /// same mesh comes out. True once all are built (or it failed).
  bool stepHalf();
  /// Moves past up to `tiles` more tiles as step() would, building nothing (the mesh came from the
  /// cache: a load takes as many frames either way, so seeded runs repeat whatever the cache holds).
  bool skip(int tiles);
  bool done() const;
  /// Share of the grid's cells gone through (1 when done).
  float progress() const;
  /// The mesh, building what is left first; nothing (with `error` set) as buildNavMeshData.
  std::optional<NavMeshBlob> finish(std::string& error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// Key of a build: hash of the triangles and every setting that shapes the mesh.
std::uint64_t buildKey(const NavGeometry& geometry, const NavMeshBuildSettings& settings);
/// The cache entry of one scene ("NAME-KEY.navmesh").
std::filesystem::path cacheFile(const std::filesystem::path& dir, const std::string& name, std::uint64_t key);
/// Reads a cached mesh. Nothing when the file is absent (`problem` empty) or cannot be used:
/// written in another format or damaged (`problem` says which and where).
std::optional<NavMeshBlob> readCached(const std::filesystem::path& file, std::string& problem);
/// Writes a mesh and drops older entries of the same scene; false when the folder cannot be written.
bool writeCached(const std::filesystem::path& file, const NavMeshBlob& blob);

}  // namespace ns::navdetail
