#pragma once
// The world: the live object tree, its clocks, timed calls, routines, scenes, assets and services.
//
// Lifecycle of a component (pinned by tests/platform/core/lifecycle_test.cpp):
//   on-create   once, the first time its object is active in the world (at load or copy time for
//               active objects, otherwise at first activation); objects never activated get no hooks.
//   on-enable   after on-create, and whenever the component becomes enabled while its object is
//               active in the world (activating an ancestor counts). on-disable mirrors it.
//   on-start    once, before the component's first fixed step or update, once enabled and active.
//               A freshly loaded scene gives all its objects on-create/on-enable before any on-start.
//   on-destroy  at the end of the frame in which destruction came due, after on-disable.
//   Activation visits a subtree pre-order; per object, each component gets on-create then on-enable.
//
// One frame (step), pinned by tests/platform/core/time_model_test.cpp:
//   1. read input                       System::beginFrame
//   2. fixed steps (0..8, 0.02 s each)  pending on-start, onFixedUpdate, System::fixedStep (physics,
//                                       then trigger and collision reports); deltaTime reads
//                                       fixedDeltaTime inside them. Then the interpolation fraction.
//   3. update                           pending on-start, then onUpdate in creation order
//   4. timed calls that are due         (only those asked for before this phase began)
//   5. routines that are due            (game-time waits, and real-time ones that run on at time
//                                       scale 0) and one slice of an asynchronous scene load
//   6. animation and tweens             System::animate
//   7. late update                      onLateUpdate
//   8. drawing                          System::draw, at Transform::drawMatrix poses
//   9. end-of-frame routines
//  10. destruction of objects and components marked for it (on-disable, on-destroy, freed)
//  11. the scene change requested this frame
// Objects or components added during a pass join the next pass; removal is deferred to step 10.
// A profiling tool's FrameStageClock (setStageClock) is told where these steps' stages end.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/FieldCodecFwd.h"
#include "platform/core/FrameStageClock.h"
#include "platform/core/GameEvents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/RenderSettings.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/SceneManager.h"
#include "platform/core/System.h"
#include "platform/core/Time.h"
#include "platform/core/Timers.h"

namespace ns {

struct WorldConfig {
  std::filesystem::path assetsDir = "assets";
  std::uint64_t seed = 1;
};

class World {
 public:
  explicit World(WorldConfig config = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- objects ---
  /// A new active object in the world (under `parent`, or a root).
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  /// A new object outside the world: no hooks until attached.
  std::unique_ptr<GameObject> createDetached(std::string name);
  /// Makes a detached tree live under `parent` (or as a root) and runs its hooks.
  GameObject& attach(std::unique_ptr<GameObject> tree, GameObject* parent = nullptr);
  /// Deep-copies `original` with its fields; references inside the copy point into the copy.
  GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
  GameObject& instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                          GameObject* parent = nullptr);
  /// Marks an object (with its subtree) or a component for destruction after `delay` s of game time.
  void destroy(GameObject& obj, float delay = 0);
  void destroy(Component& c, float delay = 0);

  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  /// First active object with this tag, or nullptr.
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  /// An object by slash path from the roots ("Canvas/HUD/Fire"), active or not.
  GameObject* find(std::string_view path) const;
  /// First enabled component of type T on an active object, in creation order.
  template <class T>
  T* findObjectOfType() const {
    T* best = nullptr;
    forEachBucketOf<T>([&](const std::vector<Component*>& list) {
      for (Component* c : list)
        if (c->isActiveAndEnabled()) {
          if (!best || c->seq_ < static_cast<const Component*>(best)->seq_) best = dynamic_cast<T*>(c);
          break;  // a bucket is in creation order
        }
    });
    return best;
  }
  /// First enabled component of type T on an active object for which `pred(T&)` holds, in creation
  /// order; nothing is allocated, so per-object code may ask every frame.
  template <class T, class Pred>
  T* findObjectOfType(Pred&& pred) const {
    T* best = nullptr;
    forEachBucketOf<T>([&](const std::vector<Component*>& list) {
      for (Component* c : list) {
        if (best && c->seq_ > static_cast<const Component*>(best)->seq_) break;  // a bucket is in creation order
        if (!c->isActiveAndEnabled()) continue;
        T* t = dynamic_cast<T*>(c);
        if (pred(*t)) {
          best = t;
          break;
        }
      }
    });
    return best;
  }
  /// Every enabled component of type T on an active object, in creation order.
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    int buckets = 0;
    forEachBucketOf<T>([&](const std::vector<Component*>& list) {
      ++buckets;
      for (Component* c : list)
        if (c->isActiveAndEnabled()) out.push_back(dynamic_cast<T*>(c));
    });
    if (buckets > 1)
      std::sort(out.begin(), out.end(), [](const T* a, const T* b) {
        return static_cast<const Component*>(a)->seq_ < static_cast<const Component*>(b)->seq_;
      });
    return out;
  }
  /// A resource (assets/resources/NAME.json) as a template to copy; nullptr (logged) on error.
  const GameObject* resource(std::string_view name);
  /// The names of the resources the assets hold (the .json files of assets/resources), sorted.
  std::vector<std::string> resourceNames() const;
  /// "A -> B -> A" when loading resource `name` now would close a cycle of resources that instance
  /// or refer to each other ("instance", "@Name"); empty otherwise.
  std::string resourceCycle(std::string_view name) const;

  // --- clocks, services ---
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Assets& assets() { return assets_; }
  SceneManager& scenes() { return scenes_; }
  Timers& timers() { return timers_; }
  RoutineScheduler& routines() { return routines_; }
  RenderSettings& renderSettings() { return renderSettings_; }
  /// What happened in the run, as the game's components tell it.
  GameEvents& events() { return events_; }

  template <class S>
  S& addSystem(std::unique_ptr<S> s) {
    S& ref = *s;
    systemIndex_[typeid(S)] = s.get();
    systems_.push_back(std::move(s));
    return ref;
  }
  template <class S>
  S* system() const {
    auto it = systemIndex_.find(typeid(S));
    return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
  }

  // --- the frame ---
  /// Runs one frame with `realDt` seconds of real time (see the order above).
  void step(float realDt);
  /// Tells `clock` (not owned; null for none) where each frame's stages end, for profiling.
  void setStageClock(FrameStageClock* clock) { stageClock_ = clock; }
  /// Game time passes only while true; a lost window focus clears it without touching timeScale.
  void setClockRunning(bool running) { clockRunning_ = running; }
  long frameCount() const { return time_.frameCount; }
  /// Counts changes of objects' static flags (services that pass level geometry by watch it).
  std::uint64_t staticChanges() const { return staticChanges_; }
  /// Counts world-pose changes of watched transforms (Transform::watch): each time one that was read
  /// since its last change is changed again.
  std::uint64_t watchedPoseChanges() const { return watchedPoseChanges_; }
  /// Counts scale changes and new parents of transforms that watch their structure
  /// (Transform::watchStructure).
  std::uint64_t structureChanges() const { return structureChanges_; }
  std::size_t componentCount() const { return components_.size(); }

  /// A detached deep copy (no hooks run); references inside the copy are remapped.
  std::unique_ptr<GameObject> cloneDetached(const GameObject& original);

 private:
  friend class Transform;
  friend class GameObject;
  friend class Component;
  friend class SceneManager;

  // Used by GameObject, Component and the scene manager.
  void activateTree(GameObject& obj);
  void deactivateTree(GameObject& obj);
  void enableComponent(Component& c);
  void disableComponent(Component& c);
  void registerComponent(Component& c);
  void takeRoot(std::unique_ptr<GameObject> obj);
  std::unique_ptr<GameObject> releaseRoot(GameObject& obj);
  void notifySceneUnloading() {
    for (auto& s : systems_) s->sceneUnloading(*this);
  }
  /// One slice of every service's preparation of a built scene; how much is done (0..1, 1 when all are).
  float prepareScene(const std::string& name, const std::vector<std::unique_ptr<GameObject>>& roots,
                     const SliceBudget& budget) {
    float least = 1;
    for (auto& s : systems_) least = std::min(least, s->prepareScene(*this, name, roots, budget));
    return least;
  }
  void notifySceneLoaded(const std::string& name) {
    for (auto& s : systems_) s->sceneLoaded(*this, name);
    events_.publish(event::SceneLoaded{name});
  }
  /// Destroys at once every root not kept across scenes (scene change).
  void destroySceneObjects();

  /// Stamps of recomputed world poses (Transform::poseStamp).
  std::uint64_t poseStamps_ = 0;
  /// Counts transform changes anywhere in the world.
  std::uint64_t transformChanges_ = 0;
  std::uint64_t watchedPoseChanges_ = 0;
  std::uint64_t staticChanges_ = 0;
  std::uint64_t structureChanges_ = 0;

  /// Starts keeping the fixed-step poses of `t`, moved inside a fixed step for the first time.
  void trackFixedMotion(Transform& t);
  /// Before and after each fixed step: the poses drawing interpolates between.
  void recordFixedMotion(bool before);

  template <class T, class F>
  void forEachBucketOf(F&& f) const {
    // Which lists hold a T is remembered per T until a new dynamic type appears. Every component
    // of a list has the same dynamic type, so its first one answers for all; an empty list cannot
    // answer, so a scan that met one is not remembered.
    if (matchedTypes_ != byType_.size()) {
      matches_.clear();
      matchedTypes_ = byType_.size();
    }
    auto found = matches_.find(typeid(T));
    if (found == matches_.end()) {
      std::vector<const std::vector<Component*>*> lists;
      bool complete = true;
      for (const auto& [type, list] : byType_) {
        if (list.empty())
          complete = false;
        else if (dynamic_cast<const T*>(list.front()))
          lists.push_back(&list);
      }
      if (!complete) {
        for (auto* list : lists) f(*list);
        return;
      }
      found = matches_.emplace(typeid(T), std::move(lists)).first;
    }
    for (auto* list : found->second) f(*list);
  }
  void runPendingStarts();
  void runFixedSteps();
  void destroyDue();
  void destroyNow(GameObject& obj);
  void teardown(GameObject& obj);
  void teardownComponent(Component& c);
  void sweepComponents();
  template <class Hook>
  static void runPass(const std::vector<Component*>& list, Component::Pass pass, Hook hook);
  void freeGraveyard();
  std::unique_ptr<GameObject> cloneShape(const GameObject& src, CopyContext& ctx,
                                         std::vector<std::pair<const Component*, Component*>>& pairs);

  Time time_;
  Random random_;
  Assets assets_;
  Timers timers_;
  RoutineScheduler routines_;
  SceneManager scenes_;
  RenderSettings renderSettings_;
  GameEvents events_;
  bool clockRunning_ = true;
  float fixedAccumulator_ = 0;
  std::vector<Ref<GameObject>> moving_;  // objects whose transforms moved inside fixed steps

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> components_;  // live components in creation order; compacted after sweeps
  // The live components whose types override each frame hook, in creation order: the per-frame
  // passes skip the many components (static scenery, UI) that never act in them.
  std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_;
  // The same components by their dynamic type, each list in creation order: type queries look at
  // the lists of matching types only, not at every component of the world.
  std::unordered_map<std::type_index, std::vector<Component*>> byType_;
  std::uint64_t nextSeq_ = 0;
  mutable std::unordered_map<std::type_index, std::vector<const std::vector<Component*>*>> matches_;
  mutable std::size_t matchedTypes_ = 0;
  bool componentsDirty_ = false;
  std::vector<Ref<Component>> pendingStarts_;
  struct DestroyRequest {
    Ref<GameObject> obj;
    Ref<Component> comp;
    float due;
  };
  std::vector<DestroyRequest> destroyQueue_;
  std::vector<std::unique_ptr<GameObject>> graveyard_;  // torn down, freed once no pass can see them
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  std::unordered_map<std::string, std::unique_ptr<GameObject>> templates_;
  std::vector<std::string> resourcesLoading_;  // resources being built, outermost first
  std::vector<std::unique_ptr<System>> systems_;
  FrameStageClock* stageClock_ = nullptr;
  std::unordered_map<std::type_index, System*> systemIndex_;
};

}  // namespace ns
