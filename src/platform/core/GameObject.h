#pragma once
// A node of the object tree: name, tag, layer, own active flag, ordered children, components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace ns {

class World;

class alignas(64) GameObject : public Trackable {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  World& world() const { return *world_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }
  /// The stable id a scene file gave this object ("" when none).
  const std::string& sceneId() const { return sceneId_; }
  void setSceneId(std::string id) { sceneId_ = std::move(id); }

  /// Level geometry that never moves: navigation meshes are built from its colliders.
  bool isStatic() const { return static_; }
  void setStatic(bool s);
  /// This object's own flag.
  bool activeSelf() const { return activeSelf_; }
  /// True when it and all its ancestors are active (and it lives in the world).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Sets the own flag; runs the enable/disable cascade over the subtree when that changes it.
  void setActive(bool active);
  /// Marks a root object to survive scene loads (a child is lifted to the root first).
  void keepAcrossScenes();
  bool keptAcrossScenes() const { return keepAcrossScenes_; }
  /// True once destruction has been carried out or is under way.
  bool destroyed() const { return destroyed_; }

  GameObject* parent() const { return parent_; }
  GameObject& root();
  /// Moves this object under `newParent` (nullptr: to the root), keeping the world pose when asked.
  void setParent(GameObject* newParent, bool keepWorldPose = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  /// Child by index, or nullptr when out of range.
  GameObject* child(int index) const;
  int siblingIndex() const;
  /// A descendant by slash-separated names ("Arm/Hand"), or nullptr.
  GameObject* find(std::string_view path) const;
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  bool isDescendantOf(const GameObject& other) const;
  /// Links a detached object as the last child of this detached object (scene building, copies).
  void adoptDetached(std::unique_ptr<GameObject> child);

  /// Adds a component; on an object active in the world it gets on-create and on-enable at once.
  template <class T>
  T& addComponent() {
    return static_cast<T&>(addComponent(std::make_unique<T>(), &typeInfoFor<T>()));
  }
  Component& addComponent(std::unique_ptr<Component> c, const TypeInfo* type);
  /// Adds a component of a registered type by name, or returns nullptr for an unknown name.
  Component* addComponent(std::string_view typeName);

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
  }
  /// First component of type T on this object or a descendant (active ones unless asked).
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  /// Components of type T on this object and its descendants, pre-order (active ones unless asked).
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collect<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Runs the named operation on every component of this object that has it, in component order.
  /// Returns how many components ran it.
  int sendMessage(std::string_view operation, const OpArg& arg = {});

  /// A pass over fewer objects or components than this finds their lines in the core's own cache (a
  /// zombie's frame touches some 2.5 KB, so about 400 zombies fill a 1 MB second level; the update
  /// pass of a 200-zombie frame runs 418 components, its late update 208): there, asking ahead for
  /// lines beyond the next one's own only costs time, so passes leave that out below this.
  static constexpr std::size_t kPrefetchHintsFrom = 512;
  /// Asks the memory system early for the lines a frame's passes read of `o` (may be null): its flags
  /// and links, its transform's stale flag and its local values. A hint only.
  static void prefetchLines(const GameObject* o) {
    if (!o) return;
    const char* p = reinterpret_cast<const char*>(o);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 192);
  }

 private:
  friend class World;
  friend class Component;
  template <class T>
  void collect(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    for (auto& ch : children_) ch->template collect<T>(out, includeInactive);
  }
  std::unique_ptr<GameObject> detachChild(GameObject& c);
  /// Sets activeInHierarchy and the copy each component keeps of it.
  void setActiveInHierarchy(bool active) {
    activeInHierarchy_ = active;
    for (auto& c : components_) c->ownerActive_ = active;
  }

  // The flags every frame's passes read first (they fill the base's tail, beside its Ref list), then
  // the tree links, then the transform (its stale flag and pose): with the object on a line of its
  // own, the update passes' test, the world and parent links share the first line, and marking a
  // subtree stale or reading a pose up the parent chain touches one more line an object.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool live_ = false;  // part of the world's tree (not a template or a scene still loading)
  bool keepAcrossScenes_ = false;
  bool static_ = false;
  bool destroyed_ = false;
  bool pendingDestroy_ = false;
  World* world_;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  Transform transform_;
  int layer_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::string sceneId_;
};

}  // namespace ns
