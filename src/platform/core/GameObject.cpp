/*
 * Keeps the object tree and the components on each object. A parent owns its children and the
 * world owns the roots, so setParent moves ownership between them. activeSelf_ is the object's own
 * switch, while activeInHierarchy_ also depends on its ancestors. Once an object is live, changes
 * to either its place or its switch are passed to the world, which activates or deactivates the
 * whole subtree.
 */
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/World.h"

namespace ns {

GameObject::GameObject(World& world, std::string name) : world_(&world), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() {
  // Components go first, then the children, while the rest of the object is still whole.
  components_.clear();
  children_.clear();
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Before the object is live, or once it is destroyed, the switch is just recorded.
  if (!live_ || destroyed_) return;
  const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
  // Under an inactive parent the effective state stays off whichever way the switch goes.
  if (!parentActive) return;
  if (active) {
    world_->activateTree(*this);
  } else {
    world_->deactivateTree(*this);
  }
}

void GameObject::keepAcrossScenes() {
  // A parent owns its children and would take this object down with it, so it becomes a root
  // first, in the same world pose.
  if (parent_) setParent(nullptr, true);
  keepAcrossScenes_ = true;
}

GameObject& GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

GameObject* GameObject::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

int GameObject::siblingIndex() const {
  // A root gives 0 whatever its place among the roots.
  if (!parent_) return 0;
  const auto& sib = parent_->children_;
  for (std::size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return static_cast<int>(i);
  return 0;
}

// "Arm/Hand" takes the first child named Arm that is not destroyed, then looks for Hand in it. A
// second Arm is not tried if that fails. An empty path gives null, not this object.
GameObject* GameObject::find(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    const GameObject* next = nullptr;
    for (auto& c : cur->children_)
      if (c->name_ == head && !c->destroyed_) {
        next = c.get();
        break;
      }
    cur = next;
  }
  return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

bool GameObject::isDescendantOf(const GameObject& other) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

void GameObject::adoptDetached(std::unique_ptr<GameObject> child) {
  if (live_ || child->live_) return;  // live trees move with setParent
  child->parent_ = this;
  child->transform_.touch();  // its pose now composes this one
  children_.push_back(std::move(child));
}

// Hands ownership to the caller, or returns null when `c` is not a direct child.
std::unique_ptr<GameObject> GameObject::detachChild(GameObject& c) {
  auto it = std::find_if(children_.begin(), children_.end(), [&](auto& p) { return p.get() == &c; });
  if (it == children_.end()) return nullptr;
  auto owned = std::move(*it);
  owned->transform_.leaving(transform_);
  children_.erase(it);
  owned->parent_ = nullptr;
  owned->transform_.touch();  // its pose no longer composes this one
  return owned;
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPose) {
  // Moving under itself or a descendant would make a cycle in which the subtree owns itself.
  if (newParent == parent_ || newParent == this || (newParent && newParent->isDescendantOf(*this))) return;
  // Pose and active state are read before the move, because afterwards the pose is composed with
  // the new parent's.
  const Vec3 pos = transform_.position();
  const Quat rot = transform_.rotation();
  const bool wasActive = activeInHierarchy_;
  std::unique_ptr<GameObject> owned = parent_ ? parent_->detachChild(*this) : world_->releaseRoot(*this);
  if (!owned) return;
  if (newParent) {
    owned->parent_ = newParent;
    newParent->children_.push_back(std::move(owned));
  } else {
    world_->takeRoot(std::move(owned));
  }
  transform_.reparented();
  if (keepWorldPose) {
    transform_.setPosition(pos);
    transform_.setRotation(rot);
  }
  if (!live_) return;
  // An enabled object moved from an inactive parent to an active one is activated here; if the
  // effective state is the same on both sides, neither call is made.
  const bool nowActive = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (nowActive && !wasActive) world_->activateTree(*this);
  if (!nowActive && wasActive) world_->deactivateTree(*this);
}

void GameObject::setStatic(bool s) {
  if (s == static_) return;
  static_ = s;
  ++world_->staticChanges_;
}

Component& GameObject::addComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
  // Stays valid when onCreate adds more components: the vector may move its pointers, but not the
  // components they own.
  Component& ref = *c;
  // Set before onCreate, which may already use the owner and type.
  ref.owner_ = this;
  ref.ownerActive_ = activeInHierarchy_;
  ref.type_ = type;
  components_.push_back(std::move(c));
  // On an object that is not live the component is just stored, and no hook runs here.
  if (live_) {
    world_->registerComponent(ref);
    if (activeInHierarchy_) {
      ref.created_ = true;
      ref.onCreate();
      // Checked again because onCreate may have disabled or destroyed the component, or
      // deactivated the object.
      if (ref.enabled_ && activeInHierarchy_ && !ref.destroyed_) world_->enableComponent(ref);
    }
  }
  return ref;
}

Component* GameObject::addComponent(std::string_view typeName) {
  const TypeInfo* t = TypeRegistry::instance().byName(typeName);
  // Null for an unknown name or a type that has no create function.
  if (!t || !t->create) return nullptr;
  return &addComponent(t->create(), t);
}

int GameObject::sendMessage(std::string_view operation, const OpArg& arg) {
  int ran = 0;
  // Index loop: an operation may add components to this object.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // The size is read again on each turn, so a component added by an operation gets the message
    // in the same pass.
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (const OpInfo* op = c->type_->op(operation)) {
      op->call(*c, arg);
      ++ran;
    }
  }
  return ran;
}

}  // namespace ns
