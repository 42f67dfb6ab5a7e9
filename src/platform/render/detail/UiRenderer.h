#pragma once
// Draws the screen-space overlay on top of the cameras: canvases by sorting order, each object
// before its children and siblings in order (what the hit test treats as lying on top comes last).
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/FrameStats.h"
#include "platform/render/detail/GlObjects.h"
#include "platform/render/detail/GlProgram.h"
#include "platform/render/detail/TextCache.h"

namespace ns {

class World;
class TextureCache;
class UIImage;
class UIText;
class Sprite;
struct Rect;

class UiRenderer {
 public:
  /// Needs a current context; check ok().
  explicit UiRenderer(TextureCache& textures);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  /// Draws every root canvas into the bound framebuffer of `width` x `height` pixels.
  void draw(World& world, int width, int height, FrameStats& stats);
  /// The screen box (pixels: x, y, width, height) outside which the overlay will cover the scene
  /// with opaque pixels (a scope's black surround); nothing when the whole scene may show.
  std::optional<Vec4> sceneWindow(World& world, int width, int height);
  std::size_t cachedTexts() const { return text_.size(); }

 private:
  void drawImage(const UIImage& img, const glm::mat4& world, const Rect& rect, FrameStats& stats);
  void drawText(const UIText& txt, const glm::mat4& world, const Rect& rect, FrameStats& stats);
  void quad(const glm::mat4& world, const Vec4& rect, FrameStats& stats);
  /// Makes the program of a kind of quad (0 plain, 1 linear fill, 2 radial fill) current, building
  /// it on first use, and returns it; nullptr when the driver cannot build it.
  GlProgram* use(int kind);

  // Each program costs the driver memory, so kinds a frame never shows are never built.
  static constexpr int kPrograms = 3;
  TextureCache& textures_;
  std::string error_;
  std::array<GlProgram, kPrograms> programs_;
  std::array<bool, kPrograms> tried_{};
  std::array<long, kPrograms> screenSetIn_{};  // the frame whose screen size each program holds
  GlHandle white_;                             // one white pixel: the picture of quads without one
  GlProgram* current_ = nullptr;
  Vec2 screen_{0};
  long frame_ = 0;
  GlHandle vao_;
  GlHandle vbo_;
  TextCache text_;
  // Per picture: the box of its pixels that are not opaque, in 0..1 (the weak pointer tells a freed
  // picture from a new one at the same address).
  std::map<const void*, std::pair<std::weak_ptr<const Sprite>, Vec4>> seeThrough_;
};

}  // namespace ns
