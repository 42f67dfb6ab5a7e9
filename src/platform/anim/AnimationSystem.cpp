#include "platform/anim/AnimationSystem.h"

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/World.h"

namespace ns {

struct AnimationSystem::Impl {
  std::vector<Ref<Animator>> animators;
  std::vector<Ref<ClipPlayer>> players;

  // Ticks the live, enabled entries that were there when the pass began; drops the rest (a
  // component re-registers from its next on-enable). The components lie anywhere in the heap, so
  // their first two lines and then their objects' first are asked for a few ticks ahead. A tick
  // also writes the objects its clip animates (a zombie's six limbs): in a list long enough for its
  // lines to leave the cache, the components' first four lines, then their lists of animated
  // objects, then those objects' lines are asked for, each step once the one before has arrived.
  template <class T>
  static void run(std::vector<Ref<T>>& list, float dt) {
    constexpr std::size_t kAhead = 6, kOwnerAhead = 3, kObjectsAhead = 1;
    const std::size_t n = list.size();
    const bool hints = n >= GameObject::kPrefetchHintsFrom;
    const int lines = hints ? 4 : 2;
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) {
        if (const T* next = list[i + kAhead].get()) {
          const char* p = reinterpret_cast<const char*>(next);
          for (int line = 0; line < lines; ++line) __builtin_prefetch(p + 64 * line);
        }
      }
      if (i + kOwnerAhead < n)
        if (const T* next = list[i + kOwnerAhead].get()) {
          __builtin_prefetch(&next->gameObject());
          if (hints) next->binding_.prefetchList();
        }
      if (hints && i + kObjectsAhead < n)
        if (const T* next = list[i + kObjectsAhead].get()) next->binding_.prefetchObjects();
      T* c = list[i].get();
      if (!c) continue;
      if (!c->isActiveAndEnabled()) {
        c->registered_ = false;
        list[i].reset();
        continue;
      }
      c->tick(dt);
    }
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
  }
};

AnimationSystem::AnimationSystem() : impl_(std::make_unique<Impl>()) {}
AnimationSystem::~AnimationSystem() = default;

AnimationSystem& AnimationSystem::install(World& world) {
  if (AnimationSystem* s = world.system<AnimationSystem>()) return *s;
  Assets* assets = &world.assets();  // the loaders live in the assets store, so the pointer outlives them
  assets->setLoader<AnimationClip>([](const std::filesystem::path& p) { return AnimationClip::load(p); });
  assets->setLoader<AnimatorController>(
      [assets](const std::filesystem::path& p) { return AnimatorController::load(p, assets); });
  return world.addSystem(std::make_unique<AnimationSystem>());
}

void AnimationSystem::add(Animator& a) {
  a.registered_ = true;
  impl_->animators.emplace_back(&a);
}

void AnimationSystem::add(ClipPlayer& p) {
  p.registered_ = true;
  impl_->players.emplace_back(&p);
}

void AnimationSystem::animate(World&, float dt) {
  Impl::run(impl_->players, dt);
  Impl::run(impl_->animators, dt);
}

}  // namespace ns
