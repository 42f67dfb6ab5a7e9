#pragma once
// The base of every behaviour. Hook order is fixed by the world (see World.h).
#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Events.h"
#include "platform/core/Ref.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace ns {

class GameObject;
class Transform;
class World;

enum class LogLevel { Debug, Info, Warn, Error };

class Component : public Trackable {
 public:
  Component() = default;
  ~Component() override = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  const TypeInfo& typeInfo() const { return *type_; }

  bool enabled() const { return enabled_; }
  /// Runs on-enable / on-disable when the object is active in the world.
  void setEnabled(bool e);
  /// Enabled and its object active in the world.
  bool isActiveAndEnabled() const;
  bool destroyed() const { return destroyed_; }

  // Hooks, in the order the world calls them. Defaults do nothing.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onFixedUpdate() {}
  virtual void onUpdate() {}
  virtual void onLateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(const Contact&) {}
  virtual void onCollisionEnter(const Contact&) {}
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onDrag(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  /// True when this component takes pointer presses (the UI's event delivery asks).
  virtual bool takesPointer() const { return false; }

  /// The frame's passes, for `prefetchFor`.
  enum class Pass { FixedUpdate, Update, LateUpdate };
  /// The world calls this a few components before it runs this one's hook of `pass`, so the
  /// component can ask the memory system early for the lines that hook reads beyond its own and its
  /// object's (the objects its references point at, say), and those misses overlap the calls in
  /// between. A hint only: it must read nothing it may not and change nothing. Default: nothing.
  virtual void prefetchFor(Pass) const {}
  /// For `prefetchFor`: the line where this component's timed calls are looked up.
  void prefetchTimedCalls() const;

  // Timed calls of this component's named operations, in game time.
  void invoke(std::string_view operation, float delaySeconds);
  void invokeRepeating(std::string_view operation, float firstDelay, float interval);
  void cancelInvoke(std::string_view operation);
  void cancelInvoke();
  bool isInvoking(std::string_view operation) const;
  /// Runs the named operation now; false (and a logged error) when the type has none.
  bool call(std::string_view operation, const OpArg& arg = {});

  /// Starts a routine owned by this component; it runs to its first wait at once.
  RoutineId startRoutine(Routine routine, std::string name = {});
  void stopRoutines(std::string_view name);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

  template <class... A>
  void logInfo(fmt::format_string<A...> f, A&&... a) const {
    log(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  void logWarn(fmt::format_string<A...> f, A&&... a) const {
    log(LogLevel::Warn, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  void logError(fmt::format_string<A...> f, A&&... a) const {
    log(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
  }
  /// One log line tagged with this component's type and object name.
  void log(LogLevel level, std::string_view message) const;

 private:
  friend class GameObject;
  friend class World;
  // The flags first: they fill the base's tail, so the component's own part starts sooner (a
  // collider's compared fields then share one line with what they were last built from).
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool destroyed_ = false;
  bool pendingDestroy_ = false;
  // The owner's activeInHierarchy, kept here by the owner (GameObject::setActiveInHierarchy) so the
  // frame's passes test a component without reading its object's line.
  bool ownerActive_ = false;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  std::uint64_t seq_ = 0;  // creation order in the world
};

}  // namespace ns
