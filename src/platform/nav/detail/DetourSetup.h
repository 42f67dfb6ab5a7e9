#pragma once
// Internal to the navigation service (and its benchmark): owning handles of the mesh library's
// objects and the translation of our settings into its parameters. Never included by public headers.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "platform/nav/NavSettings.h"
#include "platform/nav/detail/NavBuild.h"

namespace ns::navdetail {

struct NavMeshFree {
  void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryFree {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdFree {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshFree>;
using QueryPtr = std::unique_ptr<dtNavMeshQuery, QueryFree>;
using CrowdPtr = std::unique_ptr<dtCrowd, CrowdFree>;

/// A mesh over the tiles of `blob`, whose data it reads in place and does not own (keep `blob`
/// alive longer). Null when a tile is invalid or the tiles do not fit one mesh.
NavMeshPtr makeNavMesh(NavMeshBlob& blob);
QueryPtr makeQuery(const dtNavMesh& mesh, int maxNodes = 2048);
/// A crowd on `mesh` with the avoidance sampling of `s` in slot 0. Null when it cannot be set up.
CrowdPtr makeCrowd(dtNavMesh& mesh, const CrowdSettings& s);
/// Per-agent parameters from the crowd settings and the agent's own size and speed.
dtCrowdAgentParams agentParams(const CrowdSettings& s, float radius, float height, float maxSpeed, float accel);

}  // namespace ns::navdetail
