// nightscope: sets up the engine services, opens the first scene and runs the loop.
#include <spdlog/spdlog.h>

#include <filesystem>
#include <iostream>

#include "HeadlessRunner.h"
#include "Options.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/store/KeyValueStore.h"

int main(int argc, char** argv) {
  Options opt;
  if (auto code = parseOptions(argc, argv, opt)) return *code;
  if (!ns::initLogging(opt.logLevel)) {
    std::cerr << "unknown log level " << opt.logLevel << "\n";
    return 2;
  }
  if (!opt.headless) {
    std::cerr << "nightscope: only headless runs are available in this build; use --headless\n";
    return 2;
  }

  const std::filesystem::path assets = opt.assetsDir.empty() ? std::filesystem::path(NS_DEFAULT_ASSETS) : std::filesystem::path(opt.assetsDir);
  ns::World world({assets, opt.seed});
  const std::filesystem::path profile = opt.profileDir.empty() ? ns::defaultProfileDir() : std::filesystem::path(opt.profileDir);
  world.addSystem(std::make_unique<ns::KeyValueStore>(profile / "profile.db"));
  ns::EngineOptions engine;
  engine.navCacheDir = ns::NavigationSystem::defaultCacheDir();
  ns::installEngineServices(world, engine);

  if (!world.scenes().loadBuildList()) return 1;
  const std::string first = opt.scene.empty() ? world.scenes().buildList().front() : opt.scene;
  if (world.scenes().indexOf(first) < 0) {
    spdlog::error("no scene named '{}'; the build list has: {}", first, fmt::join(world.scenes().buildList(), ", "));
    return 2;
  }
  if (!world.scenes().loadNow(first)) return 1;

  const long frames = runHeadless(world, {opt.fps, opt.frames, opt.seconds});
  spdlog::info("ran {} frames ({:.2f} s of game time) in scene {}", frames, world.time().time, world.scenes().activeName());
  return 0;
}
