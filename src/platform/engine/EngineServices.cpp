/*
 * Fits a World with its engine services: input, UI, physics, navigation, animation, tweens, audio,
 * downloads, ads and desktop. Options choose between real, simulated or absent backends, and the
 * world owns most services through addSystem. Once they are in place, callbacks on the ad and
 * desktop services forward what happened to the world's event stream, so listeners need not know
 * those services.
 */
#include "platform/engine/EngineServices.h"

#include "platform/ads/AdNetworks.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameEvents.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/net/Downloads.h"
#include "platform/net/ScriptedNet.h"
#include "platform/os/Desktop.h"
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
    // Looked up at each pick, not captured: the picker is handed to the UI before physics is
    // installed. Without a main camera or physics, nothing is picked.
    auto* physics = world.system<PhysicsWorld>();
    if (!camera || !physics) return nullptr;
    const Ray ray = camera->screenPointToRay(Vec3(screenPoint, 0));
    RaycastHit hit;
    return physics->raycast(ray.origin, ray.direction, hit) ? hit.colliderObject : nullptr;
  };
}
const char* adKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Video:
      return "video";
    case AdKind::RewardedVideo:
      return "rewarded";
  }
  return "ad";
}

// The promotion services tell the world's event stream what they showed and opened.
void publishPromotionEvents(World& world) {
  // An onShown that is already set stands for the pair: both ad callbacks are then left alone, so
  // repeated installs keep the existing hooks.
  if (auto* ads = world.system<AdNetworks>(); ads && !ads->onShown) {
    ads->onShown = [&world](const AdNetworks::Overlay& o) {
      world.events().publish(event::AdShown{o.network, adKindName(o.kind)});
    };
    ads->onClosed = [&world](const AdNetworks::Overlay& o, ShowResult r) {
      // The flag is true for ShowResult::Finished alone; any other result is published as false.
      world.events().publish(event::AdClosed{o.network, adKindName(o.kind), r == ShowResult::Finished});
    };
  }
  if (auto* desktop = world.system<Desktop>(); desktop && !desktop->onOpened)
    desktop->onOpened = [&world](const std::string& url) { world.events().publish(event::AddressOpened{url}); };
}
}  // namespace

// Services already present are kept as they are, so a caller may add its own first, under the
// exact type queried here; the matching options then have no effect. Without the checks, addSystem
// would keep both instances running while system() found only the newer. The event hooks come last
// because they look up the installed services.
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
  if (!world.system<Downloads>()) {
    // Stays null when no folder is given, so Downloads is then built without a scripted backend.
    std::unique_ptr<NetBackend> net;
    if (!options.netFolder.empty()) {
      auto scripted = std::make_unique<ScriptedNet>();
      scripted->serveFolder(options.netFolder);
      net = std::move(scripted);
    }
    auto& downloads = world.addSystem(std::make_unique<Downloads>(std::move(net)));
    downloads.setOffline(options.offline);
    downloads.setFramePacing(options.netFramePacingMs);
  }
  if (!world.system<AdNetworks>())
    world.addSystem(std::make_unique<AdNetworks>(world, makeSimulatedAds(options.ads, options.adSeed)));
  if (!world.system<Desktop>())
    world.addSystem(std::make_unique<Desktop>(options.realDesktop ? makeXdgDesktop() : nullptr));
  publishPromotionEvents(world);
}

}  // namespace ns
