/*
 * Opens an SDL window with an OpenGL context, then swaps and paces its frames. The constructor
 * works in steps, and the first that fails stores error_ and returns with ok_ still false, leaving
 * Impl to release whatever was already made. present() does nothing unless ok_ is set; other calls
 * check the window or context handle, so they are harmless after a failed start. The frame cap and
 * vsync share state: capFrameRate() sleeps only when active vsync does not already hold the rate.
 */
#include "platform/render/GlWindow.h"

#include <SDL.h>

#include <cstdlib>
#include <thread>

#include "platform/render/detail/DriverPin.h"

namespace ns {

struct GlWindow::Impl {
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Releases in reverse order of creation, since the context depends on the window and both on the
  // video subsystem. Each test covers a constructor that stopped partway.
  ~Impl() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

namespace {

bool hasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

}  // namespace

GlWindow::GlWindow(const WindowSettings& s) : impl_(std::make_unique<Impl>()), frameCap_(s.frameCap) {
  // A hidden window needs no display: the offscreen driver draws through EGL. An explicit
  // SDL_VIDEODRIVER still wins (tests set it, Xvfb runs use x11).
  if (s.hidden && !hasDisplay() && !std::getenv("SDL_VIDEODRIVER") && !SDL_WasInit(SDL_INIT_VIDEO))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("cannot start video: ") + SDL_GetError();
    return;
  }
  // Set only after success so the quit in ~Impl balances this start; SDL counts subsystem starts,
  // so another window keeps its video.
  impl_->videoStarted = true;
  // SDL reads these attributes when it creates the window and context, so they have to come first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (s.fullscreen && !s.hidden) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  impl_->window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   s.width > 0 ? s.width : 1, s.height > 0 ? s.height : 1, flags);
  if (!impl_->window) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    return;
  }
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) {
    error_ = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
    return;
  }
  keepGlDriverLoaded();
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0) refreshRate_ = mode.refresh_rate;
  // The swap interval applies to the current context, which SDL_GL_CreateContext has just made
  // this one.
  setVsync(s.vsync);
  ok_ = true;
}

GlWindow::~GlWindow() = default;

int GlWindow::width() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int GlWindow::height() const {
  int w = 0, h = 0;
  if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

void GlWindow::makeCurrent() {
  if (impl_->context && SDL_GL_GetCurrentContext() != impl_->context) SDL_GL_MakeCurrent(impl_->window, impl_->context);
}

void GlWindow::present() {
  if (!ok_) return;
  SDL_GL_SwapWindow(impl_->window);
  capFrameRate();
}

void GlWindow::capFrameRate() {
  using Clock = std::chrono::steady_clock;
  // Vsync already holds the rate when the cap is at least the display's refresh rate.
  if (frameCap_ <= 0 || (vsyncActive_ && refreshRate_ > 0 && frameCap_ >= refreshRate_)) {
    // Forgets the old deadline, so a cap that applies again later starts from that moment.
    nextFrame_ = {};
    return;
  }
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / frameCap_));
  const auto now = Clock::now();
  // After a long frame start counting afresh instead of racing to catch up.
  if (nextFrame_ == Clock::time_point{} || nextFrame_ + period < now) nextFrame_ = now;
  // Steps from the previous deadline, not from the wake-up time, so late wake-ups don't add up. At
  // a cap of 50 the period is 20 ms; waking 1 ms late leaves the next deadline 20 ms after the
  // last one.
  nextFrame_ += period;
  std::this_thread::sleep_until(nextFrame_);
}

void GlWindow::setVsync(bool on) {
  if (!impl_->context) return;
  // Adaptive vsync first (tears rather than stalls on a late frame); plain vsync when it is missing.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) {
    vsyncActive_ = true;
    return;
  }
  // The trailing test keeps the flag false when vsync was successfully turned off.
  vsyncActive_ = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 && on;
}

void GlWindow::setFullscreen(bool on) {
  if (impl_->window) SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void GlWindow::setSize(int width, int height) {
  if (impl_->window) SDL_SetWindowSize(impl_->window, width > 0 ? width : 1, height > 0 ? height : 1);
}

void* GlWindow::nativeHandle() const { return impl_->window; }

}  // namespace ns
