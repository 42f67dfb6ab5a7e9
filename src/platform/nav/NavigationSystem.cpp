#include "platform/nav/NavigationSystem.h"

#include <DetourCommon.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/HandlePool.h"
#include "platform/core/Log.h"
#include "platform/core/StaticGeometry.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/detail/DetourSetup.h"
#include "platform/nav/detail/NavBuild.h"

namespace ns {

using namespace navdetail;

namespace {

constexpr float kArriveTolerance = 0.05f;  // an agent this close to its stopping point has arrived
constexpr float kFollowLimit = 2.0f;       // transform moves longer than this re-place the agent
constexpr float kTurnMinSpeed = 0.05f;     // slower than this the agent keeps its heading
constexpr int kMaxStraightPath = 256;

bool pendingState(unsigned char s) {
  return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

Vec3 toVec(const float* p) { return {p[0], p[1], p[2]}; }

// A turn of at most `degrees`, and the cosine of half of it: the rotations within that turn of a
// given one are those whose quaternions' dot product with its is at least that (in size).
struct TurnStep {
  float degrees = -1;
  float cosHalf = 1;
  void set(float d) {
    if (d == degrees) return;
    degrees = d;
    cosHalf = std::cos(0.5f * std::clamp(glm::radians(d), 0.0f, glm::pi<float>()));
  }
};

// Turns `from` towards `to` by at most the step; `reached` tells whether it got there.
Quat rotateTowards(const Quat& from, const Quat& to, const TurnStep& step, bool& reached) {
  const float d = std::min(1.0f, std::abs(glm::dot(from, to)));
  reached = d >= step.cosHalf || d > 1 - 1e-7f;
  if (reached) return to;
  return glm::slerp(from, to, glm::radians(step.degrees) / (2.0f * std::acos(d)));
}

// `v` no longer than `limit`.
Vec3 clampLength(const Vec3& v, float limit) {
  const float l = glm::length(v);
  return l > limit && l > 0 ? v * (limit / l) : v;
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

struct NavigationSystem::Impl {
  // How this system moves an agent's object: on the crowd's runs to the agent's place, on the frames
  // between along its last step; and how it tells its own moves from game code's. One per slot, by
  // slot index, apart from the slots: the passes of every frame walk these two lines an agent in
  // order and read nothing else of the slot (the first line tells whether the agent is in the crowd
  // and where its object was put, the second how it was turned, what game code moved it by and a
  // straight kept path).
  struct alignas(64) Motion {
    NavMeshAgent* agent = nullptr;  // set while in the crowd (an agent leaves it before it goes)
    Transform* transform = nullptr;
    Vec3 shown{0};                  // world position this system last gave the object
    Vec3 local{0};                  // the local position that was
    Vec3 drift{0};                  // units/s the object goes on at until the next run
    int crowdIdx = -1;              // the crowd agent; -1 while off the crowd (or the slot is free)
    bool turns = false;             // moving fast enough to turn
    bool turned = false;            // faces its `facingYaw` (game code did not turn it since)
    bool pathKept = false;          // a path kept at this crowd run holds: `end`, or the slot's `kept`
    bool keptEnd = false;           // the kept path is one corner, the destination, kept in `end`
    std::uint64_t parentStamp = 0;  // pose stamp of the parent when `local` was written; 0 for a root
    std::uint64_t turnStamp = 0;    // pose stamp of the parent when `turnedTo` was written
    Quat turnedTo{1, 0, 0, 0};      // local rotation this system last gave it
    Vec3 followed{0};               // game code's moves of the object since the crowd's last run
    float facingYaw = 0;            // radians about up it turns to, when `turns`
    Vec3 end{0};                    // the kept path's one corner, when `keptEnd`
    Quat facing() const { return glm::angleAxis(facingYaw, Vec3(0, 1, 0)); }
  };
  static_assert(sizeof(Motion) == 128, "a motion is the two lines the per-frame passes read");

  // The agent's corners and the rest of its path as the last crowd run left them, kept where the
  // agent's remaining distance was measured at the end of the run: the frames until the next run
  // measure it from these (the crowd agent does not change in between) without reading the crowd.
  struct alignas(64) PathKept {
    float corners[3 * DT_CROWDAGENT_MAX_CORNERS] = {};
    int ncorners = 0;
    bool reachesEnd = false;
    float tail = 0;  // the path beyond the last corner (when it does not reach the end)
  };
  static_assert(sizeof(PathKept) == 64);

  // The crowd parameters last handed to the crowd agent that this system changes.
  struct Applied {
    float maxSpeed = 0, maxAcceleration = 0, radius = 0, height = 0;
    unsigned char updateFlags = 0;
    static Applied of(const dtCrowdAgentParams& p) {
      return {p.maxSpeed, p.maxAcceleration, p.radius, p.height, p.updateFlags};
    }
    bool operator==(const Applied&) const = default;
  };

  // The rest of an agent's state. The crowd's runs read and write the first line; a kept path of
  // more than one corner is the second, which the frames between runs read for agents asked for
  // their distance; the rest only requests, logs and the measure of a path's tail reach.
  struct alignas(64) Slot {
    int self = -1;           // this slot's index in `slots`
    bool hasTarget = false;  // a destination on the mesh was asked for and not dropped
    bool pending = false;    // waiting for its turn in the path-request budget
    bool retarget = false;   // the destination moved within its polygon; the corridor's end follows at the next run
    bool unreachableLogged = false;
    bool offMeshLogged = false;
    Vec3 stepFrom{0};  // the agent's place as the crowd's last run began
    Applied applied;
    dtPolyRef pendingRef = 0;
    mutable PathKept kept;
    Ref<NavMeshAgent> agent;
    Vec3 target{0};             // destination on the mesh
    std::optional<Vec3> asked;  // destination as asked for (kept when unreachable)
    struct Tail {
      Vec3 from{0};
      Vec3 to{0};
      dtPolyRef poly = 0;
      int polys = -1;
      bool operator==(const Tail&) const = default;
    };
    mutable Tail tailKey;  // what `tail` was measured for
    mutable float tail = 0;
  };

  NavMeshBuildSettings build;
  CrowdSettings crowdSettings;
  NavBuildReport report;
  // Declared in dependency order so they are freed crowd first, data last.
  NavMeshBlob blob;  // the tiles, read in place by the mesh
  NavMeshPtr mesh;
  QueryPtr query;
  CrowdPtr crowd;
  dtQueryFilter filter;
  std::vector<int> islands;    // connected part of the mesh per polygon (tile's first + index)
  std::vector<int> tileFirst;  // index in `islands` of each tile's first polygon, by tile index
  // One slot per attached agent; its handle also goes stale when the agent leaves the crowd.
  HandlePool<Slot> slots;
  std::vector<Motion> motions;  // by slot index, as many as slots ever made
  std::vector<int> waiting;     // slots with a path request held back, oldest first
  long updates = 0;             // crowd runs
  long frames = 0;              // navigation frames (moved objects), keys the remaining distances
  float gathered = 0;           // game time since the crowd's last run
  bool agentsTakenIn = false;   // the agents enabled before this service joined the world
  float widestRadius = 0;       // of the agents' radii this update

  // World poses of the agents' parents (the zombies of a wave share one), each read once while it
  // stays the same: a few kept by the parent's address, so agents of several waves do not take turns.
  struct ParentFrame {
    std::uint64_t stamp = 0;
    glm::mat4 toWorld{1}, toLocal{1};
    Quat rotation{1, 0, 0, 0}, inverse{1, 0, 0, 0};
  };
  std::array<ParentFrame, 8> parentFrames;
  TurnStep turnStep;

  const ParentFrame& frameOf(const Transform& parent) {
    const std::uint64_t stamp = parent.poseStamp();  // unique in the world to this pose
    ParentFrame& f = parentFrames[(reinterpret_cast<std::uintptr_t>(&parent) >> 6) % parentFrames.size()];
    if (stamp != f.stamp) {
      f.stamp = stamp;
      f.toWorld = parent.localToWorldMatrix();
      f.toLocal = glm::inverse(f.toWorld);
      f.rotation = parent.rotation();
      f.inverse = glm::inverse(f.rotation);
    }
    return f;
  }

  // The mesh of a scene an asynchronous load is preparing, built a few tiles a frame.
  struct Prepared {
    std::string scene;
    std::uint64_t key = 0;
    std::unique_ptr<NavMeshBuildJob> job;
    std::optional<NavMeshBlob> blob;
    std::filesystem::path file;
    bool fromCache = false;
    bool done = false;
    double milliseconds = 0;
    SliceBudget::PieceCost tileCost;  // what a timed slice expects the next half tile to take

    // Takes the built mesh and writes it to the cache.
    void finish() {
      std::string error;
      blob = job->finish(error);  // a failed build is built again (and logged) at the switch
      job.reset();
      done = true;
      if (blob && !file.empty() && !writeCached(file, *blob))
        logSystem(LogLevel::Warn, "nav", fmt::format("cannot write the navigation mesh cache {}", file.string()));
    }
  };
  Prepared prepared;

  // --- mesh ---------------------------------------------------------------

  bool install(NavMeshBlob built) {
    dropMesh();
    blob = std::move(built);
    mesh = makeNavMesh(blob);
    if (mesh) query = makeQuery(*mesh);
    if (mesh && query) crowd = makeCrowd(*mesh, crowdSettings);
    if (!crowd) {
      logSystem(LogLevel::Error, "nav", "navigation mesh data is invalid; agents stand still");
      dropMesh();
      return false;
    }
    findIslands();
    for (std::size_t i = 0; i < slots.slotCount(); ++i)
      if (slots.liveAt(i)) join(int(i));
    return true;
  }

  void dropMesh() {
    for (std::size_t i = 0; i < slots.slotCount(); ++i) leave(int(i));
    waiting.clear();
    crowd.reset();
    query.reset();
    lastNearest = {};  // a new query may be made at the same address
    mesh.reset();
    blob = {};
    islands.clear();
    tileFirst.clear();
  }

  // Flood fill over polygon links, across tiles: a destination on another island has no path.
  void findIslands() {
    const dtNavMesh& m = *mesh;
    tileFirst.assign(std::size_t(m.getMaxTiles()), 0);
    int total = 0;
    for (int t = 0; t < m.getMaxTiles(); ++t) {
      tileFirst[t] = total;
      if (const dtMeshTile* tile = m.getTile(t); tile && tile->header) total += tile->header->polyCount;
    }
    islands.assign(std::size_t(total), -1);
    int next = 0;
    std::vector<dtPolyRef> stack;
    for (int t = 0; t < m.getMaxTiles(); ++t) {
      const dtMeshTile* tile = m.getTile(t);
      if (!tile || !tile->header) continue;
      const dtPolyRef base = m.getPolyRefBase(tile);
      for (int p = 0; p < tile->header->polyCount; ++p) {
        if (islands[tileFirst[t] + p] >= 0) continue;
        islands[tileFirst[t] + p] = next;
        stack.assign(1, base | dtPolyRef(p));
        floodFrom(stack, next++);
      }
    }
  }

  void floodFrom(std::vector<dtPolyRef>& stack, int island) {
    while (!stack.empty()) {
      const dtMeshTile* tile = nullptr;
      const dtPoly* poly = nullptr;
      mesh->getTileAndPolyByRefUnsafe(stack.back(), &tile, &poly);
      stack.pop_back();
      for (unsigned l = poly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
        const dtPolyRef to = tile->links[l].ref;
        const int i = islandIndex(to);
        if (i >= 0 && islands[i] < 0) {
          islands[i] = island;
          stack.push_back(to);
        }
      }
    }
  }

  // Index of a polygon in `islands`, or -1 for a reference into no tile.
  int islandIndex(dtPolyRef ref) const {
    unsigned salt, it, ip;
    mesh->decodePolyId(ref, salt, it, ip);
    if (it >= tileFirst.size()) return -1;
    const int i = tileFirst[it] + int(ip);
    return i < int(islands.size()) ? i : -1;
  }

  int islandOf(dtPolyRef ref) const {
    const int i = islandIndex(ref);
    return i >= 0 ? islands[i] : -1;
  }

  // Every zombie asks for the player's position every frame: the last answer is kept for the same
  // point and search box on the same mesh.
  struct NearestAnswer {
    const dtNavMeshQuery* query = nullptr;
    Vec3 point{0}, extents{0}, onMesh{0};
    dtPolyRef ref = 0;
  };
  mutable NearestAnswer lastNearest;

  dtPolyRef nearest(const Vec3& p, Vec3& onMesh) const {
    if (!query) return 0;
    NearestAnswer& last = lastNearest;
    if (last.query == query.get() && last.point == p && last.extents == crowdSettings.searchExtents) {
      onMesh = last.onMesh;
      return last.ref;
    }
    dtPolyRef ref = 0;
    query->findNearestPoly(&p.x, &crowdSettings.searchExtents.x, &filter, &ref, &onMesh.x);
    last = {query.get(), p, crowdSettings.searchExtents, onMesh, ref};
    return ref;
  }

  // --- agents in the crowd --------------------------------------------------

  // The slot's motion (of a live slot: a free one's `self` is -1).
  Motion& mo(const Slot& slot) const { return const_cast<Motion&>(motions[std::size_t(slot.self)]); }

  // An agent in the crowd is named by its slot's own pointer (it leaves the crowd before it is
  // disabled or destroyed), so its queries need not read the checked reference's liveness.
  Slot* slotOf(const NavMeshAgent& a) {
    const int s = a.handle_.slot;
    if (s < 0 || s >= int(slots.slotCount()) || !slots.liveAt(std::size_t(s))) return nullptr;
    Slot& slot = slots[std::size_t(s)];
    return mo(slot).agent == &a || slot.agent.get() == &a ? &slot : nullptr;
  }
  const Slot* slotOf(const NavMeshAgent& a) const { return const_cast<Impl*>(this)->slotOf(a); }
  NavAgentHandle handleOf(int s) const { return {s, slots.handleAt(std::size_t(s)).generation}; }

  // Writes the path flags the agent's queries return: called wherever the slot's destination, its
  // place in the crowd or the crowd agent's target state may have changed.
  void publish(const Slot& slot, NavMeshAgent& a) const { publish(slot, mo(slot), a); }
  void publish(const Slot& slot, const Motion& m, NavMeshAgent& a) const {
    const dtCrowdAgent* ag = slot.hasTarget && m.crowdIdx >= 0 ? crowd->getAgent(m.crowdIdx) : nullptr;
    a.hasPath_ = ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
    a.pathPending_ = ag && (slot.pending || pendingState(ag->targetState));
  }
  // The agent's kept remaining distance no longer holds.
  static void forget(const NavMeshAgent& a) { a.remainingAt_ = -1; }

  // Steering (the choice of velocity with avoidance, and the path's shortcuts) is each agent's turn once
  // in `steeringEvery` updates, the agents taking turns by slot. Between its turns an agent keeps its
  // velocity (no acceleration) while the crowd still moves it, keeps it on the mesh and out of the
  // others; its turn allows that many updates' worth of acceleration.
  bool steersNow(std::size_t slot) const {
    const auto every = static_cast<std::size_t>(std::max(1, crowdSettings.steeringEvery));
    return (slot + static_cast<std::size_t>(updates)) % every == 0;
  }

  dtCrowdAgentParams paramsFor(const NavMeshAgent& a, float maxSpeed, bool steers = true) const {
    dtCrowdAgentParams p = agentParams(crowdSettings, a.radius, a.height, maxSpeed, a.acceleration);
    const int every = std::max(1, crowdSettings.steeringEvery);
    if (every == 1) return p;
    if (steers) {
      p.maxAcceleration *= static_cast<float>(every);
    } else {
      p.maxAcceleration = 0;
      p.updateFlags &= static_cast<unsigned char>(~(DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_OPTIMIZE_VIS));
      // Only overlaps matter between turns (avoidance looks further): the neighbour search shrinks to
      // the widest overlap any agent of the crowd can have with this one.
      p.collisionQueryRange = std::min(p.collisionQueryRange, p.radius + widestRadius + 0.01f);
    }
    return p;
  }

  void join(int s) {
    Slot& slot = slots[s];
    NavMeshAgent* a = slot.agent.get();
    if (!crowd || mo(slot).crowdIdx >= 0 || !a) return;
    Vec3 onMesh;
    if (!nearest(a->transform().position(), onMesh)) {
      if (!slot.offMeshLogged) {
        const Vec3 p = a->transform().position();
        a->logWarn("is not on the navigation mesh at ({:.2f}, {:.2f}, {:.2f}); it stands still", p.x, p.y, p.z);
      }
      slot.offMeshLogged = true;
      return;
    }
    const dtCrowdAgentParams params = paramsFor(*a, a->speed);
    slot.applied = Applied::of(params);
    const int idx = crowd->addAgent(&onMesh.x, &params);
    if (idx < 0) {
      if (!slot.offMeshLogged) a->logWarn("cannot join the crowd: all {} places are taken", crowdSettings.maxAgents);
      slot.offMeshLogged = true;
      return;
    }
    slot.offMeshLogged = false;
    Motion& m = mo(slot);
    m = {};
    m.crowdIdx = idx;
    m.agent = a;
    m.transform = &a->transform();
    slot.stepFrom = onMesh;
    place(m, onMesh);
    a->handle_ = handleOf(s);
    publish(slot, *a);
  }

  // Also called for free slots (whose `self` is -1), so the motion is found by index.
  void leave(int s) {
    Slot& slot = slots[s];
    Motion& m = motions[std::size_t(s)];
    if (m.crowdIdx >= 0 && crowd) crowd->removeAgent(m.crowdIdx);
    if (m.crowdIdx >= 0) slots.renew(slots.handleAt(std::size_t(s)));
    m.crowdIdx = -1;
    slot.hasTarget = slot.pending = slot.retarget = false;
    m.pathKept = false;
    m.agent = nullptr;
    m.drift = m.followed = Vec3(0);
    if (NavMeshAgent* a = slot.agent.get()) {
      a->handle_ = handleOf(s);
      a->velocity_ = Vec3(0);
      forget(*a);
      publish(slot, *a);
    }
  }

  void markUnreachable(Slot& slot, NavMeshAgent& a, const Vec3& target, const char* why) {
    if (mo(slot).crowdIdx >= 0) crowd->resetMoveTarget(mo(slot).crowdIdx);
    slot.hasTarget = slot.pending = slot.retarget = false;
    mo(slot).pathKept = false;
    slot.asked = target;
    forget(a);
    publish(slot, a);
    a.unreachable_ = true;
    if (!slot.unreachableLogged)
      a.logWarn("cannot reach ({:.2f}, {:.2f}, {:.2f}): {}; it stands still", target.x, target.y, target.z, why);
    slot.unreachableLogged = true;
  }

  bool request(Slot& slot, NavMeshAgent& a, const Vec3& target) {
    if (!crowd) {
      markUnreachable(slot, a, target, "there is no navigation mesh");
      return false;
    }
    if (mo(slot).crowdIdx < 0) join(slot.self);
    if (mo(slot).crowdIdx < 0) {
      markUnreachable(slot, a, target, "the agent is off the navigation mesh");
      return false;
    }
    Vec3 onMesh;
    const dtPolyRef ref = nearest(target, onMesh);
    dtCrowdAgent* ag = crowd->getEditableAgent(mo(slot).crowdIdx);
    if (!ref) {
      markUnreachable(slot, a, target, "the destination is off the navigation mesh");
      return false;
    }
    const bool sameSearch = slot.hasTarget && !slot.pending && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                            !ag->partial && ag->targetRef == ref;
    if (sameSearch && onMesh == slot.target) {  // asked again for the same place (zombies ask every frame)
      slot.asked = target;
      return true;
    }
    if (islandOf(ref) != islandOf(ag->corridor.getFirstPoly())) {
      markUnreachable(slot, a, target, "no path leads there");
      return false;
    }
    slot.asked = target;
    slot.target = onMesh;
    slot.hasTarget = true;
    // A destination that moved within its polygon slides the corridor's end at the crowd's next run:
    // no new search. Until then the path and its length are what they were, so the kept distance
    // stays.
    if (sameSearch) {
      slot.retarget = true;
      return true;
    }
    forget(a);
    mo(slot).pathKept = false;
    slot.pendingRef = ref;
    if (!slot.pending) waiting.push_back(slot.self);
    slot.pending = true;
    slot.retarget = false;
    publish(slot, a);
    return true;
  }

  void submitWaiting() {
    const int budget = crowdSettings.maxPathRequestsPerFrame;
    std::size_t done = 0;
    for (; done < waiting.size() && (budget <= 0 || int(done) < budget); ++done) {
      if (!slots.liveAt(std::size_t(waiting[done]))) continue;
      Slot& slot = slots[std::size_t(waiting[done])];
      if (!slot.pending || mo(slot).crowdIdx < 0) continue;
      crowd->requestMoveTarget(mo(slot).crowdIdx, slot.pendingRef, &slot.target.x);
      slot.pending = false;
    }
    waiting.erase(waiting.begin(), waiting.begin() + std::ptrdiff_t(done));
  }

  // --- remaining distance -----------------------------------------------------

  // The distance along the kept path, measured once a navigation frame like any other.
  float measureKept(const Slot& slot, const Motion& m, const NavMeshAgent& a) const {
    if (a.remainingAt_ != frames) {
      a.remaining_ = keptDistance(slot, m);
      a.remainingAt_ = frames;
    }
    return a.remaining_;
  }

  // Along `n` corners (x, y, z each) from `from`.
  static float cornerSum(const float* corners, int n, const Vec3& from) {
    float sum = 0;
    Vec3 prev = from;
    for (int i = 0; i < n; ++i) {
      const Vec3 c = toVec(&corners[3 * i]);
      sum += glm::distance(prev, c);
      prev = c;
    }
    return sum;
  }

  // Along the agent's corners from `from` (where the object is shown).
  float cornerDistance(const dtCrowdAgent& ag, const Vec3& from, bool& reachesEnd) const {
    reachesEnd = ag.ncorners > 0 && (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END);
    return cornerSum(ag.cornerVerts, ag.ncorners, from);
  }

  // What cornerDistance measures, from the path kept at the last crowd run.
  static float keptCorners(const Slot& slot, const Motion& m, bool& reachesEnd) {
    if (m.keptEnd) {
      reachesEnd = true;
      return cornerSum(glm::value_ptr(m.end), 1, m.shown);
    }
    reachesEnd = slot.kept.reachesEnd;
    return cornerSum(slot.kept.corners, slot.kept.ncorners, m.shown);
  }

  // What pathDistance measures, from the path kept at the last crowd run.
  static float keptDistance(const Slot& slot, const Motion& m) {
    bool reachesEnd = false;
    const float head = keptCorners(slot, m, reachesEnd);
    return reachesEnd ? head : head + slot.kept.tail;
  }

  // Keeps the agent's corners (and the tail beyond them) for the frames until the next crowd run: a
  // straight way to the destination in the motion, which the frames read anyway, others in the slot.
  void keepPath(const Slot& slot, Motion& m, const dtCrowdAgent& ag, bool reachesEnd) const {
    m.pathKept = true;
    m.keptEnd = reachesEnd && ag.ncorners == 1;
    if (m.keptEnd) {
      m.end = toVec(ag.cornerVerts);
      return;
    }
    PathKept& k = slot.kept;
    std::copy(ag.cornerVerts, ag.cornerVerts + 3 * ag.ncorners, k.corners);
    k.ncorners = ag.ncorners;
    k.reachesEnd = reachesEnd;
    k.tail = reachesEnd ? 0 : slot.tail;
  }

  // Length of the string-pulled path from `from` to the corridor's target over path[first..].
  float straightLength(const Vec3& from, const dtPathCorridor& c, int first) const {
    float pts[kMaxStraightPath * 3];
    int n = 0;
    query->findStraightPath(&from.x, c.getTarget(), c.getPath() + first, c.getPathCount() - first, pts, nullptr,
                            nullptr, &n, kMaxStraightPath);
    if (n == 0) return glm::distance(from, toVec(c.getTarget()));
    float sum = 0;
    Vec3 prev = from;
    for (int i = 0; i < n; ++i) {
      sum += glm::distance(prev, toVec(&pts[3 * i]));
      prev = toVec(&pts[3 * i]);
    }
    return sum;
  }

  // The path is the agent's corners and then the rest of the corridor from the last corner. The
  // rest only changes when that corner or the corridor behind it does, so it is kept between updates.
  // Measured from where the object is shown: between the crowd's runs it goes on ahead of the agent.
  // With `keep`, a path whose length depends on `from` through its corners alone is kept (keepPath).
  float pathDistance(const Slot& slot, Motion& m, const dtCrowdAgent& ag, bool keep) const {
    bool reachesEnd = false;
    const Vec3 from = m.shown;
    const float head = cornerDistance(ag, from, reachesEnd);
    if (reachesEnd) {
      if (keep) keepPath(slot, m, ag, true);
      return head;
    }
    const dtPathCorridor& c = ag.corridor;
    if (ag.ncorners == 0) return straightLength(from, c, 0);
    const int last = ag.ncorners - 1;
    const Vec3 corner = toVec(&ag.cornerVerts[3 * last]);
    const dtPolyRef entered = ag.cornerPolys[last];
    const int first = int(std::find(c.getPath(), c.getPath() + c.getPathCount(), entered) - c.getPath());
    if (first >= c.getPathCount()) return straightLength(from, c, 0);
    Slot::Tail key{corner, toVec(c.getTarget()), entered, c.getPathCount() - first};
    if (!(key == slot.tailKey)) {
      slot.tailKey = key;
      slot.tail = straightLength(corner, c, first);
    }
    if (keep) keepPath(slot, m, ag, false);
    return head + slot.tail;
  }

  // No destination, or a path still being searched, is no distance at all: a caller that tests
  // "within range" must not read arrival before there is a path.
  // Along a path the distance is measured once a navigation frame and kept in the agent (until
  // something changes it); without one it follows the object.
  // Between crowd runs a path kept at the last one answers without the crowd agent: nothing but a
  // new search or a dropped destination (which drop the kept path) changes the crowd agent's path
  // until the next run. With `keep` the path measured is kept.
  float remaining(const Slot& slot, const NavMeshAgent& a) const { return remaining(slot, mo(slot), a, false); }
  float remaining(const Slot& slot, Motion& m, const NavMeshAgent& a, bool keep) const {
    constexpr float kUnknown = std::numeric_limits<float>::infinity();
    if (m.pathKept) return measureKept(slot, m, a);  // in the crowd, with a path found and no search
    if (m.crowdIdx < 0 || !slot.hasTarget)
      return slot.asked && a.pathUnreachable() ? glm::distance(a.transform().position(), *slot.asked) : kUnknown;
    if (a.remainingAt_ == frames) return a.remaining_;
    const dtCrowdAgent& ag = *crowd->getAgent(m.crowdIdx);
    const bool hasPathNow = !slot.pending && ag.targetState == DT_CROWDAGENT_TARGET_VALID;
    a.remaining_ = hasPathNow ? pathDistance(slot, m, ag, keep) : kUnknown;
    a.remainingAt_ = frames;
    return a.remaining_;
  }

  // An agent asked for its remaining distance since the last crowd run has it measured at the end
  // of this run's write-back, while its slot and crowd agent are at hand (the frames between runs
  // read neither): what its next query would measure, as nothing but game code's own calls (which
  // drop it) comes in between. Its path is kept for the frames until the next run; one measured
  // already in this frame (its braking looked before the run) keeps that answer for this frame.
  void measureIfAsked(const Slot& slot, Motion& m, const NavMeshAgent& a) const {
    if (!std::exchange(a.remainingAsked_, false)) return;
    if (m.crowdIdx < 0 || !slot.hasTarget) return;
    if (a.remainingAt_ != frames) {
      remaining(slot, m, a, true);
      return;
    }
    const dtCrowdAgent& ag = *crowd->getAgent(m.crowdIdx);
    if (!slot.pending && ag.targetState == DT_CROWDAGENT_TARGET_VALID) pathDistance(slot, m, ag, true);
  }

  // --- the update ---------------------------------------------------------------

  // Top speed this update: zero when stopped or arrived, and a braking curve into the stopping point.
  float allowedSpeed(const Slot& slot, Motion& m, const NavMeshAgent& a) const {
    if (a.isStopped) return 0;
    const float top = std::max(a.speed, 0.0f);
    if (!slot.hasTarget || slot.pending) return top;
    // A kept path is the crowd agent's (with a valid target) until this run moves it on.
    const dtCrowdAgent* ag = m.pathKept ? nullptr : crowd->getAgent(m.crowdIdx);
    if (ag && ag->targetState != DT_CROWDAGENT_TARGET_VALID) return top;
    const float accel = std::max(a.acceleration, 0.01f);
    const float brake = top * top / (2 * accel) + a.stoppingDistance + kArriveTolerance;
    bool reachesEnd = false;
    const float corners = ag ? cornerDistance(*ag, m.shown, reachesEnd) : keptCorners(slot, m, reachesEnd);
    if (corners > brake && !reachesEnd) return top;  // far: skip the exact distance
    const float left = remaining(slot, m, a, false) - std::max(a.stoppingDistance, 0.0f);
    if (left <= kArriveTolerance) return 0;
    return std::min(top, std::sqrt(2 * accel * left));
  }

  // --- moving the objects -------------------------------------------------------

  // Puts the object at world point `p` and notes what it then holds. Objects share a parent (the
  // zombies' wave): its pose is read once while it holds still, and a root object is set directly.
  void place(Motion& m, const Vec3& p) {
    Transform& t = *m.transform;
    m.shown = p;
    if (const GameObject* parent = t.gameObject().parent()) {
      const ParentFrame& f = frameOf(parent->transform());
      t.setLocalPosition(Vec3(f.toLocal * Vec4(p, 1)));
      m.parentStamp = f.stamp;
    } else {
      t.setLocalPosition(p);
      m.parentStamp = 0;
    }
    m.local = t.localPosition();
  }

  // Turns the object towards `facing` at the agent's angular speed.
  void turn(Motion& m, const NavMeshAgent& a, float dt) {
    if (!a.updateRotation || !m.turns) return;
    Transform& t = *m.transform;
    const GameObject* parent = t.gameObject().parent();
    const ParentFrame* f = parent ? &frameOf(parent->transform()) : nullptr;
    const std::uint64_t stamp = f ? f->stamp : 0;
    const Quat local = t.localRotation();
    if (m.turned && stamp == m.turnStamp && local == m.turnedTo) return;  // faces its movement
    const Quat from = f ? f->rotation * local : local;
    turnStep.set(a.angularSpeed * dt);  // the same for most agents of a frame
    const Quat q = rotateTowards(from, m.facing(), turnStep, m.turned);
    t.setLocalRotation(f ? f->inverse * q : q);
    m.turnedTo = t.localRotation();
    m.turnStamp = stamp;
  }

  enum class Seen { Untouched, Moved, Replaced };

  // What game code did to the object since this system last placed it. A short move is gathered for
  // the crowd's next run (which moves the agent over the mesh from there) and the object stays where
  // it was put, at the height this system gives it; a longer one (a teleport) places the agent afresh.
  Seen observe(Slot& slot, Motion& m, NavMeshAgent& a) {
    const Transform& t = *m.transform;
    const GameObject* parent = t.gameObject().parent();
    const ParentFrame* f = parent ? &frameOf(parent->transform()) : nullptr;
    const std::uint64_t stamp = f ? f->stamp : 0;
    const Vec3 local = t.localPosition();
    if (stamp == m.parentStamp && local == m.local) return Seen::Untouched;
    // The world position from the parent's pose: the object's own pose is left for its next reader.
    const Vec3 pos = f ? Vec3(f->toWorld * Vec4(local, 1)) : local;
    const Vec3 d = pos - m.shown;
    m.local = local;
    m.parentStamp = stamp;
    if (glm::length(d) <= 1e-4f) return Seen::Untouched;
    forget(a);
    if (glm::length(d) > kFollowLimit) {
      replace(slot, a);
      return Seen::Replaced;
    }
    m.followed += Vec3(d.x, 0, d.z);
    m.shown = Vec3(pos.x, m.shown.y, pos.z);
    return Seen::Moved;
  }

  // Game code moved the object far: the agent is placed afresh where it is and asks for its path again.
  void replace(Slot& slot, NavMeshAgent& a) {
    const std::optional<Vec3> keep = slot.hasTarget ? slot.asked : std::nullopt;
    const int s = slot.self;
    leave(s);
    join(s);
    if (keep && mo(slot).crowdIdx >= 0) request(slot, a, *keep);
  }

  // Slot `i`'s agent: an agent in the crowd leaves it before it is disabled or destroyed, so its own
  // pointer holds while it is in; the checked reference is read only for the others.
  NavMeshAgent* agentAt(std::size_t i) const {
    const Motion& m = motions[i];
    if (m.crowdIdx >= 0 && m.agent) return m.agent;
    return slots.liveAt(i) ? slots[i].agent.get() : nullptr;
  }

  // --- reading ahead ---------------------------------------------------------------

  // The per-agent loops ask for the lines of the agents a few places ahead while they work on this
  // one: the motions come in order, but the objects and agents they point to lie anywhere. Hints
  // only: a wrong guess costs a line's fetch, never a result.
  static constexpr std::size_t kAhead = 4;

  // For the slot `kAhead` places on: its motion lines, and the object and agent of the one half
  // as far ahead (whose motion was asked for earlier).
  void prefetchMotion(std::size_t i) const {
    if (i + kAhead < motions.size()) {
      const char* p = reinterpret_cast<const char*>(&motions[i + kAhead]);
      __builtin_prefetch(p);
      __builtin_prefetch(p + 64);
    }
    if (i + kAhead / 2 < motions.size()) {
      const Motion& m = motions[i + kAhead / 2];
      if (m.transform) m.transform->prefetchPose();
      if (m.agent) __builtin_prefetch(reinterpret_cast<const char*>(m.agent) + 64);
    }
  }

  // The crowd agent's lines the write-back reads: its flags, place and velocity, corners and state.
  void prefetchCrowdAgent(std::size_t i) const {
    if (i + kAhead >= motions.size() || motions[i + kAhead].crowdIdx < 0) return;
    const dtCrowdAgent* ag = crowd->getAgent(motions[i + kAhead].crowdIdx);
    if (!ag) return;
    __builtin_prefetch(&ag->partial);
    __builtin_prefetch(ag->npos);
    __builtin_prefetch(ag->vel);
    __builtin_prefetch(ag->cornerVerts);
    __builtin_prefetch(&ag->targetState);
  }

  // A frame without a crowd run: each object goes on along its agent's last step. An agent asked for
  // its remaining distance has it measured here from its kept path, while its motion is at hand.
  void advance(float dt) {
    for (std::size_t i = 0; i < motions.size(); ++i) {
      prefetchMotion(i);
      Motion& m = motions[i];
      if (m.crowdIdx < 0 || !m.agent) continue;
      Slot& slot = slots[i];
      const Seen seen = observe(slot, m, *m.agent);
      if (seen == Seen::Replaced) continue;
      if (m.drift != Vec3(0) || seen == Seen::Moved) place(m, m.shown + m.drift * dt);
      turn(m, *m.agent, dt);
      if (m.pathKept && m.agent->remainingAsked_) measureKept(slot, m, *m.agent);
    }
  }

  // --- the crowd's run ------------------------------------------------------------

  // The path kept at the last run holds until this run moves the crowd agent on (or moves its end).
  void syncIn(Slot& slot, Motion& m, NavMeshAgent& a, bool steers) {
    if (observe(slot, m, a) == Seen::Replaced) return;
    dtCrowdAgent* ag = crowd->getEditableAgent(m.crowdIdx);
    if (m.followed != Vec3(0)) {
      // The crowd moves the agent from where game code put the object: its move over the mesh (at
      // the end of the run) slides it there, kept on the mesh.
      ag->npos[0] += m.followed.x;
      ag->npos[2] += m.followed.z;
      m.followed = Vec3(0);
    }
    slot.stepFrom = toVec(ag->npos);
    if (slot.retarget) {
      slot.retarget = false;
      if (slot.hasTarget && !slot.pending && (m.pathKept || ag->targetState == DT_CROWDAGENT_TARGET_VALID)) {
        ag->corridor.moveTargetPosition(&slot.target.x, query.get(), &filter);
        dtVcopy(ag->targetPos, ag->corridor.getTarget());
        forget(a);
        m.pathKept = false;
      }
    }
    const dtCrowdAgentParams p = paramsFor(a, allowedSpeed(slot, m, a), steers);
    m.pathKept = false;
    if (!(Applied::of(p) == slot.applied)) {
      crowd->updateAgentParameters(m.crowdIdx, &p);
      slot.applied = Applied::of(p);
    }
  }

  void syncOut(Slot& slot, Motion& m, NavMeshAgent& a, float step, float dt) {
    const dtCrowdAgent& ag = *crowd->getAgent(m.crowdIdx);
    if (slot.hasTarget && !slot.pending) {
      if (ag.targetState == DT_CROWDAGENT_TARGET_FAILED ||
          (ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.partial)) {
        markUnreachable(slot, a, slot.asked.value_or(slot.target), "no path leads there");
      } else if (ag.targetState == DT_CROWDAGENT_TARGET_VALID) {
        a.unreachable_ = false;
        slot.unreachableLogged = false;
      }
    }
    publish(slot, m, a);
    const Vec3 p = toVec(ag.npos);
    const Vec3 vel = toVec(ag.vel);
    const Vec3 flat(vel.x, 0, vel.z);
    // Until the next run the object goes on at this step's movement over the mesh (along a wall,
    // held back by others), never faster than the agent's velocity (a step that re-placed it is no
    // movement to go on with) and climbing no steeper than walkable.
    const Vec3 moved = p - slot.stepFrom;
    const Vec3 across = step > 0 ? clampLength(Vec3(moved.x, 0, moved.z) / step, glm::length(flat)) : Vec3(0);
    const float reach = glm::length(across);
    const float climb = step > 0 ? std::clamp(moved.y / step, -reach, reach) : 0.0f;
    m.drift = Vec3(across.x, climb, across.z);
    a.velocity_ = vel;
    m.turns = glm::length(flat) > kTurnMinSpeed;
    if (m.turns) {
      const float yaw = std::atan2(flat.x, flat.z);  // yaw only
      if (glm::angleAxis(yaw, Vec3(0, 1, 0)) != m.facing()) m.turned = false;
      m.facingYaw = yaw;
    }
    place(m, p);
    turn(m, a, dt);
    measureIfAsked(slot, m, a);
  }

  // The crowd runs when its interval is due (the frame nearest to it), over the time gathered.
  bool crowdDue(float dt) const {
    const float rate = crowdSettings.updateRate;
    if (!(rate > 0)) return true;
    const float interval = std::min(1.0f / rate, crowdSettings.maxTimeStep);
    return gathered + 0.5f * dt >= interval;
  }

  void update(float frameDt) {
    const float dt = std::min(frameDt, crowdSettings.maxTimeStep);
    ++frames;
    gathered += dt;
    if (!crowdDue(dt)) {
      advance(dt);
      return;
    }
    const float step = std::min(gathered, crowdSettings.maxTimeStep);
    gathered = 0;
    widestRadius = 0;
    for (std::size_t i = 0; i < motions.size(); ++i) {
      prefetchMotion(i);
      if (const NavMeshAgent* a = agentAt(i))
        widestRadius = std::max(widestRadius, agentParams(crowdSettings, a->radius, a->height, 0, 0).radius);
    }
    for (std::size_t i = 0; i < motions.size(); ++i) {
      prefetchMotion(i);
      NavMeshAgent* a = agentAt(i);
      if (!a) continue;
      Slot& slot = slots[i];
      if (motions[i].crowdIdx < 0) join(int(i));
      if (motions[i].crowdIdx >= 0) syncIn(slot, motions[i], *a, steersNow(i));
    }
    submitWaiting();
    crowd->update(step, nullptr);
    ++updates;
    for (std::size_t i = 0; i < motions.size(); ++i) {
      prefetchMotion(i);
      prefetchCrowdAgent(i);
      Motion& m = motions[i];
      if (m.crowdIdx >= 0 && m.agent) syncOut(slots[i], m, *m.agent, step, dt);
    }
  }

  void rebuildCrowd() {
    if (!mesh) return;
    std::vector<std::optional<Vec3>> targets(slots.slotCount());
    for (std::size_t i = 0; i < slots.slotCount(); ++i) {
      if (slots[i].hasTarget) targets[i] = slots[i].asked;
      leave(int(i));
    }
    waiting.clear();
    gathered = 0;
    crowd = makeCrowd(*mesh, crowdSettings);
    if (!crowd) {
      logSystem(LogLevel::Error, "nav", "the crowd cannot be set up with these settings; agents stand still");
      return;
    }
    for (std::size_t i = 0; i < slots.slotCount(); ++i) {
      if (!slots.liveAt(i)) continue;
      join(int(i));
      if (NavMeshAgent* a = slots[i].agent.get(); a && targets[i]) request(slots[i], *a, *targets[i]);
    }
  }
};

// ------------------------------------------------------------------------ public

NavigationSystem::NavigationSystem(NavMeshBuildSettings build, CrowdSettings crowd) : impl_(std::make_unique<Impl>()) {
  impl_->build = std::move(build);
  impl_->crowdSettings = crowd;
}

NavigationSystem::~NavigationSystem() {
  impl_->slots.forEach([](Impl::Slot& slot) {
    if (NavMeshAgent* a = slot.agent.get()) {
      a->handle_ = {};
      a->nav_ = nullptr;
      a->hasPath_ = a->pathPending_ = false;
      Impl::forget(*a);
    }
  });
}

const NavMeshBuildSettings& NavigationSystem::buildSettings() const { return impl_->build; }
void NavigationSystem::setBuildSettings(const NavMeshBuildSettings& s) { impl_->build = s; }
const CrowdSettings& NavigationSystem::crowdSettings() const { return impl_->crowdSettings; }

void NavigationSystem::setCrowdSettings(const CrowdSettings& s) {
  impl_->crowdSettings = s;
  impl_->rebuildCrowd();
}

namespace {

constexpr int kTilesPerSlice = 2;  // tiles an asynchronous load builds a frame

// Triangles of static objects below `o` that are active with all their ancestors (live or not).
void appendStatic(const GameObject& o, NavGeometry& g) {
  if (!o.activeSelf()) return;
  if (o.isStatic()) {
    for (const auto& c : o.components()) {
      const auto* geo = dynamic_cast<const StaticGeometry*>(c.get());
      if (geo && c->enabled() && !c->destroyed()) geo->appendWorldTriangles(g.vertices, g.indices);
    }
  }
  for (const auto& ch : o.children()) appendStatic(*ch, g);
}

}  // namespace

namespace {

// Builds the next tiles: a fixed slice's count, or those that fit in a timed slice.
void buildTiles(NavMeshBuildJob& job, const SliceBudget& budget, SliceBudget::PieceCost& tileCost) {
  if (!budget.isTimed()) {
    job.step(kTilesPerSlice);
    return;
  }
  // Half a tile a piece: a whole one (6-10 ms of voxels and regions) would fill a slice alone.
  budget.runPieces(
      tileCost, [&] { return !job.done(); }, [&] { job.stepHalf(); });
}

}  // namespace

float NavigationSystem::prepareScene(World& world, const std::string& sceneName,
                                     const std::vector<std::unique_ptr<GameObject>>& roots, const SliceBudget& budget) {
  Impl::Prepared& p = impl_->prepared;
  if (p.scene != sceneName || (!p.job && !p.done)) {
    const auto t0 = std::chrono::steady_clock::now();
    p = {};
    p.scene = sceneName;
    // The geometry as it will be live: the roots kept across the switch, then the new ones.
    NavGeometry g;
    for (const auto& r : world.roots())
      if (r->keptAcrossScenes()) appendStatic(*r, g);
    for (const auto& r : roots) appendStatic(*r, g);
    p.done = g.triangleCount() == 0;
    if (p.done) return 1;
    const NavMeshBuildSettings& s = impl_->build;
    p.key = buildKey(g, s);
    if (!s.cacheDir.empty()) {
      p.file = cacheFile(s.cacheDir, sceneName, p.key);
      std::string problem;
      p.blob = readCached(p.file, problem);  // a damaged entry is rebuilt at the switch
      p.fromCache = p.blob.has_value();
    }
    p.job = std::make_unique<NavMeshBuildJob>(std::move(g), s);
    p.milliseconds = msSince(t0);
    return 0;
  }
  if (p.done) return 1;
  const auto t0 = std::chrono::steady_clock::now();
  if (p.fromCache) {
    // Fixed slices take as many frames as a build would, so the frame a scene switches in does not
    // depend on what the cache holds; a timed load has nothing to wait for.
    p.done = budget.isTimed() || p.job->skip(kTilesPerSlice);
    if (p.done) p.job.reset();
  } else if (!p.job->done()) {
    buildTiles(*p.job, budget, p.tileCost);
    // The mesh is written to the cache in the slice of the last tile when slices are fixed, in a slice
    // of its own when they are timed (the write's cost is the disk's).
    if (!budget.isTimed() && p.job->done()) p.finish();
  } else {
    p.finish();
  }
  p.milliseconds += msSince(t0);
  return p.done ? 1 : std::min(0.99f, p.job->progress());
}

bool NavigationSystem::build(const NavGeometry& geometry, const NavMeshBuildSettings& settings,
                             const std::string& cacheName) {
  const auto t0 = std::chrono::steady_clock::now();
  NavBuildReport r;
  r.triangles = geometry.triangleCount();
  std::optional<NavMeshBlob> blob;
  std::filesystem::path file;
  if (!settings.cacheDir.empty()) {
    file = cacheFile(settings.cacheDir, cacheName, buildKey(geometry, settings));
    std::string problem;
    blob = readCached(file, problem);
    r.fromCache = blob.has_value();
    if (!problem.empty())
      logSystem(LogLevel::Warn, "nav",
                fmt::format("navigation mesh cache {} is {}; building the mesh afresh", file.string(), problem));
  }
  if (!blob) {
    std::string error;
    blob = buildNavMeshData(geometry, settings, error);
    if (!blob) {
      logSystem(LogLevel::Error, "nav",
                fmt::format("navigation mesh not built from {} triangles: {}", r.triangles, error));
      impl_->dropMesh();
      impl_->report = r;
      return false;
    }
    if (!file.empty() && !writeCached(file, *blob))
      logSystem(LogLevel::Warn, "nav", fmt::format("cannot write the navigation mesh cache {}", file.string()));
  }
  r.polygons = blob->polygons;
  r.tiles = int(blob->tiles.size());
  r.cellSize = blob->cellSize;
  r.ok = impl_->install(std::move(*blob));
  if (!r.ok && r.fromCache) {
    // A cache entry the mesh refused: build afresh.
    logSystem(LogLevel::Warn, "nav",
              fmt::format("navigation mesh cache {} is damaged; building afresh", file.string()));
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return build(geometry, settings, cacheName);
  }
  r.milliseconds = msSince(t0);
  impl_->report = r;
  return r.ok;
}

bool NavigationSystem::buildFromWorld(World& world, const std::string& cacheName) {
  return build(collectStaticGeometry(world), impl_->build, cacheName);
}

std::filesystem::path NavigationSystem::defaultCacheDir() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  const std::filesystem::path base = xdg && *xdg     ? std::filesystem::path(xdg)
                                     : home && *home ? std::filesystem::path(home) / ".cache"
                                                     : std::filesystem::temp_directory_path();
  return base / "nightscope" / "navmesh";
}

NavGeometry NavigationSystem::collectStaticGeometry(const World& world) {
  NavGeometry g;
  for (const auto& r : world.roots()) appendStatic(*r, g);
  return g;
}

void NavigationSystem::clear() { impl_->dropMesh(); }
bool NavigationSystem::hasMesh() const { return impl_->crowd != nullptr; }
const NavBuildReport& NavigationSystem::lastBuild() const { return impl_->report; }

std::optional<Vec3> NavigationSystem::nearestPoint(const Vec3& p) const {
  Vec3 onMesh;
  if (!impl_->nearest(p, onMesh)) return std::nullopt;
  return onMesh;
}

std::optional<float> NavigationSystem::pathLength(const Vec3& from, const Vec3& to) const {
  Vec3 a, b;
  const dtPolyRef ra = impl_->nearest(from, a), rb = impl_->nearest(to, b);
  if (!ra || !rb || impl_->islandOf(ra) != impl_->islandOf(rb)) return std::nullopt;
  std::vector<dtPolyRef> path(kMaxStraightPath);
  int n = 0;
  impl_->query->findPath(ra, rb, &a.x, &b.x, &impl_->filter, path.data(), &n, kMaxStraightPath);
  float pts[kMaxStraightPath * 3];
  int np = 0;
  impl_->query->findStraightPath(&a.x, &b.x, path.data(), n, pts, nullptr, nullptr, &np, kMaxStraightPath);
  if (np == 0 || glm::distance(toVec(&pts[3 * (np - 1)]), b) > 1e-3f) return std::nullopt;
  float sum = 0;  // measured between the points on the mesh
  for (int i = 1; i < np; ++i) sum += glm::distance(toVec(&pts[3 * (i - 1)]), toVec(&pts[3 * i]));
  return sum;
}

bool NavigationSystem::contains(NavAgentHandle h) const {
  if (h.slot < 0) return false;
  const Impl::Slot* s = impl_->slots.get({std::uint32_t(h.slot), h.generation});
  return s && impl_->mo(*s).crowdIdx >= 0;
}

int NavigationSystem::agentCount() const {
  int n = 0;
  for (const Impl::Motion& m : impl_->motions) n += m.crowdIdx >= 0 ? 1 : 0;
  return n;
}

void NavigationSystem::beginFrame(World& world, float) {
  if (std::exchange(impl_->agentsTakenIn, true)) return;
  for (NavMeshAgent* a : world.findObjectsOfType<NavMeshAgent>())
    if (a->handle_.slot < 0) attach(*a);
}

void NavigationSystem::animate(World&, float dt) {
  // Time scale 0 gives dt 0: the crowd stands still.
  if (impl_->crowd && dt > 0) impl_->update(dt);
  frames_ = impl_->frames;
}

void NavigationSystem::sceneLoaded(World& world, const std::string& sceneName) {
  Impl::Prepared prepared = std::exchange(impl_->prepared, {});
  NavGeometry geometry = collectStaticGeometry(world);
  if (geometry.triangleCount() == 0) {  // menus and loading screens have no level to walk on
    impl_->dropMesh();
    logSystem(LogLevel::Debug, "nav", "scene " + sceneName + " has no static geometry: no navigation mesh");
    return;
  }
  // What the asynchronous load prepared, if the scene's hooks left the static geometry as it was.
  if (prepared.done && prepared.blob && prepared.scene == sceneName &&
      prepared.key == buildKey(geometry, impl_->build)) {
    NavBuildReport r;
    r.triangles = geometry.triangleCount();
    r.fromCache = prepared.fromCache;
    r.polygons = prepared.blob->polygons;
    r.tiles = int(prepared.blob->tiles.size());
    r.cellSize = prepared.blob->cellSize;
    r.ok = impl_->install(std::move(*prepared.blob));
    r.milliseconds = prepared.milliseconds;
    impl_->report = r;
    if (r.ok) return;
  }
  build(geometry, impl_->build, sceneName);
}
void NavigationSystem::sceneUnloading(World&) { impl_->dropMesh(); }

// ------------------------------------------------------------------------ agents

void NavigationSystem::attach(NavMeshAgent& agent) {
  if (impl_->slotOf(agent)) return;
  const int s = int(impl_->slots.add().index);
  impl_->motions.resize(impl_->slots.slotCount());
  Impl::Slot& slot = impl_->slots[std::size_t(s)];
  slot.self = s;
  slot.agent = &agent;
  agent.handle_ = impl_->handleOf(s);
  impl_->join(s);
}

void NavigationSystem::detach(NavMeshAgent& agent) {
  Impl::Slot* slot = impl_->slotOf(agent);
  if (!slot) return;
  const int s = slot->self;
  impl_->leave(s);
  impl_->slots.remove(impl_->slots.handleAt(std::size_t(s)));
  impl_->motions[std::size_t(s)] = {};
  agent.handle_ = {};
}

bool NavigationSystem::requestDestination(NavMeshAgent& agent, const Vec3& target) {
  Impl::Slot* slot = impl_->slotOf(agent);
  return slot && impl_->request(*slot, agent, target);
}

void NavigationSystem::resetPath(NavMeshAgent& agent) {
  Impl::Slot* slot = impl_->slotOf(agent);
  if (!slot) return;
  if (impl_->mo(*slot).crowdIdx >= 0) impl_->crowd->resetMoveTarget(impl_->mo(*slot).crowdIdx);
  slot->hasTarget = slot->pending = slot->retarget = false;
  impl_->mo(*slot).pathKept = false;
  slot->asked.reset();
  agent.unreachable_ = false;
  Impl::forget(agent);
  impl_->publish(*slot, agent);
}

bool NavigationSystem::warp(NavMeshAgent& agent, const Vec3& position) {
  Impl::Slot* slot = impl_->slotOf(agent);
  if (!slot) return false;
  const int s = slot->self;
  impl_->leave(s);
  slot->asked.reset();
  agent.transform().setPosition(position);
  impl_->join(s);
  return impl_->mo(*slot).crowdIdx >= 0;
}

std::optional<Vec3> NavigationSystem::destination(const NavMeshAgent& agent) const {
  const Impl::Slot* slot = impl_->slotOf(agent);
  if (!slot || !slot->hasTarget) return std::nullopt;
  return slot->target;
}

float NavigationSystem::remainingDistance(const NavMeshAgent& agent) const {
  const Impl::Slot* slot = impl_->slotOf(agent);
  return slot ? impl_->remaining(*slot, agent) : std::numeric_limits<float>::infinity();
}

}  // namespace ns
