#pragma once
// Internal to the navigation cache: what a cache file must pass before the mesh library sees any
// of it. A file the game did not write whole (a torn write, a flipped bit, another program's
// bytes) fails its keyed checksum; tiles are checked field by field all the same, since the mesh
// library trusts every count and index in them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/nav/detail/NavBuild.h"

namespace ns::navdetail {

/// SipHash-2-4 under a fixed key, fed piece by piece: a 64-bit keyed checksum of a whole file.
class CacheChecksum {
 public:
  CacheChecksum();
  void update(const void* bytes, std::size_t n);
  std::uint64_t finish() const;

 private:
  void compress(std::uint64_t m);
  std::uint64_t v_[4];
  std::uint64_t tail_ = 0;  // bytes not yet making a whole word, little-endian
  std::size_t length_ = 0;
};

/// Why a mesh read from the cache cannot be handed to the mesh library, or nothing when every
/// tile's header, counts, sizes and indices are consistent with the mesh and each other.
std::optional<std::string> checkCachedMesh(const NavMeshBlob& blob);

}  // namespace ns::navdetail
