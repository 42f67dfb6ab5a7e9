#pragma once
// The renderer of a world: owns the window and draws, in the world's drawing phase, every enabled
// camera in depth order and the screen-space overlay on top. A shown window is drawn straight into
// its back buffer; a hidden one into an offscreen framebuffer of the drawable size. Either way a
// screenshot or readFrame() sees the frame drawn last, before or after present().
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/System.h"
#include "platform/render/FrameStats.h"
#include "platform/render/GlWindow.h"

namespace ns {

/// A read-back frame: RGBA, rows from the bottom like screen points.
struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  /// The pixel at screen point (x, y), origin bottom-left, channels in 0..1; black outside.
  Color pixel(int x, int y) const;
};

class RenderSystem : public System {
 public:
  /// Opens the window and builds the renderer; nullptr (logged, with the reason) when no OpenGL
  /// 3.3 context can be made or the shaders do not build.
  static std::unique_ptr<RenderSystem> create(const WindowSettings& settings);
  ~RenderSystem() override;
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  GlWindow& window();
  /// Drawable size in pixels, as last seen.
  int width() const;
  int height() const;

  /// Picks up a resized window: the overlay's screen size and the cameras' viewports follow it.
  void beginFrame(World& world, float unscaledDt) override;
  /// Draws the frame (not shown until present()).
  void draw(World& world) override;
  /// Shows the drawn frame, sleeping as far as the frame cap asks.
  void present();

  /// The frame drawn last (empty before the first). For a shown window after present() the world
  /// drawn last is drawn again to be read back, so it must still be alive.
  FrameImage readFrame() const;
  /// Writes the frame drawn last as a PNG; false (logged) when it cannot be written.
  bool saveScreenshot(const std::filesystem::path& png) const;
  /// Waits until the GPU has finished the frame (timing).
  void finish() const;
  const FrameStats& stats() const;

 private:
  struct Impl;
  explicit RenderSystem(std::unique_ptr<Impl> impl);
  void updateSize(World& world);
  std::unique_ptr<Impl> impl_;
};

/// Draws `world` as it stands into a hidden `width` x `height` frame and writes it to `png`, without
/// stepping the world. Sets the overlay's screen size and the cameras' viewports to that size.
/// False (logged) when no context can be made or the file cannot be written.
bool drawWorldToPng(World& world, const std::filesystem::path& png, int width = 1280, int height = 720);

}  // namespace ns
