#pragma once
// The window and its OpenGL 3.3 core context (drawing keeps to what OpenGL ES 3.0 also has), or a
// hidden surface for screenshots: without a display it runs on SDL's offscreen driver (EGL).
#include <chrono>
#include <memory>
#include <string>

namespace ns {

struct WindowSettings {
  int width = 1280;  ///< pixels
  int height = 720;  ///< pixels
  bool fullscreen = false;
  bool vsync = true;    ///< adaptive where the driver offers it
  int frameCap = 0;     ///< frames per second at most, 0 for none; sleeps when vsync does not hold it already
  bool hidden = false;  ///< draw without showing a window (screenshots, headless drawing)
  std::string title = "Nightscope";
};

class GlWindow {
 public:
  /// Opens the window and its context; check ok() and error().
  explicit GlWindow(const WindowSettings& settings);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  /// Drawable size in pixels (may differ from the window size on high-density screens).
  int width() const;
  int height() const;
  /// Makes this window's context the current one (another window may have taken it).
  void makeCurrent();
  /// Shows the drawn frame, then sleeps as far as the frame cap asks.
  void present();
  /// Turns vsync on (adaptive first) or off; vsyncActive() tells whether the driver took it.
  void setVsync(bool on);
  bool vsyncActive() const { return vsyncActive_; }
  void setFrameCap(int framesPerSecond) { frameCap_ = framesPerSecond; }
  void setFullscreen(bool on);
  /// Resizes the window (pixels); the renderer picks the new drawable size up in the next frame.
  void setSize(int width, int height);
  /// The SDL_Window* behind this window, for the input back end; null when it failed to open.
  void* nativeHandle() const;

 private:
  void capFrameRate();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool ok_ = false;
  std::string error_;
  bool vsyncActive_ = false;
  int frameCap_ = 0;
  int refreshRate_ = 0;  // Hz of the display, 0 when unknown
  std::chrono::steady_clock::time_point nextFrame_{};
};

}  // namespace ns
