/*
 * Computes a 64-bit keyed checksum over bytes given in pieces, and checks that a mesh's tiles can
 * be walked without reading outside them. The mesh check goes from the outside in: the grid, then
 * each tile's header, then its total size, then the indices inside it. Each stage relies on the
 * one before, since the counts in a header decide where the later parts are read. The first
 * failure ends the check and comes back as a phrase, which checkCachedMesh puts after the tile's
 * number.
 */
#include "platform/nav/detail/NavCacheCheck.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace ns::navdetail {

namespace {

constexpr std::uint64_t kKey0 = 0x4e53'4e41'5643'4b30ull;  // fixed: the cache is checked, not secret
constexpr std::uint64_t kKey1 = 0x7e1f'93c2'0d5a'b6e4ull;
// No tile the builder writes comes near these; they keep the size arithmetic below far from overflow.
constexpr int kMaxTileItems = 1 << 24;

// b must lie between 1 and 63, because a shift by 64 is undefined; the callers pass 13 to 32.
std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// One SipHash round, mixing the four state words in place. Each line uses results of earlier ones,
// so reordering them changes every checksum.
void round(std::uint64_t* v) {
  v[0] += v[1];
  v[1] = rotl(v[1], 13);
  v[1] ^= v[0];
  v[0] = rotl(v[0], 32);
  v[2] += v[3];
  v[3] = rotl(v[3], 16);
  v[3] ^= v[2];
  v[0] += v[3];
  v[3] = rotl(v[3], 21);
  v[3] ^= v[0];
  v[2] += v[1];
  v[1] = rotl(v[1], 17);
  v[1] ^= v[2];
  v[2] = rotl(v[2], 32);
}

bool finite(const float* f, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(f[i])) return false;
  return true;
}

// The tile layout the mesh library reads: each part 4-byte aligned, in this order.
struct TileParts {
  const float* verts;
  const dtPoly* polys;
  const dtPolyDetail* detailMeshes;
  const unsigned char* detailTris;
  const dtBVNode* bvNodes;
  std::size_t size;
};

// Turns the header's counts into pointers and a total size without reading past the header. The
// counts must have been bounded first, and the pointers may be followed only once the size matches
// the tile's data.
TileParts layOut(const dtMeshHeader& h, const unsigned char* base) {
  std::size_t at = 0;
  auto part = [&](std::size_t bytes) {
    const std::size_t start = at;
    at += static_cast<std::size_t>(dtAlign4(static_cast<int>(bytes)));
    return base + start;
  };
  auto count = [](int n) { return static_cast<std::size_t>(n); };
  // Parts whose result is dropped still have to be passed, since each call moves the offset at
  // which the next part starts.
  part(sizeof(dtMeshHeader));
  TileParts p{};
  p.verts = reinterpret_cast<const float*>(part(sizeof(float) * 3 * count(h.vertCount)));
  p.polys = reinterpret_cast<const dtPoly*>(part(sizeof(dtPoly) * count(h.polyCount)));
  part(sizeof(dtLink) * count(h.maxLinkCount));
  p.detailMeshes = reinterpret_cast<const dtPolyDetail*>(part(sizeof(dtPolyDetail) * count(h.detailMeshCount)));
  part(sizeof(float) * 3 * count(h.detailVertCount));
  p.detailTris = part(4 * count(h.detailTriCount));
  p.bvNodes = reinterpret_cast<const dtBVNode*>(part(sizeof(dtBVNode) * count(h.bvNodeCount)));
  part(sizeof(dtOffMeshConnection) * count(h.offMeshConCount));
  p.size = at;
  return p;
}

std::optional<std::string> checkHeader(const dtMeshHeader& h, const NavMeshBlob::Tile& t) {
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "is not a mesh tile of this version";
  if (h.x != t.x || h.y != t.y || h.layer != 0) return "sits elsewhere than its entry says";
  // A negative count would become a huge size once layOut casts it, so the range is settled here,
  // before any offset is computed.
  for (const int n : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount,
                      h.bvNodeCount})
    if (n < 0 || n > kMaxTileItems) return fmt::format("claims a count of {}", n);
  return std::nullopt;
}

std::optional<std::string> checkContents(const dtMeshHeader& h) {
  // The builder writes no off-mesh links, a detail mesh per polygon and bounds of finite size.
  if (h.offMeshConCount != 0 || h.offMeshBase != h.polyCount) return "claims off-mesh links";
  if (h.polyCount == 0 || h.detailMeshCount != h.polyCount) return "has no polygons or no detail for each";
  if (!finite(h.bmin, 3) || !finite(h.bmax, 3) || h.bmin[0] > h.bmax[0] || h.bmin[1] > h.bmax[1] ||
      h.bmin[2] > h.bmax[2])
    return "has no finite bounds";
  if (!std::isfinite(h.bvQuantFactor) || h.bvQuantFactor <= 0 || !std::isfinite(h.walkableHeight) ||
      !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb))
    return "has unusable agent values";
  return std::nullopt;
}

// Needs a layout whose size has been matched to the data, as it follows the pointers in it.
std::optional<std::string> checkPolygons(const dtMeshHeader& h, const TileParts& p) {
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly& poly = p.polys[i];
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON || poly.getType() != DT_POLYTYPE_GROUND)
      return fmt::format("polygon {} is malformed", i);
    for (int k = 0; k < poly.vertCount; ++k) {
      const unsigned short nei = poly.neis[k];
      // An inner edge stores its neighbour's index plus one, with 0 for no neighbour, so a value
      // equal to polyCount is valid: among 4 polygons, 4 means polygon 3. Edges flagged
      // DT_EXT_LINK hold a tile side instead of an index.
      if (poly.verts[k] >= h.vertCount || (!(nei & DT_EXT_LINK) && nei > h.polyCount))
        return fmt::format("polygon {} points outside the tile", i);
    }
    const dtPolyDetail& d = p.detailMeshes[i];
    // Added as size_t, since a 32-bit base near its maximum plus a small count would wrap round
    // and pass.
    if (std::size_t(d.vertBase) + d.vertCount > std::size_t(h.detailVertCount) ||
        std::size_t(d.triBase) + d.triCount > std::size_t(h.detailTriCount))
      return fmt::format("the detail of polygon {} points outside the tile", i);
    for (unsigned t = 0; t < d.triCount; ++t)
      for (int k = 0; k < 3; ++k)
        if (p.detailTris[(d.triBase + t) * 4 + static_cast<unsigned>(k)] >= poly.vertCount + d.vertCount)
          return fmt::format("a detail triangle of polygon {} points outside it", i);
  }
  for (int i = 0; i < h.bvNodeCount; ++i) {
    const int next = p.bvNodes[i].i;  // a polygon, or (negative) how far to skip ahead
    // A skip may land exactly one past the last node, which ends the walk: of 7 nodes, node 3 may
    // hold -4 (3 + 4 = 7) but not -5.
    if ((next >= 0 && next >= h.polyCount) || (next < 0 && i - static_cast<long>(next) > h.bvNodeCount))
      return fmt::format("bounding node {} points outside the tile", i);
  }
  return finite(p.verts, 3 * h.vertCount) ? std::nullopt : std::optional<std::string>("has a vertex not finite");
}

std::optional<std::string> checkTile(const NavMeshBlob::Tile& t) {
  if (t.data.size() < sizeof(dtMeshHeader)) return "is shorter than a tile header";
  dtMeshHeader h;
  // Copied out, so that the fields are read from a properly aligned header whatever the alignment
  // of the byte buffer.
  std::memcpy(&h, t.data.data(), sizeof h);
  if (auto bad = checkHeader(h, t)) return bad;
  const TileParts parts = layOut(h, t.data.data());
  // The sizes must be equal, so both a cut-off tile and one with trailing bytes are refused.
  if (parts.size != t.data.size()) return fmt::format("holds {} bytes for a tile of {}", t.data.size(), parts.size);
  if (auto bad = checkContents(h)) return bad;
  return checkPolygons(h, parts);
}

}  // namespace

CacheChecksum::CacheChecksum()
    : v_{kKey0 ^ 0x736f6d6570736575ull, kKey1 ^ 0x646f72616e646f6dull, kKey0 ^ 0x6c7967656e657261ull,
         kKey1 ^ 0x7465646279746573ull} {}

// Takes in one 8-byte word: it is mixed in before the two rounds and again after them, into a
// different state word.
void CacheChecksum::compress(std::uint64_t m) {
  v_[3] ^= m;
  round(v_);
  round(v_);
  v_[0] ^= m;
}

// Bytes collect in tail_ until they make a word, so how the input is split between calls does not
// affect the result. The tenth byte, for instance, arrives with length_ at 9 and is shifted by 8
// bits.
void CacheChecksum::update(const void* bytes, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < n; ++i) {
    tail_ |= std::uint64_t(b[i]) << (8 * (length_ % 8));
    if (++length_ % 8 == 0) {
      compress(tail_);
      tail_ = 0;
    }
  }
}

// Works on a copy of the state, so it may be called midway and more bytes added afterwards.
std::uint64_t CacheChecksum::finish() const {
  std::uint64_t v[4] = {v_[0], v_[1], v_[2], v_[3]};
  // At most 7 bytes are pending, which leaves the top byte free for the length modulo 256. After
  // 10 bytes it holds 10, above two pending bytes.
  const std::uint64_t m = tail_ | (std::uint64_t(length_ & 0xff) << 56);
  v[3] ^= m;
  round(v);
  round(v);
  v[0] ^= m;
  v[2] ^= 0xff;
  for (int i = 0; i < 4; ++i) round(v);
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

std::optional<std::string> checkCachedMesh(const NavMeshBlob& blob) {
  const float grid[] = {blob.origin.x, blob.origin.y, blob.origin.z, blob.tileWidth, blob.tileDepth, blob.cellSize};
  if (!finite(grid, 6) || blob.tileWidth <= 0 || blob.tileDepth <= 0 || blob.cellSize <= 0)
    return "its tile grid is not of finite positive size";
  std::set<std::pair<int, int>> seen;
  long polygons = 0;
  for (std::size_t i = 0; i < blob.tiles.size(); ++i) {
    const NavMeshBlob::Tile& t = blob.tiles[i];
    // The insertion fails for a position already seen, so two tiles can never claim the same grid
    // cell.
    if (t.x < 0 || t.y < 0 || !seen.insert({t.x, t.y}).second)
      return fmt::format("tile {} repeats or lies off the grid", i);
    if (auto bad = checkTile(t)) return fmt::format("tile {} {}", i, *bad);
    dtMeshHeader h;
    std::memcpy(&h, t.data.data(), sizeof h);
    polygons += h.polyCount;
  }
  // Ties the tiles to the mesh's own total: tiles of 30 and 12 polygons need a total of 42, so a
  // lost tile shows up here.
  if (polygons != blob.polygons)
    return fmt::format("it claims {} polygons and its tiles hold {}", blob.polygons, polygons);
  return std::nullopt;
}

}  // namespace ns::navdetail
