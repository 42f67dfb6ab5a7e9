/*
 * SetUp starts SDL, opens the window and empties the queue, so events a test then pushes can carry
 * id_ as their window ID.
 */
#pragma once
// A fixture with a hidden SDL window whose event queue tests fill by hand.
#include <SDL.h>
#include <gtest/gtest.h>

namespace nstest {

class SdlWindowTest : public ::testing::Test {
 protected:
  SdlWindowTest(int width, int height) : width_(width), height_(height) {}
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, width_, height_, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    // Pumping first moves pending window-creation events into the queue, where the flush can drop
    // them.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    id_ = SDL_GetWindowID(window_);
  }
  void TearDown() override {
    // Runs even after a failed ASSERT in SetUp, so window_ may be null.
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  // SDL_PushEvent returns 0 for a filtered event and a negative value on error.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  int width_;
  int height_;
  SDL_Window* window_ = nullptr;
  Uint32 id_ = 0;
};

}  // namespace nstest
