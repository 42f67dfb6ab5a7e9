#pragma once
// Internal to the navigation service (and its benchmark): the mesh build pipeline and its cache.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/nav/NavSettings.h"

namespace ns::navdetail {

/// A built single-tile navigation mesh in the mesh library's serialised form.
struct NavMeshBlob {
  std::vector<unsigned char> data;
  int polygons = 0;
  float cellSize = 0;
};

/// Voxelises the triangles and builds the mesh; nothing (with `error` set) when nothing is walkable.
std::optional<NavMeshBlob> buildNavMeshData(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                                            std::string& error);

/// Key of a build: hash of the triangles and every setting that shapes the mesh.
std::uint64_t buildKey(const NavGeometry& geometry, const NavMeshBuildSettings& settings);
/// The cache entry of one scene ("NAME-KEY.navmesh").
std::filesystem::path cacheFile(const std::filesystem::path& dir, const std::string& name, std::uint64_t key);
/// Reads a cached blob; nothing when absent or damaged.
std::optional<NavMeshBlob> readCached(const std::filesystem::path& file);
/// Writes a blob and drops older entries of the same scene; false when the folder cannot be written.
bool writeCached(const std::filesystem::path& file, const NavMeshBlob& blob);

}  // namespace ns::navdetail
