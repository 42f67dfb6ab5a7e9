// --level and --gun: checked against the game scene, set before it goes live.
#include <gtest/gtest.h>

#include "AppProcess.h"
#include "LevelChoice.h"
#include "frontend/PageHandler.h"
#include "platform/engine/EngineServices.h"
#include "platform/store/KeyValueStore.h"
#include "player/CharacterController.h"
#include "support/TempPath.h"
#include "support/TestWorld.h"

namespace {

// Tests the level and gun choice at two depths. The first test loads a fixture scene in process
// and calls applyLevelChoice from the scene's prepare hook, then steps frames and reads what the
// player and the store ended up with. The other tests start the executable and look only at its
// exit code and output. In both, a refusal has to name the flag, and exit code 2 marks a run that
// could not start as asked.
TEST(LevelChoice, ValuesInRangeReachTheScenesPlayerAndOthersAreRefusedNamingFlagAndRange) {
  struct Case {
    int level;
    std::optional<int> gun;
    const char* error;  // part of the message, "" for none
    int myLevel, myGun;
  };
  // The fixture scene has two levels and one gun.
  const Case cases[] = {
      {1, std::nullopt, "", 1, 1},
      {2, 1, "", 2, 1},
      {3, std::nullopt, "--level 3 is out of range: this game scene has levels 1 to 2", 1, 1},
      {0, std::nullopt, "--level 0 is out of range", 1, 1},
      {2, 2, "--gun 2 is out of range: this game scene has guns 1 to 1", 1, 1},
  };
  for (const Case& c : cases) {
    // An absent gun is shown as -1 in the failure trace.
    SCOPED_TRACE(testing::Message() << "level " << c.level << " gun " << c.gun.value_or(-1));
    nstest::TestWorld tw(nstest::fixtures() / "game");
    tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
    ns::installEngineServices(tw.world);
    ASSERT_TRUE(tw.world.scenes().loadBuildList());
    // Stays in place if the hook never runs, so that neither an expected message nor an expected
    // empty error can match by accident.
    std::string error = "not called";
    // The hook has to be set before loadNow, since it works on the roots while the scene is being
    // prepared.
    tw.world.scenes().setPrepareHook([&](const std::string&, auto& roots) {
      error = applyLevelChoice(roots, {c.level, c.gun});
      // Before going live: the player has not chosen its level yet.
      EXPECT_EQ(CharacterController::Obj.get(), nullptr);
    });
    ASSERT_TRUE(tw.world.scenes().loadNow("GameScene"));
    // The table holds only the start of some messages, hence a search and not an equality.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Searching for an empty string succeeds in any text, so the cases without an error need this
    // exact comparison.
    if (!*c.error) {
      EXPECT_EQ(error, "");
    }
    tw.frames(2);
    ASSERT_NE(CharacterController::Obj.get(), nullptr);
    // A refused choice is dropped as a whole: level 2 with gun 2 ends at level 1 and gun 1,
    // although level 2 alone is in range.
    EXPECT_EQ(CharacterController::Obj->myLevel, c.myLevel);
    EXPECT_EQ(CharacterController::Obj->myGun, c.myGun);
    EXPECT_FALSE(PageHandler::cameFromMenu) << "as a scene started on its own";
    auto* store = tw.world.system<ns::KeyValueStore>();
    // The stored level counts from zero, so playing level 2 stores 1.
    EXPECT_EQ(store->getInt("currentlevel"), c.myLevel - 1) << "the player stored the level it plays";
  }
}

TEST(LevelChoice, TheExecutableRefusesAnOutOfRangeLevelWithExitCodeTwo) {
  const auto profile = nstest::tempPath("level-choice");
  // The frame limit ends the accepted run below by itself.
  const std::string base = nstest::appExe() + " --headless --frames 5 --assets " +
                           (nstest::fixtures() / "game").string() + " --profile-dir " + profile.string();
  auto r = nstest::runCommand(base + " --level 7");
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("--level 7 is out of range: this game scene has levels 1 to 2"), std::string::npos)
      << r.output;
  r = nstest::runCommand(base + " --level 0");
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("--level"), std::string::npos) << r.output;
  r = nstest::runCommand(base + " --level 2 --gun 1");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::filesystem::remove_all(profile);
}

TEST(App, WithoutADisplayTheWindowedCommandSaysHowToRunHeadless) {
  const auto profile = nstest::tempPath("no-display");
  // Both variables are removed for the child alone, so the test behaves the same on a desktop with
  // a display.
  const auto r = nstest::runCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + nstest::appExe() + " --profile-dir " +
                                    profile.string());
  EXPECT_EQ(r.exitCode, 2) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
  std::filesystem::remove_all(profile);
}

}  // namespace
