#include "platform/engine/EngineServices.h"

#include "platform/ads/AdNetworks.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/net/Downloads.h"
#include "platform/net/ScriptedNet.h"
#include "platform/os/Desktop.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UISystem.h"

namespace ns {

void installEngineServices(World& world, const EngineOptions& options) {
  // Input first: the UI delivers this frame's pointer events from what input has just read.
  if (!world.system<Input>()) world.addSystem(std::make_unique<Input>(options.sdlInput ? makeSdlInput() : nullptr));
  if (!world.system<UISystem>()) world.addSystem(std::make_unique<UISystem>(world));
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
  if (!world.system<Downloads>()) {
    std::unique_ptr<NetBackend> net;
    if (!options.netFolder.empty()) {
      auto scripted = std::make_unique<ScriptedNet>();
      scripted->serveFolder(options.netFolder);
      net = std::move(scripted);
    }
    world.addSystem(std::make_unique<Downloads>(std::move(net))).setOffline(options.offline);
  }
  if (!world.system<AdNetworks>())
    world.addSystem(std::make_unique<AdNetworks>(world, makeSimulatedAds(options.ads, options.adSeed)));
  if (!world.system<Desktop>())
    world.addSystem(std::make_unique<Desktop>(options.realDesktop ? makeXdgDesktop() : nullptr));
}

}  // namespace ns
