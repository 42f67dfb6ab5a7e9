#include "platform/nav/detail/NavBuild.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include <fmt/format.h>

namespace ns::navdetail {

namespace {

struct HeightfieldFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursFree {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

constexpr unsigned short kWalkFlag = 1;
constexpr int kVertsPerPoly = 6;
constexpr char kCacheMagic[8] = {'N', 'S', 'N', 'A', 'V', '0', '0', '1'};

// Floors are chosen by the slope of either face, so geometry of either winding works.
std::vector<unsigned char> markFloors(const NavGeometry& g, float maxSlopeDeg) {
  const float minUp = std::cos(glm::radians(maxSlopeDeg));
  std::vector<unsigned char> areas(g.triangleCount(), RC_NULL_AREA);
  for (std::size_t t = 0; t < areas.size(); ++t) {
    const Vec3& a = g.vertices[g.indices[3 * t]];
    const Vec3 n = glm::cross(g.vertices[g.indices[3 * t + 1]] - a, g.vertices[g.indices[3 * t + 2]] - a);
    const float len = glm::length(n);
    if (len > 1e-12f && std::abs(n.y) / len >= minUp) areas[t] = RC_WALKABLE_AREA;
  }
  return areas;
}

rcConfig makeConfig(const NavMeshBuildSettings& s, const float* bmin, const float* bmax) {
  rcConfig c{};
  c.cs = s.cellSize;
  // Bound the build: the work grows with the number of grid columns.
  int w = 0, h = 0;
  rcCalcGridSize(bmin, bmax, c.cs, &w, &h);
  const double cells = double(w) * double(h);
  if (cells > double(s.maxGridCells)) c.cs = float(c.cs * std::sqrt(cells / double(s.maxGridCells)));
  c.ch = s.cellHeight;
  c.walkableSlopeAngle = s.maxSlope;
  c.walkableHeight = int(std::ceil(s.agentHeight / c.ch));
  c.walkableClimb = int(std::floor(s.maxClimb / c.ch));
  c.walkableRadius = int(std::ceil(s.agentRadius / c.cs));
  c.maxEdgeLen = int(s.maxEdgeLength / c.cs);
  c.maxSimplificationError = 1.3f;
  const int region = std::max(1, int(s.minRegionSize / c.cs));
  c.minRegionArea = region * region;
  c.mergeRegionArea = 20 * 20;
  c.maxVertsPerPoly = kVertsPerPoly;
  c.detailSampleDist = 6.0f * c.cs;
  c.detailSampleMaxError = c.ch;
  rcVcopy(c.bmin, bmin);
  rcVcopy(c.bmax, bmax);
  rcCalcGridSize(c.bmin, c.bmax, c.cs, &c.width, &c.height);
  return c;
}

// Voxelises the floors and walls and turns the open spans into a compact heightfield of regions.
std::unique_ptr<rcCompactHeightfield, CompactFree> voxelise(rcContext& ctx, const rcConfig& c, const NavGeometry& g,
                                                            const std::vector<unsigned char>& areas) {
  std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) return nullptr;
  const std::vector<int> tris(g.indices.begin(), g.indices.end());
  if (!rcRasterizeTriangles(&ctx, &g.vertices[0].x, int(g.vertices.size()), tris.data(), areas.data(),
                            int(areas.size()), *solid, c.walkableClimb))
    return nullptr;
  rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);
  std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf)) return nullptr;
  if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *chf)) return nullptr;
  if (!rcBuildDistanceField(&ctx, *chf)) return nullptr;
  if (!rcBuildRegions(&ctx, *chf, 0, c.minRegionArea, c.mergeRegionArea)) return nullptr;
  return chf;
}

bool pack(const rcConfig& c, const NavMeshBuildSettings& s, rcPolyMesh& pm, const rcPolyMeshDetail& dm,
          NavMeshBlob& out) {
  for (int i = 0; i < pm.npolys; ++i) pm.flags[i] = pm.areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  dtNavMeshCreateParams p{};
  p.verts = pm.verts;
  p.vertCount = pm.nverts;
  p.polys = pm.polys;
  p.polyAreas = pm.areas;
  p.polyFlags = pm.flags;
  p.polyCount = pm.npolys;
  p.nvp = pm.nvp;
  p.detailMeshes = dm.meshes;
  p.detailVerts = dm.verts;
  p.detailVertsCount = dm.nverts;
  p.detailTris = dm.tris;
  p.detailTriCount = dm.ntris;
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.maxClimb;
  rcVcopy(p.bmin, pm.bmin);
  rcVcopy(p.bmax, pm.bmax);
  p.cs = c.cs;
  p.ch = c.ch;
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) return false;
  out.data.assign(data, data + size);
  dtFree(data);
  out.polygons = pm.npolys;
  out.cellSize = c.cs;
  return true;
}

void hashBytes(std::uint64_t& h, const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}

}  // namespace

std::optional<NavMeshBlob> buildNavMeshData(const NavGeometry& g, const NavMeshBuildSettings& s, std::string& error) {
  if (g.triangleCount() == 0 || g.vertices.empty()) {
    error = "no static geometry";
    return std::nullopt;
  }
  for (std::uint32_t i : g.indices) {
    if (i >= g.vertices.size()) {
      error = fmt::format("triangle index {} out of range ({} vertices)", i, g.vertices.size());
      return std::nullopt;
    }
  }
  float bmin[3], bmax[3];
  rcCalcBounds(&g.vertices[0].x, int(g.vertices.size()), bmin, bmax);
  const rcConfig c = makeConfig(s, bmin, bmax);
  if (c.width < 1 || c.height < 1) {
    error = "geometry has no floor area";
    return std::nullopt;
  }
  rcContext ctx(false);
  auto chf = voxelise(ctx, c, g, markFloors(g, s.maxSlope));
  if (!chf) {
    error = "voxelisation failed";
    return std::nullopt;
  }
  std::unique_ptr<rcContourSet, ContoursFree> cset(rcAllocContourSet());
  std::unique_ptr<rcPolyMesh, PolyMeshFree> pm(rcAllocPolyMesh());
  std::unique_ptr<rcPolyMeshDetail, DetailFree> dm(rcAllocPolyMeshDetail());
  if (!cset || !pm || !dm || !rcBuildContours(&ctx, *chf, c.maxSimplificationError, c.maxEdgeLen, *cset) ||
      !rcBuildPolyMesh(&ctx, *cset, c.maxVertsPerPoly, *pm) ||
      !rcBuildPolyMeshDetail(&ctx, *pm, *chf, c.detailSampleDist, c.detailSampleMaxError, *dm)) {
    error = "polygon mesh build failed";
    return std::nullopt;
  }
  if (pm->npolys == 0) {
    error = "no walkable surface";
    return std::nullopt;
  }
  NavMeshBlob blob;
  if (!pack(c, s, *pm, *dm, blob)) {
    error = fmt::format("mesh too large for one tile ({} vertices, {} polygons); raise the cell size", pm->nverts,
                        pm->npolys);
    return std::nullopt;
  }
  return blob;
}

std::uint64_t buildKey(const NavGeometry& g, const NavMeshBuildSettings& s) {
  std::uint64_t h = 1469598103934665603ull;
  hashBytes(h, g.vertices.data(), g.vertices.size() * sizeof(Vec3));
  hashBytes(h, g.indices.data(), g.indices.size() * sizeof(std::uint32_t));
  const float f[] = {s.cellSize, s.cellHeight, s.agentRadius,   s.agentHeight,
                     s.maxClimb, s.maxSlope,   s.maxEdgeLength, s.minRegionSize};
  hashBytes(h, f, sizeof f);
  hashBytes(h, &s.maxGridCells, sizeof s.maxGridCells);
  return h;
}

std::filesystem::path cacheFile(const std::filesystem::path& dir, const std::string& name, std::uint64_t key) {
  std::string safe = name.empty() ? "mesh" : name;
  for (char& ch : safe)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') ch = '_';
  return dir / fmt::format("{}-{:016x}.navmesh", safe, key);
}

std::optional<NavMeshBlob> readCached(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  char magic[sizeof kCacheMagic];
  NavMeshBlob blob;
  std::uint64_t size = 0;
  in.read(magic, sizeof magic);
  in.read(reinterpret_cast<char*>(&blob.polygons), sizeof blob.polygons);
  in.read(reinterpret_cast<char*>(&blob.cellSize), sizeof blob.cellSize);
  in.read(reinterpret_cast<char*>(&size), sizeof size);
  if (!in || std::memcmp(magic, kCacheMagic, sizeof magic) != 0 || size > (1ull << 30)) return std::nullopt;
  blob.data.resize(size);
  in.read(reinterpret_cast<char*>(blob.data.data()), std::streamsize(size));
  if (!in || in.gcount() != std::streamsize(size)) return std::nullopt;
  return blob;
}

bool writeCached(const std::filesystem::path& file, const NavMeshBlob& blob) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  const auto tmp = file.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::uint64_t size = blob.data.size();
    out.write(kCacheMagic, sizeof kCacheMagic);
    out.write(reinterpret_cast<const char*>(&blob.polygons), sizeof blob.polygons);
    out.write(reinterpret_cast<const char*>(&blob.cellSize), sizeof blob.cellSize);
    out.write(reinterpret_cast<const char*>(&size), sizeof size);
    out.write(reinterpret_cast<const char*>(blob.data.data()), std::streamsize(size));
    if (!out) return false;
  }
  // Renamed into place so a reader never sees half a file.
  std::filesystem::rename(tmp, file, ec);
  if (ec) return false;
  // One entry per scene: a changed scene replaces its old mesh.
  const std::string stem = file.stem().string();
  const std::string prefix = stem.substr(0, stem.rfind('-') + 1);
  for (const auto& e : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    const std::string other = e.path().filename().string();
    if (e.path() != file && other.starts_with(prefix) && e.path().extension() == ".navmesh" &&
        other.size() == file.filename().string().size())
      std::filesystem::remove(e.path(), ec);
  }
  return true;
}

}  // namespace ns::navdetail
