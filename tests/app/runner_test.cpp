// The windowed loop: real-clock frames that stop the game clock while the window has no focus.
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

}  // namespace
