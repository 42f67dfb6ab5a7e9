#include "App.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>

#include "ContentCheck.h"
#include "DesktopControls.h"
#include "LevelChoice.h"
#include "Runner.h"
#include "SaveNotice.h"
#include "Settings.h"
#include "SettingsFollower.h"
#include "WindowScriptedInput.h"
#include "automation/Automation.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/engine/EngineServices.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInput.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/ProfileLock.h"
#include "promo/OrvexXMLReader.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGameScene = "GameScene";
constexpr const char* kAdTestScene = "AdTest";

bool wantsAutomation(const Options& o) { return !o.script.empty() || o.autoplay || !o.report.empty(); }
// A script or the bot plays instead of a person (a report alone only watches a person's run).
// An installed game keeps its assets in ../share/nightscope/assets beside its binary; a build runs
// from the source tree's.
fs::path defaultAssets() {
  std::error_code error;
  const fs::path exe = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    const fs::path installed = exe.parent_path().parent_path() / "share" / "nightscope" / "assets";
    if (fs::is_directory(installed / "scenes", error)) return installed;
  }
  return fs::path(NS_DEFAULT_ASSETS);
}

bool automatedPlay(const Options& o) { return !o.script.empty() || o.autoplay; }

std::unique_ptr<Automation> makeAutomation(const Options& o, std::string& error) {
#ifdef NS_HAVE_AUTOMATION
  AutomationOptions a;
  a.scriptFile = o.script;
  a.autoplay = o.autoplay;
  a.missions = o.missions;
  a.reportFile = o.report;
  return Automation::create(a, error);
#else
  (void)o;
  error = "--script, --autoplay and --report are not part of this build";
  return nullptr;
#endif
}

// `fixedSize`: headless frames and automated windows keep one size (the layout, and so every tap
// of a script, then lands in the same place), so runs repeat exactly.
// `--size` sets the size of any run (a layout check at another window shape repeats too).
ns::WindowSettings windowSettings(const Settings& s, const Options& o, bool hidden, bool fixedSize) {
  ns::WindowSettings w;
  w.width = o.width > 0 ? o.width : fixedSize ? 1280 : s.width;
  w.height = o.height > 0 ? o.height : fixedSize ? 720 : s.height;
  w.fullscreen = !fixedSize && o.width == 0 && s.fullscreen;
  w.vsync = s.vsync;
  w.frameCap = s.frameCap;
  w.hidden = hidden;
  return w;
}

// The configuration reader of the first scene reads from `url` when one is given.
void applyConfigUrl(const std::vector<std::unique_ptr<ns::GameObject>>& roots, const std::string& url) {
  if (url.empty()) return;
  for (const auto& root : roots)
    for (OrvexXMLReader* reader : root->getComponentsInChildren<OrvexXMLReader>(true)) reader->XMLLink = url;
}

// The first scene: --scene; the game scene at --level / --gun; else the start-up scene (build
// index 0), which opens the menu.
std::string firstSceneName(ns::World& world, const Options& o) {
  if (!o.scene.empty()) return o.scene;
  if (o.level || o.gun) return kGameScene;
  const auto& build = world.scenes().buildList();
  return build.empty() ? std::string() : build.front();
}

int openFirstScene(ns::World& world, const Options& o, const std::string& configUrl) {
  if (!world.scenes().loadBuildList()) return 1;
  const std::string first = firstSceneName(world, o);
  if (world.scenes().indexOf(first) < 0) {
    std::cerr << fmt::format("nightscope: no scene named '{}'; the build list has: {}\n", first,
                             fmt::join(world.scenes().buildList(), ", "));
    return 2;
  }
  std::string choiceError;
  const LevelChoice choice{o.level.value_or(1), o.gun};  // lives until the load below has run the hook
  world.scenes().setPrepareHook([&](const std::string& scene, auto& roots) {
    if (scene == kGameScene) choiceError = applyLevelChoice(roots, choice);
    applyConfigUrl(roots, configUrl);
  });
  if (first != kGameScene && (o.level || o.gun)) {
    std::cerr << "nightscope: --level and --gun need the game scene (leave out --scene)\n";
    return 2;
  }
  // The ad test scene works the scheduler of the start-up scene's kept root: that comes first.
  const std::string& startUp = world.scenes().buildList().front();
  if (first == kAdTestScene && !world.scenes().loadNow(startUp)) return 1;
  const bool loaded = world.scenes().loadNow(first);
  // Only the first load: later loads (the next mission) keep what the game or the bot chose.
  world.scenes().setPrepareHook({});
  if (!choiceError.empty()) {
    std::cerr << "nightscope: " << choiceError << "\n";
    return 2;
  }
  return loaded ? 0 : 1;
}

int finish(ns::World& world, const RunConfig& config, const RunResult& run, Automation* automation) {
  spdlog::info("ran {} frames ({:.2f} s of run time, {:.2f} s of game time) in scene {}", run.frames, run.runTime,
               world.time().time, world.scenes().activeName());
  int code = run.screenshotFailed ? 1 : 0;
  if (run.screenshotMissed) {
    spdlog::error("the run ended at {:.2f} s of run time, before the screenshot's {:.2f} s: {} was not written",
                  run.runTime, config.screenshotAt, config.screenshot.string());
    code = 1;
  }
  if (automation) {
    if (!automation->writeReport(world, run.runTime, run.frames) && code == 0) code = 1;
    if (!automation->failure().empty()) std::cerr << "nightscope: " << automation->failure() << "\n";
    if (automation->exitCode() != 0) code = automation->exitCode();
  }
  return code;
}

}  // namespace

bool haveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

int runApp(const Options& o) {
  if (!ns::initLogging(o.logLevel)) {
    std::cerr << "unknown log level " << o.logLevel << "\n";
    return 2;
  }
  if (o.checkContent) return checkContent(o.assetsDir.empty() ? defaultAssets() : fs::path(o.assetsDir), std::cout);
  if (!o.headless && !haveDisplay()) {
    std::cerr << "nightscope: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                 "Run without a window: nightscope --headless [--seconds S] [--screenshot shot.png]\n"
                 "or under a virtual display: xvfb-run -a nightscope\n";
    return 2;
  }
  std::unique_ptr<Automation> automation;
  if (wantsAutomation(o)) {
    std::string error;
    automation = makeAutomation(o, error);
    if (!automation) {
      std::cerr << "nightscope: " << error << "\n";
      return 2;
    }
  }

  const fs::path assets = o.assetsDir.empty() ? defaultAssets() : fs::path(o.assetsDir);
  const fs::path profile = o.profileDir.empty() ? ns::defaultProfileDir() : fs::path(o.profileDir);
  // One game at a time per profile: two would each add coins to a balance the other overwrites.
  const ns::ProfileLock lock(profile);
  if (lock.state() == ns::ProfileLock::State::InUse) {
    std::cerr << "nightscope: " << lock.problem() << " (" << lock.file().string()
              << " is held); close that game first, or play with another --profile-dir\n";
    return 1;
  }
  const Settings settings = loadSettings(settingsFile(profile));

  ns::World world({assets, o.seed});
  world.addSystem(std::make_unique<ns::KeyValueStore>(profile / "profile.db"));
  world.addSystem(std::make_unique<ns::SettingsService>(settingsFile(profile), settings));
  world.addSystem(std::make_unique<SaveNotice>());
  ns::EngineOptions engine;
  engine.navCacheDir = ns::NavigationSystem::defaultCacheDir();
  engine.sdlInput = !o.headless;
  engine.audioDevice = !o.headless && !o.mute;
  engine.netFolder = o.netFolder;
  engine.offline = o.offline;
  if (o.headless) engine.netFramePacingMs = std::max(1, static_cast<int>(1000 / o.fps));
  // Pages open in the browser only when a person plays in a window; other runs record them.
  engine.realDesktop = !o.headless && !automatedPlay(o);
  engine.ads = ns::AdSettings::load(profile / "ads.json");
  engine.adSeed = o.seed;

  std::unique_ptr<ns::RenderSystem> hiddenRenderer;
  ns::RenderSystem* windowRenderer = nullptr;
  if (!o.headless) {
    auto render = ns::RenderSystem::create(windowSettings(settings, o, false, automatedPlay(o)));
    if (!render) {
      std::cerr << "nightscope: the window could not be opened (see the log); try --headless\n";
      return 1;
    }
    windowRenderer = render.get();
    // A script or the bot plays through scripted input; the window still delivers close and focus.
    if (automatedPlay(o)) world.addSystem(std::make_unique<ns::Input>(std::make_unique<WindowScriptedInput>()));
    ns::installEngineServices(world, engine);
    world.addSystem(std::move(render));
    // The overlay takes the window's size before the first scene loads: what is laid out at load keeps
    // that place until a frame lays it out again, and the briefing panel slides in to where it was.
    windowRenderer->beginFrame(world, 0);
  } else {
    ns::installEngineServices(world, engine);
    if (!o.screenshot.empty()) {
      hiddenRenderer = ns::RenderSystem::create(windowSettings(settings, o, true, true));
      if (!hiddenRenderer) spdlog::error("no hidden renderer for the screenshot; it will not be written");
    }
  }
  auto* sdl = dynamic_cast<ns::SdlInput*>(world.system<ns::Input>()->backend());
  world.addSystem(std::make_unique<DesktopControls>(sdl, settings));
  world.addSystem(std::make_unique<SettingsFollower>(automatedPlay(o) ? nullptr : windowRenderer));
  // A person's window loads scenes in timed slices (no frame of a load much over the budget);
  // headless and automated runs keep fixed slices, so a seeded run repeats frame for frame.
  if (!o.headless && !automatedPlay(o)) world.scenes().setSliceBudget(ns::SceneManager::kWindowSliceMs);

  if (int code = openFirstScene(world, o, o.configUrl.empty() ? settings.configUrl : o.configUrl)) return code;

  RunConfig run{o.fps, o.frames, o.seconds, o.screenshot, o.screenshotAt, automation.get(), automatedPlay(o)};
  const RunResult result =
      windowRenderer ? runWindowed(world, *windowRenderer, run) : runHeadless(world, run, hiddenRenderer.get());
  return finish(world, run, result, automation.get());
}
