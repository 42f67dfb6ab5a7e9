/*
 * Owns the object trees and drives them through each frame. attach() makes a tree live, registers
 * its components in flat lists and runs the create and enable hooks, while first starts are queued
 * for a later point. step() advances the clock, then runs fixed steps, updates, timed calls,
 * animation, late updates, drawing and finally the queued destruction. Destroying has two halves:
 * teardown runs the hooks and expires references, and a graveyard holds the memory until the lists
 * of raw pointers have been swept.
 */
#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/FieldCodec.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"

namespace ns {

namespace {
// The per-frame passes' test, written out (it runs for every component three times a frame); the
// owner's state is the component's own copy, so the test reads the component's first line only.
inline bool runs(bool ownerActive, bool started, bool enabled, bool destroyed) {
  return started && enabled && !destroyed && ownerActive;
}
}  // namespace

World::World(WorldConfig config)
    : random_(config.seed), assets_(config.assetsDir), scenes_(*this, config.assetsDir / "scenes") {}

World::~World() {
  // Objects go first: their on-disable/on-destroy may still reach the services.
  for (auto& r : roots_) teardown(*r);
  // Freed only once all roots are torn down, so a hook in one tree still finds the objects of the
  // others in memory.
  roots_.clear();
  templates_.clear();
  graveyard_.clear();
  componentGraveyard_.clear();
  components_.clear();
  fixedUpdaters_.clear();
  updaters_.clear();
  lateUpdaters_.clear();
  byType_.clear();
  systemIndex_.clear();
  while (!systems_.empty()) systems_.pop_back();  // in reverse order of adding
}

// ---------------------------------------------------------------- objects

GameObject& World::createObject(std::string name, GameObject* parent) {
  return attach(createDetached(std::move(name)), parent);
}

// The object belongs to the caller and is not live: attach() is what registers its components and
// runs their create hooks.
std::unique_ptr<GameObject> World::createDetached(std::string name) {
  return std::make_unique<GameObject>(*this, std::move(name));
}

GameObject& World::attach(std::unique_ptr<GameObject> tree, GameObject* parent) {
  GameObject& ref = *tree;
  // Everything in the subtree becomes part of the world before any hook runs.
  std::vector<GameObject*> stack{&ref};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->live_ = true;
    // activateTree returns at once on an object already marked active, so the flag has to start
    // out false.
    o->setActiveInHierarchy(false);
    for (auto& c : o->components_) registerComponent(*c);
    // Pushed in reverse so the first child is popped first. Components are thus numbered and
    // listed parent before child, and siblings in order.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
  if (parent) {
    ref.parent_ = parent;
    parent->children_.push_back(std::move(tree));
    // Needed after parent_ is set: it marks the pose stale and widens the new ancestors' reach. A
    // root has no ancestors to widen.
    ref.transform().touch();
  } else {
    roots_.push_back(std::move(tree));
  }
  // Under an inactive parent the tree stays registered but dormant, and no create hook runs until
  // it is activated.
  if (!parent || parent->activeInHierarchy_) activateTree(ref);
  return ref;
}

// Copies objects and bare components, leaving the component fields to cloneDetached. It records
// each original and its copy in ctx.map and lists the component pairs whose fields are still to be
// copied. Destroyed objects and components are left out.
std::unique_ptr<GameObject> World::cloneShape(const GameObject& src, CopyContext& ctx,
                                              std::vector<std::pair<const Component*, Component*>>& pairs) {
  auto dst = createDetached(src.name_);
  dst->tag_ = src.tag_;
  dst->layer_ = src.layer_;
  dst->activeSelf_ = src.activeSelf_;
  dst->static_ = src.static_;
  dst->transform_.setLocalPosition(src.transform_.localPosition());
  dst->transform_.setLocalRotation(src.transform_.localRotation());
  dst->transform_.setLocalScale(src.transform_.localScale());
  ctx.map[&src] = dst.get();
  for (auto& c : src.components_) {
    if (c->destroyed_) continue;
    // One component that cannot be created is logged and left out; the rest of the tree is still
    // copied.
    if (!c->type_->create) {
      logSystem(LogLevel::Error, "world",
                "cannot copy component " + c->type_->name + " of '" + src.name_ + "': the type is not registered");
      continue;
    }
    Component& copy = dst->addComponent(c->type_->create(), c->type_);
    // Set directly, so no enable hook runs on a copy that is not live yet.
    copy.enabled_ = c->enabled_;
    ctx.map[c.get()] = &copy;
    pairs.emplace_back(c.get(), &copy);
  }
  for (auto& ch : src.children_) {
    if (ch->destroyed_) continue;
    auto child = cloneShape(*ch, ctx, pairs);
    child->parent_ = dst.get();
    GameObject& added = *child;
    dst->children_.push_back(std::move(child));
    dst->transform_.touch();
    added.transform_.touch();  // the copy's reach holds the child's subtree
  }
  return dst;
}

std::unique_ptr<GameObject> World::cloneDetached(const GameObject& original) {
  CopyContext ctx;
  std::vector<std::pair<const Component*, Component*>> pairs;
  auto copy = cloneShape(original, ctx, pairs);
  // Fields are copied once every copy exists, so references inside the subtree can be remapped.
  for (auto& [src, dst] : pairs) copyRecord(*src->type_, dst, src, ctx);
  return copy;
}

GameObject& World::instantiate(const GameObject& original, GameObject* parent) {
  return attach(cloneDetached(original), parent);
}

GameObject& World::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                               GameObject* parent) {
  auto copy = cloneDetached(original);
  if (parent) {
    // Placed before attach(), so the create hooks already see the final position. The copy keeps
    // its original's local scale.
    copy->transform_.setLocalPosition(parent->transform().inverseTransformPoint(position));
    copy->transform_.setLocalRotation(glm::inverse(parent->transform().rotation()) * rotation);
  } else {
    copy->transform_.setLocalPosition(position);
    copy->transform_.setLocalRotation(rotation);
  }
  return attach(std::move(copy), parent);
}

void World::destroy(GameObject& obj, float delay) {
  if (obj.destroyed_) return;
  obj.pendingDestroy_ = true;
  // Only queued: destroyDue() does the work at the end of a frame. A negative delay counts as
  // zero. Asking twice is harmless, because the second request finds its reference expired.
  destroyQueue_.push_back({Ref<GameObject>(&obj), {}, time_.time + std::max(0.0f, delay)});
}

void World::destroy(Component& c, float delay) {
  if (c.destroyed_) return;
  c.pendingDestroy_ = true;
  destroyQueue_.push_back({{}, Ref<Component>(&c), time_.time + std::max(0.0f, delay)});
}

namespace {
template <class F>
bool visit(const GameObject& o, F&& f) {
  // Parent before children, depth first. When f returns true the whole walk stops and returns
  // true.
  if (f(o)) return true;
  for (auto& c : o.children())
    if (visit(*c, f)) return true;
  return false;
}
}  // namespace

GameObject* World::findWithTag(std::string_view tag) const {
  const GameObject* found = nullptr;
  for (auto& r : roots_)
    if (visit(*r, [&](const GameObject& o) {
          // Inactive objects are passed over, unlike in find(), which tests only the name and
          // whether a root is destroyed.
          if (o.activeInHierarchy() && o.tag() == tag) found = &o;
          return found != nullptr;
        }))
      break;
  return const_cast<GameObject*>(found);
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& r : roots_)
    visit(*r, [&](const GameObject& o) {
      if (o.activeInHierarchy() && o.tag() == tag) out.push_back(const_cast<GameObject*>(&o));
      return false;
    });
  return out;
}

GameObject* World::find(std::string_view path) const {
  const auto slash = path.find('/');
  // For "a/b/c" the head is "a" and the rest "b/c". Without a slash the head is the whole path.
  const std::string_view head = path.substr(0, slash);
  for (auto& r : roots_) {
    if (r->name() != head || r->destroyed_) continue;
    if (slash == std::string_view::npos) return r.get();
    // A root with the right name but no match below does not end the search: another root may
    // share the name.
    if (GameObject* o = r->find(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

const GameObject* World::resource(std::string_view name) {
  const std::string key(name);
  // Each template is built once and shared by all callers, who get it const and copy it through
  // instantiate().
  if (auto it = templates_.find(key); it != templates_.end()) return it->second.get();
  // The name becomes a file name directly under resources/, so "a/b" and "a.json" are both
  // refused.
  if (key.empty() || key.find_first_of("/\\.") != std::string::npos) {
    logSystem(LogLevel::Error, "resources", "bad resource name '" + key + "'");
    return nullptr;
  }
  // A resource still being built is not in templates_ yet, so without this test one that refers to
  // itself would load without end.
  if (const std::string cycle = resourceCycle(key); !cycle.empty()) {
    logSystem(LogLevel::Error, "resources", "resource '" + key + "' is part of a cycle: " + cycle);
    return nullptr;
  }
  SceneBuilder builder(*this, assets_.resolve("resources/" + key + ".json"), "resources/" + key + ".json");
  // Stays listed only while the builder runs, which is when nested requests can arrive, and is
  // taken off whether or not the build worked.
  resourcesLoading_.push_back(key);
  const bool built = builder.runAll();
  resourcesLoading_.pop_back();
  // Failures leave nothing in templates_, so asking again reads the file again.
  if (!built) {
    logSystem(LogLevel::Error, "resources", builder.error());
    return nullptr;
  }
  auto roots = builder.takeRoots();
  if (roots.size() != 1) {
    logSystem(LogLevel::Error, "resources", "resources/" + key + ".json must hold exactly one object");
    return nullptr;
  }
  // Taken before the move. The object itself stays where it is, so the pointer remains good while
  // templates_ owns it.
  GameObject* ref = roots.front().get();
  templates_[key] = std::move(roots.front());
  return ref;
}

std::vector<std::string> World::resourceNames() const {
  std::vector<std::string> out;
  // With an error code, a folder that cannot be opened yields an empty list instead of an
  // exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(assets_.resolve("resources"), ec))
    if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());  // the folder's order is the file system's
  return out;
}

std::string World::resourceCycle(std::string_view name) const {
  const auto first = std::find(resourcesLoading_.begin(), resourcesLoading_.end(), name);
  if (first == resourcesLoading_.end()) return {};
  std::string cycle;
  // Starts at the earlier request for the same name: with z, a and b loading, asking for a gives
  // "a -> b -> a" and leaves z out.
  for (auto it = first; it != resourcesLoading_.end(); ++it) cycle += *it + " -> ";
  return cycle + std::string(name);
}

// ---------------------------------------------------------------- lifecycle

void World::registerComponent(Component& c) {
  c.seq_ = nextSeq_++;
  components_.push_back(&c);
  // Keyed by the component's exact class, so one of a derived class is not listed under its base.
  byType_[typeid(c)].push_back(&c);
  // A component without type information is put on all three lists. The others join only the
  // passes their type names, which keeps the passes short.
  const unsigned hooks = c.type_ ? c.type_->frameHooks : kAllFrameHooks;
  if (hooks & kHookFixedUpdate) fixedUpdaters_.push_back(&c);
  if (hooks & kHookUpdate) updaters_.push_back(&c);
  if (hooks & kHookLateUpdate) lateUpdaters_.push_back(&c);
}

void World::activateTree(GameObject& obj) {
  // The parent's state is not tested here: callers must make sure the parent is active or absent.
  if (!obj.activeSelf_ || obj.destroyed_ || obj.activeInHierarchy_) return;
  obj.setActiveInHierarchy(true);
  // Index loops: hooks may add components or children, or deactivate this very object.
  for (std::size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    if (c.destroyed_) continue;
    // Create runs once in a component's life, on the first activation of its object, even when the
    // component itself is disabled.
    if (!c.created_) {
      c.created_ = true;
      c.onCreate();
    }
    // If the hook deactivated the object, deactivateTree has already run the disable hooks. Going
    // on would enable components of an inactive object.
    if (!obj.activeInHierarchy_) return;
    if (c.enabled_ && !c.destroyed_) enableComponent(c);
    if (!obj.activeInHierarchy_) return;
  }
  for (std::size_t i = 0; i < obj.children_.size(); ++i) {
    activateTree(*obj.children_[i]);
    if (!obj.activeInHierarchy_) return;
  }
}

void World::deactivateTree(GameObject& obj) {
  if (!obj.activeInHierarchy_) return;
  // Cleared before the hooks run, so a hook that deactivates the same object again returns at
  // once.
  obj.setActiveInHierarchy(false);
  for (std::size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    // A component that was never created was never enabled either, so it gets no disable hook.
    if (c.destroyed_ || !c.created_) continue;
    // Routines stop even for a disabled component. Timed calls are not cancelled here; that waits
    // for teardownComponent().
    routines_.stopAll(c);
    if (c.enabled_) c.onDisable();
  }
  for (std::size_t i = 0; i < obj.children_.size(); ++i) deactivateTree(*obj.children_[i]);
}

void World::enableComponent(Component& c) {
  c.onEnable();
  // The queued flag keeps a component that is switched off and on before its start from being
  // queued twice.
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    pendingStarts_.emplace_back(&c);
  }
}

void World::disableComponent(Component& c) { c.onDisable(); }

void World::runPendingStarts() {
  if (pendingStarts_.empty()) return;
  // Taken out of the member first: start hooks may enable more components, which then queue for
  // the next call instead of growing the list being walked.
  auto batch = std::move(pendingStarts_);
  pendingStarts_.clear();
  for (auto& ref : batch) {
    Component* c = ref.get();
    if (!c || c->destroyed_) continue;
    c->startQueued_ = false;
    if (c->started_) continue;
    if (!c->isActiveAndEnabled()) continue;  // queued again when it becomes enabled
    // Set before the hook, so a component that toggles itself inside onStart does not queue a
    // second start.
    c->started_ = true;
    c->onStart();
  }
}

void World::takeRoot(std::unique_ptr<GameObject> obj) { roots_.push_back(std::move(obj)); }

std::unique_ptr<GameObject> World::releaseRoot(GameObject& obj) {
  auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == &obj; });
  // Null when the object is not a root. Otherwise the caller takes ownership, and the order of the
  // remaining roots is kept.
  if (it == roots_.end()) return nullptr;
  auto owned = std::move(*it);
  roots_.erase(it);
  return owned;
}

// ---------------------------------------------------------------- destruction

void World::teardownComponent(Component& c) {
  if (c.destroyed_) return;
  if (c.created_) {
    // When a whole tree goes, deactivateTree has already run the disable hooks and cleared the
    // active flag. This call serves a component destroyed alone on a live object.
    if (c.enabled_ && c.owner_->activeInHierarchy_) c.onDisable();
    c.onDestroy();
  }
  c.destroyed_ = true;
  // Comes after the hooks, so timed calls and routines begun inside them are dropped as well.
  // References expire last, which lets the hooks still use them.
  timers_.cancelAll(c);
  routines_.stopAll(c);
  c.expireRefs();
  componentsDirty_ = true;
}

void World::teardown(GameObject& obj) {
  if (obj.destroyed_) return;
  if (obj.activeInHierarchy_) deactivateTree(obj);  // on-disable over the subtree first
  // Gathered before any destroy hook runs, as hooks may change the child lists the walk follows.
  std::vector<GameObject*> order;
  visit(obj, [&](const GameObject& o) {
    order.push_back(const_cast<GameObject*>(&o));
    return false;
  });
  for (GameObject* o : order) {
    o->destroyed_ = true;
    for (std::size_t i = 0; i < o->components_.size(); ++i) teardownComponent(*o->components_[i]);
    o->expireRefs();
  }
}

void World::destroyNow(GameObject& obj) {
  teardown(obj);
  std::unique_ptr<GameObject> owned = obj.parent_ ? obj.parent_->detachChild(obj) : releaseRoot(obj);
  // The tree is detached but not freed, since the component lists still hold raw pointers into it
  // until freeGraveyard() sweeps them.
  if (owned) graveyard_.push_back(std::move(owned));
}

void World::destroyDue() {
  // Destroying may ask for more destruction (on-destroy hooks); those due now go in the same frame.
  for (int round = 0; round < 8 && !destroyQueue_.empty(); ++round) {
    std::vector<DestroyRequest> due, later;
    for (auto& r : destroyQueue_) (r.due <= time_.time ? due : later).push_back(std::move(r));
    // Stored back before any hook runs: requests made by hooks join the queue for the next round
    // without disturbing the loop over due.
    destroyQueue_ = std::move(later);
    if (due.empty()) break;
    for (auto& r : due) {
      // Both references are empty when the target went earlier, for instance along with its
      // parent, and the request then does nothing.
      if (GameObject* o = r.obj.get()) {
        destroyNow(*o);
      } else if (Component* c = r.comp.get()) {
        GameObject& owner = *c->owner_;
        teardownComponent(*c);
        // Looked up after the teardown, whose hooks may have changed the owner's component list.
        auto it =
            std::find_if(owner.components_.begin(), owner.components_.end(), [&](auto& p) { return p.get() == c; });
        if (it != owner.components_.end()) {
          componentGraveyard_.push_back(std::move(*it));
          owner.components_.erase(it);
        }
      }
    }
  }
  freeGraveyard();
}

void World::destroySceneObjects() {
  // Indexed with the size read afresh, because destroy hooks may add roots; those are torn down
  // too unless marked to be kept. Only the root's own mark counts, not its children's.
  for (std::size_t i = 0; i < roots_.size(); ++i)
    if (!roots_[i]->keepAcrossScenes_) teardown(*roots_[i]);
  // Stable, so the surviving roots keep their order, which find() and the tag searches follow.
  auto kept = std::stable_partition(roots_.begin(), roots_.end(), [](auto& r) { return !r->destroyed_; });
  for (auto it = kept; it != roots_.end(); ++it) graveyard_.push_back(std::move(*it));
  roots_.erase(kept, roots_.end());
  freeGraveyard();
}

// A pass runs the components that were on its list when it began (those added meanwhile wait for
// the next frame's), in the order they joined it; the list only shrinks at the end of a frame. Its
// components lie wherever the heap put them, so the lines of those a few calls ahead are asked for
// early: the component's first two lines (four in a long pass: a game component's fields a frame
// reads can lie past its first two), then its object's first (which the test reads) and the
// transform's lines a move or a pose read touches (its stale flag, its local values), and the
// component's own hint, in a long pass, for the lines further away its hook reads
// (`Component::prefetchFor`). Their misses then overlap the calls in between instead of each
// stalling its own call.
template <class Hook>
void World::runPass(const std::vector<Component*>& list, Component::Pass pass, Hook hook) {
  constexpr std::size_t kComponentAhead = 8, kOwnerAhead = 4, kHintAhead = 3;
  // Fixed at the start, and the list is read by index, because a hook that adds components can
  // make the vector reallocate.
  const std::size_t n = list.size();
  const bool hints = n >= GameObject::kPrefetchHintsFrom;
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kComponentAhead < n) {
      const char* next = reinterpret_cast<const char*>(list[i + kComponentAhead]);
      __builtin_prefetch(next);
      __builtin_prefetch(next + 64);
      if (hints) {
        __builtin_prefetch(next + 128);
        __builtin_prefetch(next + 192);
      }
    }
    // owner_ lies in the component itself, which was asked for four calls earlier; hence the
    // shorter lead.
    if (i + kOwnerAhead < n) GameObject::prefetchLines(list[i + kOwnerAhead]->owner_);
    if (hints && i + kHintAhead < n) {
      const Component* next = list[i + kHintAhead];
      if (runs(next->ownerActive_, next->started_, next->enabled_, next->destroyed_)) next->prefetchFor(pass);
    }
    Component* c = list[i];
    // Tested at its turn, not up front: a hook earlier in this pass may have disabled or destroyed
    // the component.
    if (runs(c->ownerActive_, c->started_, c->enabled_, c->destroyed_)) hook(*c);
  }
}

void World::sweepComponents() {
  // Only a teardown sets the flag, so frames in which nothing was destroyed skip the scan of every
  // list.
  if (!componentsDirty_) return;
  const auto gone = [](Component* c) { return c->destroyed_; };
  std::erase_if(components_, gone);
  for (auto* list : {&fixedUpdaters_, &updaters_, &lateUpdaters_}) std::erase_if(*list, gone);
  for (auto& [type, list] : byType_) std::erase_if(list, gone);
  componentsDirty_ = false;
}

void World::freeGraveyard() {
  routines_.sweep();
  sweepComponents();  // no raw pointer to a freed component may stay in the list
  graveyard_.clear();
  componentGraveyard_.clear();
}

// ---------------------------------------------------------------- the frame

void World::trackFixedMotion(Transform& t) {
  // Transform::changed() calls this on the first move inside a fixed step. The pose before that
  // move is gone by then, so the motion begins as fresh.
  t.motion_ = std::make_unique<Transform::Motion>();
  moving_.emplace_back(&t.gameObject());
}

// Called on both sides of each fixed step: before it to store the starting poses, after it to
// store the ends that drawing interpolates between.
void World::recordFixedMotion(bool before) {
  if (before) std::erase_if(moving_, [](const Ref<GameObject>& o) { return !o; });
  for (const Ref<GameObject>& o : moving_) {
    const Transform& t = o->transform();
    Transform::Motion& m = *t.motion_;
    if (before) {
      // From where it is now: a teleport since the last step starts the motion afresh.
      m.fromPosition = t.position();
      m.fromRotation = t.rotation();
      m.teleported = false;
      continue;
    }
    m.toPosition = t.position();
    m.toRotation = t.rotation();
    // With no earlier pose known, both ends become the same, so the object is drawn where it
    // stands instead of sliding in from the origin.
    if (m.fresh) {
      m.fromPosition = m.toPosition;
      m.fromRotation = m.toRotation;
      m.fresh = false;
    }
  }
}

void World::runFixedSteps() {
  // While game time stands still the interpolation fraction keeps its last value, so objects
  // caught between two steps do not jump.
  if (time_.deltaTime <= 0) return;
  const float frameDelta = time_.deltaTime;
  fixedAccumulator_ += frameDelta;
  int steps = 0;
  // With steps of 0.02 s, a frame of 0.05 s from an empty accumulator runs two and leaves 0.01, a
  // fraction of 0.5. The small tolerance keeps rounding from putting off a step that is just due.
  while (fixedAccumulator_ >= time_.fixedDeltaTime - 1e-6f && steps < Time::kMaxFixedStepsPerFrame) {
    runPendingStarts();
    recordFixedMotion(true);
    time_.inFixedStep = true;
    // Hooks that read deltaTime see the step's length during a fixed step; the frame's own value
    // is put back afterwards.
    time_.deltaTime = time_.fixedDeltaTime;
    runPass(fixedUpdaters_, Component::Pass::FixedUpdate, [](Component& c) { c.onFixedUpdate(); });
    for (auto& s : systems_) s->fixedStep(*this, time_.fixedDeltaTime);
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
    recordFixedMotion(false);
    time_.fixedTime += time_.fixedDeltaTime;
    fixedAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
  }
  // At the cap, at most one step of backlog is carried over. Otherwise slow frames would pile up
  // steps and make the next ones slower still.
  if (steps == Time::kMaxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, time_.fixedDeltaTime);
  // The tolerance above can leave the accumulator slightly below zero, hence the clamp.
  time_.interpolationFraction = std::clamp(fixedAccumulator_ / time_.fixedDeltaTime, 0.0f, 1.0f);
}

void World::step(float realDt) {
  realDt = std::max(0.0f, realDt);
  ++time_.frameCount;
  time_.unscaledDeltaTime = realDt;
  time_.unscaledTime += realDt;
  // After a long stall unscaledTime advances in full, but game time by no more than kMaxDeltaTime
  // times the scale. With the clock stopped it does not advance, and updates still run with a
  // delta of 0.
  const float scaled = clockRunning_ ? std::min(realDt, Time::kMaxDeltaTime) * std::max(0.0f, time_.timeScale) : 0;
  time_.deltaTime = scaled;
  time_.time += scaled;

  using Stage = FrameStageClock::Stage;
  FrameStageClock* const clock = stageClock_;
  const auto ended = [clock](Stage stage, const System* system = nullptr) {
    if (clock) clock->stageEnded(stage, system);
  };
  if (clock) clock->frameBegins();
  for (auto& s : systems_) s->beginFrame(*this, realDt);
  ended(Stage::Input);
  runFixedSteps();
  ended(Stage::FixedSteps);

  // Repeated here because a frame may hold no fixed step, and because fixed steps may have enabled
  // more components.
  runPendingStarts();
  runPass(updaters_, Component::Pass::Update, [](Component& c) { c.onUpdate(); });
  ended(Stage::Update);

  // Runs after the updates, so a call asked for there and already due still runs in this frame.
  timers_.run(time_.time);
  routines_.runPhase(time_);
  scenes_.advanceAsync();
  ended(Stage::TimedCalls);
  for (auto& s : systems_) {
    s->animate(*this, scaled);
    ended(Stage::Animate, s.get());
  }

  runPass(lateUpdaters_, Component::Pass::LateUpdate, [](Component& c) { c.onLateUpdate(); });
  ended(Stage::LateUpdate);
  for (auto& s : systems_) s->draw(*this);
  routines_.runEndOfFrame(time_);
  // Comes after drawing, so an object whose destruction was asked for during the updates is still
  // there for this frame's draw.
  destroyDue();
  // Scene changes wait until the passes are over, when no component list is being walked.
  scenes_.applyPending();
  ended(Stage::Rest);
}

}  // namespace ns
