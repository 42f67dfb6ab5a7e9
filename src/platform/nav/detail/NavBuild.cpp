#include "platform/nav/detail/NavBuild.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <fmt/format.h>

#include "platform/core/Files.h"
#include "platform/nav/detail/NavCacheCheck.h"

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
// Polygon references are 32 bits, of which the mesh keeps 10 for its salt: tile and polygon
// indices share the other 22.
constexpr int kMaxRefBits = 22;
// The cache format: five letters, then the version. A file of another version is rebuilt.
constexpr char kCacheMagic[8] = {'N', 'S', 'N', 'A', 'V', '0', '0', '3'};
constexpr std::size_t kMagicFamily = 5;
constexpr std::uint32_t kMaxCachedTiles = 1u << kMaxRefBits;
constexpr std::uint32_t kMaxCachedTileBytes = 1u << 28;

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

// The level's bounds cut into equal tiles, and the voxel settings every tile shares.
struct TileGrid {
  rcConfig config{};  // bounds are set per tile
  float bmin[3]{}, bmax[3]{};
  int columns = 0, rows = 0;
  int cellsX = 0, cellsZ = 0;  // a tile's size in cells
  float tileWidth() const { return float(cellsX) * config.cs; }
  float tileDepth() const { return float(cellsZ) * config.cs; }
};

// The fewest tiles no longer than `longest` cells that cover `cells`, and their equal size: a
// level just over a tile's size gets two half tiles, not a full one and a sliver.
void split(int cells, int longest, int& count, int& size) {
  count = (cells + longest - 1) / longest;
  size = count > 0 ? (cells + count - 1) / count : 0;
}

TileGrid makeGrid(const NavMeshBuildSettings& s, const float* bmin, const float* bmax) {
  TileGrid grid;
  rcConfig& c = grid.config;
  c.cs = s.cellSize;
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
  rcVcopy(grid.bmin, bmin);
  rcVcopy(grid.bmax, bmax);
  int w = 0, h = 0;
  rcCalcGridSize(bmin, bmax, c.cs, &w, &h);
  const int longest = std::max(8, int(std::lround(s.tileSize / c.cs)));
  split(w, longest, grid.columns, grid.cellsX);
  split(h, longest, grid.rows, grid.cellsZ);
  c.tileSize = std::max(grid.cellsX, grid.cellsZ);
  // Cells beyond the tile's edge are voxelised too, so walls just outside it keep agents away.
  c.borderSize = c.walkableRadius + 3;
  c.width = grid.cellsX + 2 * c.borderSize;
  c.height = grid.cellsZ + 2 * c.borderSize;
  return grid;
}

// The voxel settings of tile (x, y): its square grown by the border, the level's full height.
rcConfig tileConfig(const TileGrid& grid, int x, int y) {
  rcConfig c = grid.config;
  const float pad = float(c.borderSize) * c.cs, tw = grid.tileWidth(), td = grid.tileDepth();
  c.bmin[0] = grid.bmin[0] + float(x) * tw - pad;
  c.bmin[1] = grid.bmin[1];
  c.bmin[2] = grid.bmin[2] + float(y) * td - pad;
  c.bmax[0] = grid.bmin[0] + float(x + 1) * tw + pad;
  c.bmax[1] = grid.bmax[1];
  c.bmax[2] = grid.bmin[2] + float(y + 1) * td + pad;
  return c;
}

// Triangles per tile (each listed in every tile its bounds, grown by the border, overlap), stored
// as one array with an offset per tile: tile i's triangles are tris[first[i] .. first[i + 1]).
struct TileBins {
  std::vector<std::uint32_t> first;
  std::vector<std::uint32_t> tris;
};

TileBins binTriangles(const NavGeometry& g, const TileGrid& grid) {
  const float pad = float(grid.config.borderSize) * grid.config.cs;
  auto cell = [](float v, float origin, float size, int count) {
    return std::clamp(int((v - origin) / size), 0, count - 1);
  };
  struct Span {
    int x0, x1, y0, y1;
  };
  auto span = [&](std::size_t t) {
    Vec3 lo = g.vertices[g.indices[3 * t]], hi = lo;
    for (int k = 1; k < 3; ++k) {
      lo = glm::min(lo, g.vertices[g.indices[3 * t + k]]);
      hi = glm::max(hi, g.vertices[g.indices[3 * t + k]]);
    }
    const float tw = grid.tileWidth(), td = grid.tileDepth();
    return Span{cell(lo.x - pad, grid.bmin[0], tw, grid.columns), cell(hi.x + pad, grid.bmin[0], tw, grid.columns),
                cell(lo.z - pad, grid.bmin[2], td, grid.rows), cell(hi.z + pad, grid.bmin[2], td, grid.rows)};
  };
  TileBins bins;
  bins.first.assign(std::size_t(grid.columns) * std::size_t(grid.rows) + 1, 0);
  auto each = [&](auto&& visit) {
    for (std::size_t t = 0; t < g.triangleCount(); ++t) {
      const Span s = span(t);
      for (int y = s.y0; y <= s.y1; ++y)
        for (int x = s.x0; x <= s.x1; ++x) visit(std::size_t(y) * std::size_t(grid.columns) + std::size_t(x), t);
    }
  };
  each([&](std::size_t tile, std::size_t) { ++bins.first[tile + 1]; });
  for (std::size_t i = 1; i < bins.first.size(); ++i) bins.first[i] += bins.first[i - 1];
  bins.tris.resize(bins.first.back());
  std::vector<std::uint32_t> fill(bins.first.begin(), bins.first.end() - 1);
  each([&](std::size_t tile, std::size_t t) { bins.tris[fill[tile]++] = std::uint32_t(t); });
  return bins;
}

// Voxelises the floors and walls and turns the open spans into a compact heightfield (about half a
// tile's work).
std::unique_ptr<rcCompactHeightfield, CompactFree> voxelise(rcContext& ctx, const rcConfig& c, const NavGeometry& g,
                                                            const std::vector<int>& tris,
                                                            const std::vector<unsigned char>& areas) {
  std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch)) return nullptr;
  if (!rcRasterizeTriangles(&ctx, &g.vertices[0].x, int(g.vertices.size()), tris.data(), areas.data(),
                            int(areas.size()), *solid, c.walkableClimb))
    return nullptr;
  rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);
  std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *chf)) return nullptr;
  return chf;  // the solid heightfield, the largest part of the working set, is freed here
}

bool pack(const rcConfig& c, const NavMeshBuildSettings& s, rcPolyMesh& pm, const rcPolyMeshDetail& dm,
          NavMeshBlob::Tile& out) {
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
  p.tileX = out.x;
  p.tileY = out.y;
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
  return true;
}

// The rest of a tile from its compact heightfield (regions, contours, polygons); false (with
// `error`) when a step fails. A tile with nothing walkable comes back with no data.
bool finishTile(rcContext& ctx, const rcConfig& c, const NavMeshBuildSettings& s, rcCompactHeightfield& chf,
                NavMeshBlob::Tile& out, int& polygons, std::string& error) {
  if (!rcErodeWalkableArea(&ctx, c.walkableRadius, chf) || !rcBuildDistanceField(&ctx, chf) ||
      !rcBuildRegions(&ctx, chf, c.borderSize, c.minRegionArea, c.mergeRegionArea)) {
    error = fmt::format("voxelisation failed in tile ({}, {})", out.x, out.y);
    return false;
  }
  std::unique_ptr<rcContourSet, ContoursFree> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, chf, c.maxSimplificationError, c.maxEdgeLen, *cset)) {
    error = fmt::format("contours failed in tile ({}, {})", out.x, out.y);
    return false;
  }
  if (cset->nconts == 0) return true;
  std::unique_ptr<rcPolyMesh, PolyMeshFree> pm(rcAllocPolyMesh());
  std::unique_ptr<rcPolyMeshDetail, DetailFree> dm(rcAllocPolyMeshDetail());
  if (!pm || !dm || !rcBuildPolyMesh(&ctx, *cset, c.maxVertsPerPoly, *pm) ||
      !rcBuildPolyMeshDetail(&ctx, *pm, chf, c.detailSampleDist, c.detailSampleMaxError, *dm)) {
    error = fmt::format("polygon mesh build failed in tile ({}, {})", out.x, out.y);
    return false;
  }
  if (pm->npolys == 0) return true;
  if (!pack(c, s, *pm, *dm, out)) {
    error = fmt::format("tile ({}, {}) too large ({} vertices, {} polygons); lower the tile size", out.x, out.y,
                        pm->nverts, pm->npolys);
    return false;
  }
  polygons = pm->npolys;
  return true;
}

int bitsFor(std::size_t n) {
  int b = 0;
  while ((std::size_t(1) << b) < n) ++b;
  return b;
}

std::optional<std::string> checkInput(const NavGeometry& g) {
  if (g.triangleCount() == 0 || g.vertices.empty()) return "no static geometry";
  for (std::uint32_t i : g.indices)
    if (i >= g.vertices.size())
      return fmt::format("triangle index {} out of range ({} vertices)", i, g.vertices.size());
  // One stray value would stretch the tile grid over everything.
  for (std::size_t i = 0; i < g.vertices.size(); ++i)
    if (!std::isfinite(g.vertices[i].x) || !std::isfinite(g.vertices[i].y) || !std::isfinite(g.vertices[i].z))
      return fmt::format("vertex {} is not a finite point", i);
  return std::nullopt;
}

// FNV-1a over 64-bit words, with a shift so high bits reach the low ones.
void hashBytes(std::uint64_t& h, const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, b + i, 8);
    h = (h ^ w) * 1099511628211ull;
    h ^= h >> 32;
  }
  for (; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
}

constexpr std::uint64_t kHashSeed = 1469598103934665603ull;

}  // namespace

namespace {

std::optional<std::string> checkGrid(const TileGrid& grid, const NavMeshBuildSettings& s) {
  if (grid.columns < 1 || grid.rows < 1) return "geometry has no floor area";
  const double cells = double(grid.columns) * double(grid.rows) * double(grid.cellsX) * double(grid.cellsZ);
  if (cells > double(s.maxGridCells))
    return fmt::format("level of {:.0f} x {:.0f} units is beyond the build's bound of {} cells",
                       grid.bmax[0] - grid.bmin[0], grid.bmax[2] - grid.bmin[2], s.maxGridCells);
  return std::nullopt;
}

// Builds the tiles that have triangles, one after the other, into `blob`; false (with `error`)
// when one fails. `mostPolygons` is the largest tile's count.
}  // namespace

struct NavMeshBuildJob::State {
  NavGeometry g;
  NavMeshBuildSettings s;
  TileGrid grid{};
  std::vector<unsigned char> floors;
  TileBins bins;
  rcContext ctx{false};
  std::vector<int> tris;  // the tile's triangles, reused from tile to tile
  std::vector<unsigned char> areas;
  NavMeshBlob blob;
  int mostPolygons = 0;
  std::size_t next = 0;  // the next cell of the grid, row by row
  // The tile of cell `next` half built: its compact heightfield, waiting for the rest.
  std::unique_ptr<rcCompactHeightfield, CompactFree> half;
  std::string error;
  bool failed = false;

  std::size_t cells() const { return std::size_t(grid.rows) * std::size_t(grid.columns); }
  bool empty(std::size_t i) const { return bins.first[i] == bins.first[i + 1]; }
  int column(std::size_t i) const { return int(i % std::size_t(grid.columns)); }
  int row(std::size_t i) const { return int(i / std::size_t(grid.columns)); }

  // The first half of the tile of grid cell i (which has triangles): its compact heightfield.
  bool voxeliseCell(std::size_t i) {
    tris.clear();
    areas.clear();
    for (std::uint32_t k = bins.first[i]; k < bins.first[i + 1]; ++k) {
      const std::uint32_t t = bins.tris[k];
      for (int v = 0; v < 3; ++v) tris.push_back(int(g.indices[3 * t + v]));
      areas.push_back(floors[t]);
    }
    half = voxelise(ctx, tileConfig(grid, column(i), row(i)), g, tris, areas);
    if (!half) error = fmt::format("voxelisation failed in tile ({}, {})", column(i), row(i));
    return half != nullptr;
  }

  // The second half of the tile of grid cell i, from its heightfield; the tile joins the mesh.
  bool finishCell(std::size_t i) {
    NavMeshBlob::Tile tile{column(i), row(i), {}};
    int polygons = 0;
    const bool ok = finishTile(ctx, tileConfig(grid, tile.x, tile.y), s, *half, tile, polygons, error);
    half.reset();
    if (!ok) return false;
    if (tile.data.empty()) return true;
    blob.polygons += polygons;
    mostPolygons = std::max(mostPolygons, polygons);
    blob.tiles.push_back(std::move(tile));
    return true;
  }

  // Half a tile's work at the next cell with triangles (cells without any are passed at no cost).
  void halfStep() {
    if (half) {
      if (!finishCell(next)) failed = true;
      ++next;
      return;
    }
    while (next < cells() && empty(next)) ++next;
    if (next < cells() && !voxeliseCell(next)) failed = true;
  }
};

NavMeshBuildJob::NavMeshBuildJob(NavGeometry geometry, const NavMeshBuildSettings& settings)
    : state_(std::make_unique<State>()) {
  State& st = *state_;
  st.g = std::move(geometry);
  st.s = settings;
  if (auto bad = checkInput(st.g)) {
    st.error = *bad;
    st.failed = true;
    return;
  }
  float bmin[3], bmax[3];
  rcCalcBounds(&st.g.vertices[0].x, int(st.g.vertices.size()), bmin, bmax);
  st.grid = makeGrid(st.s, bmin, bmax);
  if (auto bad = checkGrid(st.grid, st.s)) {
    st.error = *bad;
    st.failed = true;
    return;
  }
  st.blob.origin = {st.grid.bmin[0], st.grid.bmin[1], st.grid.bmin[2]};
  st.blob.tileWidth = st.grid.tileWidth();
  st.blob.tileDepth = st.grid.tileDepth();
  st.blob.cellSize = st.grid.config.cs;
  st.floors = markFloors(st.g, st.s.maxSlope);
  st.bins = binTriangles(st.g, st.grid);
}

NavMeshBuildJob::~NavMeshBuildJob() = default;

bool NavMeshBuildJob::step(int tiles) {
  State& st = *state_;
  if (st.half && !st.failed) st.halfStep();  // a tile begun by stepHalf() is finished first
  // Cells without triangles cost nothing and do not count against the budget.
  for (int built = 0; !st.failed && st.next < st.cells() && built < tiles; ++built) {
    st.halfStep();
    if (!st.failed && st.half) st.halfStep();
  }
  return done();
}

bool NavMeshBuildJob::stepHalf() {
  if (!done()) state_->halfStep();
  return done();
}

bool NavMeshBuildJob::skip(int tiles) {
  State& st = *state_;
  for (int passed = 0; !st.failed && st.next < st.cells() && passed < tiles; ++st.next)
    if (st.bins.first[st.next] != st.bins.first[st.next + 1]) ++passed;
  return done();
}

bool NavMeshBuildJob::done() const { return state_->failed || (state_->next >= state_->cells() && !state_->half); }

float NavMeshBuildJob::progress() const {
  return done() ? 1 : float(state_->next) / float(std::max<std::size_t>(1, state_->cells()));
}

std::optional<NavMeshBlob> NavMeshBuildJob::finish(std::string& error) {
  State& st = *state_;
  if (!done()) step(std::numeric_limits<int>::max());
  if (st.failed) {
    error = st.error;
    return std::nullopt;
  }
  if (st.blob.tiles.empty()) {
    error = "no walkable surface";
    return std::nullopt;
  }
  if (bitsFor(st.blob.tiles.size()) + bitsFor(std::size_t(st.mostPolygons)) > kMaxRefBits) {
    error = fmt::format("{} tiles of up to {} polygons are more than one mesh can address; change the tile size",
                        st.blob.tiles.size(), st.mostPolygons);
    return std::nullopt;
  }
  return std::move(st.blob);
}

std::optional<NavMeshBlob> buildNavMeshData(const NavGeometry& g, const NavMeshBuildSettings& s, std::string& error) {
  NavMeshBuildJob job(g, s);
  return job.finish(error);
}

std::uint64_t buildKey(const NavGeometry& g, const NavMeshBuildSettings& s) {
  std::uint64_t h = kHashSeed;
  hashBytes(h, g.vertices.data(), g.vertices.size() * sizeof(Vec3));
  hashBytes(h, g.indices.data(), g.indices.size() * sizeof(std::uint32_t));
  const float f[] = {s.cellSize, s.cellHeight,    s.agentRadius,   s.agentHeight, s.maxClimb,
                     s.maxSlope, s.maxEdgeLength, s.minRegionSize, s.tileSize};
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

// Cache file layout, little-endian as written by this machine:
//   magic[8], u32 tiles, f32 origin[3], f32 tileWidth, f32 tileDepth, f32 cellSize, i32 polygons,
//   per tile: i32 x, i32 y, u32 size, size bytes of tile data;
//   u64 keyed checksum (CacheChecksum) of everything before it, the magic included.
namespace {

// Files far larger than any level's mesh are not read at all.
constexpr std::size_t kMaxCacheFileBytes = 512u * 1024 * 1024;

struct CacheReader {
  std::string_view bytes;
  std::size_t at = 0;
  template <class T>
  bool get(T& v) {
    return take(&v, sizeof v);
  }
  bool take(void* p, std::size_t n) {
    if (bytes.size() - at < n) return false;
    std::memcpy(p, bytes.data() + at, n);
    at += n;
    return true;
  }
};

struct CacheWriter {
  std::string bytes;
  template <class T>
  void put(const T& v) {
    add(&v, sizeof v);
  }
  void add(const void* p, std::size_t n) { bytes.append(static_cast<const char*>(p), n); }
};

std::optional<std::string> readBody(CacheReader& r, NavMeshBlob& blob) {
  std::uint32_t count = 0;
  if (!r.get(count) || !r.get(blob.origin) || !r.get(blob.tileWidth) || !r.get(blob.tileDepth) ||
      !r.get(blob.cellSize) || !r.get(blob.polygons))
    return "it ends inside its header";
  if (count == 0 || count > kMaxCachedTiles) return fmt::format("it claims {} tiles", count);
  if (count > (r.bytes.size() - r.at) / 12) return fmt::format("it claims {} tiles in {} bytes", count, r.bytes.size());
  blob.tiles.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    NavMeshBlob::Tile& t = blob.tiles[i];
    std::uint32_t size = 0;
    if (!r.get(t.x) || !r.get(t.y) || !r.get(size)) return fmt::format("it ends inside tile {}", i);
    if (size == 0 || size > kMaxCachedTileBytes) return fmt::format("tile {} claims {} bytes", i, size);
    if (size > r.bytes.size() - r.at) return fmt::format("it ends inside tile {}", i);
    t.data.resize(size);
    r.take(t.data.data(), size);
  }
  return std::nullopt;
}

}  // namespace

std::optional<NavMeshBlob> readCached(const std::filesystem::path& file, std::string& problem) {
  problem.clear();
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::string why;
  const auto bytes = readRegularFile(file, kMaxCacheFileBytes, why);
  if (!bytes) {
    problem = "unusable: the file " + why;
    return std::nullopt;
  }
  CacheReader r{*bytes};
  char magic[sizeof kCacheMagic];
  if (!r.take(magic, sizeof magic) || std::memcmp(magic, kCacheMagic, kMagicFamily) != 0) {
    problem = "damaged: not a navigation mesh file";
    return std::nullopt;
  }
  if (std::memcmp(magic, kCacheMagic, sizeof magic) != 0) {
    problem = fmt::format("written in format {} (this build reads {})", std::string(magic + kMagicFamily, 3),
                          std::string(kCacheMagic + kMagicFamily, 3));
    return std::nullopt;
  }
  NavMeshBlob blob;
  if (auto bad = readBody(r, blob)) {
    problem = "damaged: " + *bad;
    return std::nullopt;
  }
  CacheChecksum sum;
  sum.update(bytes->data(), r.at);
  std::uint64_t stored = 0;
  if (!r.get(stored) || stored != sum.finish()) {
    problem = "damaged: its contents do not match their checksum";
    return std::nullopt;
  }
  if (r.at != bytes->size()) {
    problem = "damaged: bytes follow its end";
    return std::nullopt;
  }
  // Checked all the same: the mesh library trusts every count and index of a tile.
  if (auto bad = checkCachedMesh(blob)) {
    problem = "damaged: " + *bad;
    return std::nullopt;
  }
  return blob;
}

bool writeCached(const std::filesystem::path& file, const NavMeshBlob& blob) {
  CacheWriter w;
  w.add(kCacheMagic, sizeof kCacheMagic);
  w.put(std::uint32_t(blob.tiles.size()));
  w.put(blob.origin);
  w.put(blob.tileWidth);
  w.put(blob.tileDepth);
  w.put(blob.cellSize);
  w.put(blob.polygons);
  for (const NavMeshBlob::Tile& t : blob.tiles) {
    w.put(t.x);
    w.put(t.y);
    w.put(std::uint32_t(t.data.size()));
    w.add(t.data.data(), t.data.size());
  }
  CacheChecksum sum;
  sum.update(w.bytes.data(), w.bytes.size());
  w.put(sum.finish());
  // Replaced whole, so a reader never sees half a file.
  std::string why;
  if (!writeFileAtomic(file, w.bytes, why)) return false;
  // One entry per scene: a changed scene replaces its old mesh.
  std::error_code ec;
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
