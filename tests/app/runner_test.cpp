// The run loops: real-clock frames that stop the game clock while the window has no focus, and a
// screenshot whose time the run never reaches told apart from one taken.
#include <SDL.h>
#include <gtest/gtest.h>

#include "Runner.h"
#include "platform/engine/EngineServices.h"
#include "platform/render/RenderSystem.h"
#include "platform/store/KeyValueStore.h"
#include "support/TestWorld.h"

namespace {

void pushFocus(Uint8 event) {
  SDL_Event e{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.event = event;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(WindowedRunner, LosingFocusStopsTheGameClockAndItsReturnStartsIt) {
  nstest::TestWorld tw(nstest::fixtures() / "game", 7);
  tw.world.addSystem(std::make_unique<ns::KeyValueStore>());
  ns::EngineOptions engine;
  engine.sdlInput = true;
  ns::installEngineServices(tw.world, engine);
  auto owned = ns::RenderSystem::create({.width = 320, .height = 240, .hidden = true});
  ASSERT_NE(owned, nullptr);
  ns::RenderSystem& render = tw.world.addSystem(std::move(owned));
  ASSERT_TRUE(tw.world.scenes().loadBuildList());
  ASSERT_TRUE(tw.world.scenes().loadNow("GameScene"));
  const float scale = tw.world.time().timeScale;

  RunConfig config;
  config.frames = 3;
  runWindowed(tw.world, render, config);
  const double focused = tw.world.time().time;
  EXPECT_GT(focused, 0) << "real-clock frames move the game clock";

  pushFocus(SDL_WINDOWEVENT_FOCUS_LOST);
  runWindowed(tw.world, render, config);  // the first frame still ran with focus
  const double lost = tw.world.time().time;
  config.frames = 10;
  const RunResult away = runWindowed(tw.world, render, config);
  EXPECT_EQ(tw.world.time().time, lost) << "no game time passes without focus";
  EXPECT_EQ(away.runTime, 0);
  EXPECT_EQ(tw.world.time().timeScale, scale) << "the time scale is left alone";

  pushFocus(SDL_WINDOWEVENT_FOCUS_GAINED);
  config.frames = 3;
  runWindowed(tw.world, render, config);
  EXPECT_GT(tw.world.time().time, lost) << "the clock runs again with focus";
}

// A run that ends before the screenshot's time says so (the app exits with 1); one that reaches it
// does not, whether or not the picture could be drawn.
TEST(HeadlessRunner, AScreenshotTheRunEndsBeforeIsMissed) {
  nstest::TestWorld tw(nstest::fixtures() / "game", 7);
  struct Case {
    long frames;
    double at;
    bool missed;
  };
  for (const Case c : {Case{30, 1.0, true}, Case{30, 0.5, false}, Case{60, 1.0, false}, Case{0, 0.0, true}}) {
    RunConfig config;
    config.frames = c.frames;
    config.screenshot = "never-written.png";
    config.screenshotAt = c.at;
    const RunResult r = runHeadless(tw.world, config, nullptr);
    EXPECT_EQ(r.screenshotMissed, c.missed) << c.frames << " frames, screenshot at " << c.at;
    EXPECT_EQ(r.screenshotFailed, !c.missed) << "no renderer: a due screenshot fails";
  }
  RunConfig none;
  none.frames = 3;
  EXPECT_FALSE(runHeadless(tw.world, none, nullptr).screenshotMissed) << "none asked for";
}

}  // namespace
