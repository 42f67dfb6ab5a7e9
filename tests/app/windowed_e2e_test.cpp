// End to end under a virtual X display: the windowed executable opens its window and draws, and a
// mission played through the input layer is drawn at its briefing, in the scope with a zombie in
// the crosshair and at its result page. The pictures are kept under build/test-artifacts/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AppProcess.h"
#include "missions/GameController.h"
#include "missions/GameUiManager.h"
#include "missions/LevelDetails.h"
#include "platform/engine/EngineServices.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/KeyValueStore.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIImage.h"
#include "player/CharacterController.h"
#include "player/Finalbullet.h"
#include "support/MissionDriver.h"
#include "support/TempPath.h"

namespace {

namespace fs = std::filesystem;

// Set to 1 in the rerun's environment. A test that finds it runs its body; without it, it starts
// the rerun and checks the outcome, so the process does not start itself again and again.
constexpr const char* kChildFlag = "NS_UNDER_XVFB";

fs::path artifacts() {
  const fs::path dir = fs::path(NS_ARTIFACTS_DIR) / "app";
  fs::create_directories(dir);
  return dir;
}

// `command -v` exits with 0 when the shell finds the program.
bool haveXvfbRun() { return nstest::runCommand("command -v xvfb-run").exitCode == 0; }

// Reruns this test binary, filtered to `test`, under xvfb-run with the real X driver.
nstest::ProcessResult rerunUnderXvfb(const std::string& test) {
  // Dropping SDL_VIDEODRIVER lets SDL choose the X driver, and -a makes xvfb-run pick a free
  // display number. The /proc/self/exe link is resolved here because inside the child shell it
  // would name another program.
  return nstest::runCommand(std::string("env -u SDL_VIDEODRIVER ") + kChildFlag +
                            "=1 xvfb-run -a -s '-screen 0 1280x720x24' " + fs::read_symlink("/proc/self/exe").string() +
                            " --gtest_filter=" + test);
}

/// Share of pixels whose colour differs from the other frame's (or, for `blank`, from the corner).
double differingShare(const ns::FrameImage& a, const ns::FrameImage* b) {
  // An empty frame counts as no difference, so the callers' "greater than" checks fail on it.
  if (a.width == 0 || a.height == 0) return 0;
  long differ = 0;
  // With no second frame the top-level question is whether the picture is one flat colour: each
  // sample is compared with this corner pixel. With a second frame, it must be at least as large
  // as the first, as it is read at the same coordinates.
  const ns::Color corner = a.pixel(0, 0);
  for (int y = 0; y < a.height; y += 2) {
    for (int x = 0; x < a.width; x += 2) {
      const ns::Color p = a.pixel(x, y), q = b ? b->pixel(x, y) : corner;
      // The three channel differences are summed, so 0.06 is about 15 steps of 255 spread over
      // red, green and blue. Smaller differences do not count.
      if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.06f) ++differ;
    }
  }
  // Every second column and row is sampled, hence the halves: a 1280x720 frame gives 640 * 360 =
  // 230400 samples, and a share of 0.05 means 11520 of them differ.
  return static_cast<double>(differ) / (static_cast<double>(a.width / 2) * (a.height / 2));
}

// Draws the world into a hidden 1280x720 window on demand. It keeps a reference to the world, so
// it is declared after the world and destroyed before it.
class Shots {
 public:
  explicit Shots(ns::World& w)
      : world_(w), render_(ns::RenderSystem::create({.width = 1280, .height = 720, .hidden = true})) {}
  bool ok() const { return render_ != nullptr; }
  // Draws the world as it stands, without stepping it, so two shots in a row show the same moment.
  // The picture is saved for people to look at and also returned for the pixel checks. Call it
  // only when ok() is true.
  ns::FrameImage take(const std::string& name) {
    render_->beginFrame(world_, 0);
    render_->draw(world_);
    EXPECT_TRUE(render_->saveScreenshot(artifacts() / name));
    return render_->readFrame();
  }

 private:
  ns::World& world_;
  std::unique_ptr<ns::RenderSystem> render_;
};

// False both while the page does not exist, as before its scene is loaded, and while it or a
// parent is inactive.
bool resultShown(ns::World& w) {
  auto* page = w.find("Canvas/ResultPage");
  return page && page->activeInHierarchy();
}

// Aims at the nearest zombie until the aim point's ray is on it; the zombie, or nullptr.
ZombieBehaviour* aimAtNearest(nstest::TestWorld& tw, nstest::MissionDriver& play, const ns::GameObject& aim) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    ZombieBehaviour* target = play.nearestLiveZombie();
    if (!target) {
      // Nobody is alive just now, so half a second of play gives the level time to bring more
      // before the next attempt.
      tw.seconds(0.5f);
      continue;
    }
    // The drag aims at where the body is now. The target may walk on, so up to 120 frames are
    // given for the ray to meet it, and after that the nearest zombie is chosen afresh.
    play.dragToward(target->gameObject().find("Body")->transform().position());
    for (int settle = 0; settle < 120 && play.inSights(aim) != target; ++settle) tw.frames(1);
    if (play.inSights(aim) == target) return target;
  }
  return nullptr;
}

void playToTheEnd(nstest::TestWorld& tw, nstest::MissionDriver& play, const ns::GameObject& aim) {
  // The limit of 200 attempts keeps a mission that cannot be won from hanging the test; the caller
  // then finds no result page and fails.
  for (int attempt = 0; attempt < 200 && !resultShown(tw.world); ++attempt) {
    ZombieBehaviour* target = aimAtNearest(tw, play, aim);
    if (!target) continue;
    play.holdDown("Canvas/Controls/FireButton");
    tw.frames(4);
    play.letGo();
    // Waits up to 90 frames for the hit to land before aiming again, so that the next shot is not
    // spent on a zombie already about to fall. A miss just runs the wait out.
    for (int wait = 0; wait < 90 && !target->dead(); ++wait) tw.frames(1);
  }
  // Lets the result page finish appearing before it is photographed.
  tw.seconds(3.5f);
}

TEST(WindowedEndToEnd, TheExecutableOpensItsWindowAndDrawsTheMission) {
  if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is missing (scripts/setup installs xvfb and xauth)";
  const fs::path png = artifacts() / "window_briefing.png";
  // A picture left by an earlier run would satisfy the existence check below.
  fs::remove(png);
  const fs::path profile = nstest::tempPath("windowed");
  // The screenshot is due at 1.5 s of a 2 s run, so the run lasts long enough to reach it.
  const auto r =
      nstest::runCommand("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x720x24' " + nstest::appExe() +
                         " --mute --seconds 2 --screenshot " + png.string() + " --screenshot-at 1.5" + " --assets " +
                         (nstest::fixtures() / "game").string() + " --profile-dir " + profile.string());
  fs::remove_all(profile);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("screenshot at"), std::string::npos) << r.output;
  ASSERT_TRUE(fs::exists(png)) << r.output;
  // A single flat colour compresses to far less than this as a PNG of this size.
  EXPECT_GT(fs::file_size(png), 10000u) << "a drawn frame, not an empty one";
}

// The game started straight at a level in a 4:3 window: what the first scene lays out at load takes
// the window's size, so the briefing panel, which slides in to where it was laid out, ends in the
// middle (it ended where a 16:9 window has its middle, its right edge off the window).
TEST(WindowedEndToEnd, TheBriefingSlidesInToTheMiddleOfAWindowOfAnyShape) {
  if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is missing (scripts/setup installs xvfb and xauth)";
  const fs::path png = artifacts() / "window_briefing_4x3.png";
  fs::remove(png);
  const fs::path profile = nstest::tempPath("windowed-4x3");
  // The virtual screen is 1024 pixels high because the 768 of this window would not fit on the 720
  // used elsewhere.
  const auto r = nstest::runCommand("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x1024x24' " +
                                    nstest::appExe() + " --mute --level 2 --size 1024x768 --seconds 2.2" +
                                    " --screenshot " + png.string() + " --screenshot-at 2" + " --assets " +
                                    nstest::gameAssets().string() + " --profile-dir " + profile.string());
  fs::remove_all(profile);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const auto shot = ns::Sprite::load(png);
  // The pixel arithmetic below relies on the picture having exactly the window's size.
  ASSERT_TRUE(shot && shot->width() == 1024 && shot->height() == 768) << r.output;
  // The start button is the frame's only strong green: the middle of its columns.
  long sum = 0, count = 0;
  const auto& px = shot->pixels();
  for (int y = 0; y < shot->height(); ++y)
    for (int x = 0; x < shot->width(); ++x) {
      // Four bytes per pixel, row after row: x = 10, y = 1 in this 1024-wide picture starts at
      // byte 4 * (1024 + 10) = 4136.
      const std::size_t i = 4 * static_cast<std::size_t>(y * shot->width() + x);
      const int red = px[i], green = px[i + 1], blue = px[i + 2];
      // Green must be bright and also well ahead of the other two: (40, 160, 60) counts, as 160 is
      // above 130, 110 and 110, while a pale (200, 220, 200) does not, as 220 is below 270.
      if (green > 130 && green > red + 70 && green > blue + 50) sum += x, ++count;
    }
  ASSERT_GT(count, 2000) << "the start button is drawn";
  // The mean column of the green pixels is compared with half of 1024, give or take 6 pixels.
  EXPECT_NEAR(static_cast<double>(sum) / static_cast<double>(count), 512, 6) << "the briefing in the middle";
}

std::string readAll(const fs::path& file) {
  // Binary mode keeps the bytes as they are, which the byte-for-byte comparison of reports needs.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A script drives the windowed executable: it taps the briefing's start button, then the zoom
// control that only exists in play (a missing control would fail the run with exit code 3). The
// window steps fixed frames, so its report is the same run headless, byte for byte.
TEST(WindowedEndToEnd, AScriptStartsPlayInAWindowAndRepeatsTheHeadlessRun) {
  if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is missing (scripts/setup installs xvfb and xauth)";
  const fs::path dir = nstest::tempPath("windowed-script");
  fs::create_directories(dir);
  const fs::path script = dir / "steps.json";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before either run reads it. The quit step ends both runs, which is why neither is given a
  // length.
  std::ofstream(script) << R"([{"at": 1.5, "tap_op": "GameUiManager.StartTheGame"},
                               {"at": 3, "tap_op": "GameUiManager.CheckZoomstatus"},
                               {"at": 3.5, "quit": true}])";
  const fs::path png = artifacts() / "window_script_play.png";
  fs::remove(png);
  const std::string common = " --script " + script.string() + " --assets " + (nstest::fixtures() / "game").string();
  // Each run has its own profile folder, so nothing saved by the first can change the second. The
  // screenshot at 2.5 s falls between the start tap at 1.5 s and the zoom tap at 3 s, so it shows
  // play.
  const auto windowed =
      nstest::runCommand("env -u SDL_VIDEODRIVER xvfb-run -a -s '-screen 0 1280x720x24' " + nstest::appExe() +
                         " --mute" + common + " --report " + (dir / "window.json").string() + " --profile-dir " +
                         (dir / "w").string() + " --screenshot " + png.string() + " --screenshot-at 2.5");
  const auto headless = nstest::runCommand(nstest::appExe() + " --headless" + common + " --report " +
                                           (dir / "headless.json").string() + " --profile-dir " + (dir / "h").string());
  EXPECT_EQ(windowed.exitCode, 0) << windowed.output;
  EXPECT_EQ(headless.exitCode, 0) << headless.output;
  EXPECT_TRUE(fs::exists(png)) << windowed.output;
  const std::string report = readAll(dir / "window.json");
  // Checked on its own because two reports of the same failure would also be equal.
  EXPECT_NE(report.find("\"exitCode\": 0"), std::string::npos) << report;
  EXPECT_EQ(report, readAll(dir / "headless.json"));
  fs::remove_all(dir);
}

TEST(WindowedEndToEnd, BriefingScopeAndResultPagesAreDrawnAndDiffer) {
  // The outer process stops at the return below; the rest of the test runs in the child, under the
  // virtual display.
  if (!std::getenv(kChildFlag)) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is missing (scripts/setup installs xvfb and xauth)";
    const auto r = rerunUnderXvfb("WindowedEndToEnd.BriefingScopeAndResultPagesAreDrawnAndDiffer");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // Exit code 0 is not enough: GoogleTest also returns it when the filter matches nothing or the
    // test is skipped, but then it reports 0 tests passed.
    EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
    for (const char* name : {"briefing.png", "scope.png", "result.png"})
      EXPECT_TRUE(fs::exists(artifacts() / name)) << name;
    return;
  }
  nstest::TestWorld tw(nstest::fixtures() / "game", 7);
  tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::installEngineServices(tw.world);
  Shots shots(tw.world);
  ASSERT_TRUE(shots.ok());
  ASSERT_TRUE(tw.world.scenes().loadBuildList());
  ASSERT_TRUE(tw.world.scenes().loadNow("GameScene"));
  nstest::MissionDriver play(tw);
  // Looked up after the scene has loaded, since the object belongs to that scene.
  const ns::GameObject* aim = tw.world.find("Player/MainCamera/AimPoint");
  ASSERT_NE(aim, nullptr);

  tw.seconds(1.5f);
  const ns::FrameImage briefing = shots.take("briefing.png");
  play.tap("Canvas/Briefing/StartButton");
  tw.seconds(1.5f);
  ASSERT_TRUE(GameController::instance->isGameStarted);

  play.tap("Canvas/Controls/ZoomButton");
  tw.seconds(1);
  ASSERT_TRUE(GameUiManager::Enablezoom);
  // Aiming through the scope puts a zombie in the picture, and no shot is fired, so the mission is
  // still open for playToTheEnd().
  ASSERT_NE(aimAtNearest(tw, play, *aim), nullptr) << "a zombie in the crosshair";
  ASSERT_TRUE(GameUiManager::instance->Sniperscope->isActiveAndEnabled()) << "the scope is up";
  const ns::FrameImage scope = shots.take("scope.png");
  play.tap("Canvas/Controls/ZoomButton");
  tw.seconds(0.5f);

  playToTheEnd(tw, play, *aim);
  ASSERT_TRUE(resultShown(tw.world));
  const ns::FrameImage result = shots.take("result.png");

  // Each frame is first compared with its own corner colour, then with the other two, so a page
  // that is drawn but never changes fails as well.
  for (const auto* f : {&briefing, &scope, &result})
    EXPECT_GT(differingShare(*f, nullptr), 0.05) << "not a blank frame";
  EXPECT_GT(differingShare(briefing, &scope), 0.05);
  EXPECT_GT(differingShare(briefing, &result), 0.05);
  EXPECT_GT(differingShare(scope, &result), 0.05);
}

/// Mean colour of a small square of the frame around `at` (pixels, origin bottom-left).
ns::Color meanAround(const ns::FrameImage& f, ns::Vec2 at) {
  // Averages 9 x 9 = 81 pixels, so one stray edge pixel cannot decide the colour. The point must
  // lie at least 4 pixels inside the frame, as the coordinates are not clamped.
  ns::Color sum{0, 0, 0, 0};
  int n = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -4; dx <= 4; ++dx, ++n) {
      const ns::Color p = f.pixel(static_cast<int>(at.x) + dx, static_cast<int>(at.y) + dy);
      sum.r += p.r, sum.g += p.g, sum.b += p.b;
    }
  return {sum.r / static_cast<float>(n), sum.g / static_cast<float>(n), sum.b / static_cast<float>(n), 1};
}

TEST(WindowedEndToEnd, TheFrontEndPagesAreDrawnAndDiffer) {
  if (!std::getenv(kChildFlag)) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is missing (scripts/setup installs xvfb and xauth)";
    const auto r = rerunUnderXvfb("WindowedEndToEnd.TheFrontEndPagesAreDrawnAndDiffer");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
    for (const char* name : {"menu.png", "settings.png", "guns.png", "missions.png", "loading.png", "pause.png"})
      EXPECT_TRUE(fs::exists(artifacts() / name)) << name;
    return;
  }
  nstest::TestWorld tw(nstest::gameAssets(), 7);
  auto& store = tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
  // Set before any scene loads, so the pages find these values when they start. With 2 here, the
  // mission page below shows level 2 open and level 3 locked.
  store.setInt("isLevelUnlocked", 2);
  store.setInt("totalCoins", 420);
  ns::installEngineServices(tw.world);
  Shots shots(tw.world);
  ASSERT_TRUE(shots.ok());
  ASSERT_TRUE(tw.world.scenes().loadBuildList());
  ASSERT_TRUE(tw.world.scenes().loadNow("StartScene"));
  nstest::MissionDriver play(tw);
  // Steps one frame at a time until the scene is active, at most 60 per second asked for:
  // reach("MenuScene", 2) gives up after 120. It stops on the first frame of the scene, so a
  // short-lived one is not run past.
  auto reach = [&](const char* scene, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && tw.world.scenes().activeName() != scene; ++i) tw.frames(1);
    return tw.world.scenes().activeName() == scene;
  };
  ASSERT_TRUE(reach("MenuScene", 2));
  tw.seconds(0.5f);
  const ns::FrameImage menu = shots.take("menu.png");
  play.tap("Canvas/MainMenuPage/SettingsButton");
  const ns::FrameImage settings = shots.take("settings.png");
  play.tap("Canvas/SettingsPage/BackButton");
  play.tap("Canvas/MainMenuPage/GunsButton");
  play.tap("Canvas/GunPage/NextButton");  // the second rifle, with its price
  const ns::FrameImage guns = shots.take("guns.png");
  // The same page is drawn with and without the gun's object and nothing is stepped in between, so
  // any difference between the pictures comes from that object. It is switched back on before the
  // test goes on.
  tw.world.find("UpgradeSet")->setActive(false);
  const ns::FrameImage gunsWithoutSet = shots.take("guns-without-set.png");
  tw.world.find("UpgradeSet")->setActive(true);
  EXPECT_GT(differingShare(guns, &gunsWithoutSet), 0.03) << "the 3D gun is drawn beside the page";
  play.tap("Canvas/GunPage/SelectButton");
  const ns::FrameImage missions = shots.take("missions.png");
  // Both levels are sampled at the same offset, 70 pixels left of their centre, so the same part
  // of each button is compared.
  const ns::Color open = meanAround(missions, play.centreOf("Canvas/MissionPage/Levels/Level2") - ns::Vec2(70, 0));
  const ns::Color locked = meanAround(missions, play.centreOf("Canvas/MissionPage/Levels/Level3") - ns::Vec2(70, 0));
  EXPECT_GT(std::abs(open.r - locked.r) + std::abs(open.g - locked.g) + std::abs(open.b - locked.b), 0.3f)
      << "open and locked levels look different";
  play.tap("Canvas/MissionPage/Levels/Level1");
  // InGame is a scene passed through on the way to GameScene, so the loading picture has to be
  // taken before the next reach() runs on.
  ASSERT_TRUE(reach("InGame", 1));
  tw.seconds(0.5f);
  const ns::FrameImage loading = shots.take("loading.png");
  ASSERT_TRUE(reach("GameScene", 10));
  tw.seconds(1.5f);
  play.tap("Canvas/Briefing/StartButton");
  tw.seconds(1.5f);
  play.tap("Canvas/Controls/PauseButton");
  ASSERT_TRUE(tw.world.find("Canvas/PausePage")->activeInHierarchy());
  const ns::FrameImage pause = shots.take("pause.png");

  const std::vector<const ns::FrameImage*> all = {&menu, &settings, &guns, &missions, &loading, &pause};
  // Starting j at i + 1 compares each pair once: 15 comparisons for six frames. The limit of 0.02
  // is 4608 of the 230400 samples.
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_GT(differingShare(*all[i], nullptr), 0.02) << "frame " << i << " is not blank";
    for (std::size_t j = i + 1; j < all.size(); ++j)
      EXPECT_GT(differingShare(*all[i], all[j]), 0.02) << "frames " << i << " and " << j << " differ";
  }
}

/// Pixels of the bullet's brass in the middle of the frame, where the follow camera keeps it.
int brassNearTheCentre(const ns::FrameImage& f) {
  // Looks at a 320 x 240 box, which in a 1280x720 frame is x 480 to 799 and y 240 to 479. The
  // frame must be at least as large as the box.
  int n = 0;
  for (int y = f.height / 2 - 120; y < f.height / 2 + 120; ++y)
    for (int x = f.width / 2 - 160; x < f.width / 2 + 160; ++x) {
      const ns::Color p = f.pixel(x, y);
      // Adds 1 for a bright yellowish pixel: (0.8, 0.6, 0.3) passes, while white or grey fails
      // because its red is not 0.3 above its blue.
      n += p.r > 0.45f && p.r - p.b > 0.3f && p.g > p.b;
    }
  return n;
}

// The shipped vehicle level: an armed pickup on its loop is drawn in play; the last target, shot
// through the input layer, starts the kill cam, drawn mid-flight with the bullet in the middle and
// the player's own views drawing nothing.
TEST(WindowedEndToEnd, AVehicleLevelAndAKillCamFlightAreDrawn) {
  if (!std::getenv(kChildFlag)) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is missing (scripts/setup installs xvfb and xauth)";
    const auto r = rerunUnderXvfb("WindowedEndToEnd.AVehicleLevelAndAKillCamFlightAreDrawn");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
    for (const char* name : {"vehicle_level.png", "killcam.png"}) EXPECT_TRUE(fs::exists(artifacts() / name)) << name;
    return;
  }
  nstest::TestWorld tw(nstest::gameAssets(), 7);
  tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::EngineOptions options;
  options.navCacheDir = nstest::tempPath("windowed-killcam-nav");
  ns::installEngineServices(tw.world, options);
  // The hook must be in place before loadNow() below, which hands it the scene's root objects. It
  // puts level 7 and gun 1 on the player there, in place of choosing them through the menu pages.
  tw.world.scenes().setPrepareHook([](const std::string&, std::vector<std::unique_ptr<ns::GameObject>>& roots) {
    for (auto& r : roots)
      if (auto* p = r->getComponent<CharacterController>()) p->myLevel = 7, p->myGun = 1;
  });
  Shots shots(tw.world);
  ASSERT_TRUE(shots.ok());
  ASSERT_TRUE(tw.world.scenes().loadBuildList());
  ASSERT_TRUE(tw.world.scenes().loadNow("GameScene"));
  nstest::MissionDriver play(tw);
  const ns::GameObject* aim = tw.world.find("Player/MainCamera/AimPoint");
  ASSERT_NE(aim, nullptr);
  tw.seconds(1.5f);
  play.tap("Canvas/Briefing/StartButton");
  tw.seconds(2.5f);
  ASSERT_TRUE(GameController::instance->isGameStarted);
  const ns::FrameImage vehicle = shots.take("vehicle_level.png");
  EXPECT_GT(differingShare(vehicle, nullptr), 0.05) << "not a blank frame";

  // Every target but the last falls at once; the last is shot as a player would.
  LevelDetails& level = *LevelDetails::_instance;
  // Kills one target per quarter second and asks again before the next, so the loop stops while
  // one is still alive. Waiting between kills also lets later targets appear; 600 rounds allow 150
  // s of game time.
  for (int guard = 0; guard < 600 && !level.lastTargetLeft(); ++guard) {
    if (ZombieBehaviour* z = play.nearestLiveZombie()) z->ApplyDamage(1000);
    tw.seconds(0.25f);
  }
  ASSERT_TRUE(level.lastTargetLeft());
  tw.seconds(1);
  ZombieBehaviour* last = play.nearestLiveZombie();
  ASSERT_NE(last, nullptr);
  last->damageValue = 10;  // one hit anywhere kills
  const Finalbullet* bullet = nullptr;
  // A miss leaves Finalbulletnow false and the shot is tried again. Once it is set the loop must
  // end, as the kill cam has taken over from the player's view.
  for (int attempt = 0; attempt < 10 && !CharacterController::Obj->Finalbulletnow; ++attempt) {
    if (!aimAtNearest(tw, play, *aim)) continue;
    play.holdDown("Canvas/Controls/FireButton");
    tw.frames(4);
    play.letGo();
  }
  ASSERT_TRUE(CharacterController::Obj->Finalbulletnow)
      << "the last kill starts the kill cam; aimed at " << last->gameObject().name();
  // The bullet is looked up again on each pass because it may not exist yet when the kill cam
  // begins. Movenow marks that it is on its way.
  for (int i = 0; i < 120 && !(bullet && bullet->Movenow); ++i) {
    bullet = tw.world.findObjectOfType<Finalbullet>();
    tw.frames(1);
  }
  ASSERT_TRUE(bullet && bullet->Movenow);
  // Far enough into the flight for the follow camera to have the bullet in view, but before
  // Lookcharacternow, which the next line rules out.
  tw.seconds(0.6f);
  ASSERT_FALSE(bullet->Lookcharacternow) << "still in flight";
  const ns::FrameImage flight = shots.take("killcam.png");
  EXPECT_GT(brassNearTheCentre(flight), 60) << "the bullet is drawn in the middle";
  // A culling mask of 0 selects no layer, so these cameras draw no object even though they still
  // exist.
  EXPECT_EQ(bullet->Maincamera->cullingMask, 0u);
  EXPECT_EQ(bullet->Weaponcamera->cullingMask, 0u);
  EXPECT_FALSE(GameUiManager::instance->Sniperscope->isActiveAndEnabled());
  EXPECT_LT(tw.world.time().timeScale, 1) << "slow motion";
  // Up to 1800 frames for the flight to end and the result page to come up, so a kill cam that
  // never finishes fails the test instead of hanging it.
  for (int i = 0; i < 60 * 30 && !resultShown(tw.world); ++i) tw.frames(1);
  EXPECT_TRUE(resultShown(tw.world));
  EXPECT_TRUE(GameController::isLevelComplete);
}

}  // namespace
