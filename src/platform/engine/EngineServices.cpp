#include "platform/engine/EngineServices.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UISystem.h"

namespace ns {

namespace {
// The collider under a screen point, as the main camera sees it.
UISystem::WorldPicker colliderPicker(World& world) {
  return [&world](Vec2 screenPoint) -> GameObject* {
    const Camera* camera = Camera::main(world);
    auto* physics = world.system<PhysicsWorld>();
    if (!camera || !physics) return nullptr;
    const Ray ray = camera->screenPointToRay(Vec3(screenPoint, 0));
    RaycastHit hit;
    return physics->raycast(ray.origin, ray.direction, hit) ? hit.colliderObject : nullptr;
  };
}
}  // namespace

void installEngineServices(World& world, const EngineOptions& options) {
  // Input first: the UI delivers this frame's pointer events from what input has just read.
  if (!world.system<Input>()) world.addSystem(std::make_unique<Input>(options.sdlInput ? makeSdlInput() : nullptr));
  if (!world.system<UISystem>())
    world.addSystem(std::make_unique<UISystem>(world)).setWorldPicker(colliderPicker(world));
  if (!world.system<PhysicsWorld>()) world.addSystem(std::make_unique<PhysicsWorld>());
  if (!world.system<NavigationSystem>()) {
    NavMeshBuildSettings nav;
    nav.cacheDir = options.navCacheDir;
    world.addSystem(std::make_unique<NavigationSystem>(nav));
  }
  AnimationSystem::install(world);
  if (!world.system<Tweens>()) world.addSystem(std::make_unique<Tweens>());
  if (!world.system<AudioSystem>())
    AudioSystem::install(world, options.audioDevice ? AudioOutput::Device : AudioOutput::Silent);
}

}  // namespace ns
