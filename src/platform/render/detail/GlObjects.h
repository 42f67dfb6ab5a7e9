#pragma once
// Owning handles of OpenGL objects: each frees its object once, and reads 0 (absent) after a move.
// Free them while their context is current.
#include <cstdint>
#include <utility>

namespace ns {

enum class GlKind { Buffer, VertexArray, Texture, Framebuffer, Renderbuffer };

class GlHandle {
 public:
  GlHandle() = default;
  /// A new object of `kind` in the current context.
  static GlHandle create(GlKind kind);
  ~GlHandle() { reset(); }
  GlHandle(GlHandle&& o) noexcept : kind_(o.kind_), id_(std::exchange(o.id_, 0u)) {}
  GlHandle& operator=(GlHandle&& o) noexcept {
    if (this != &o) {
      reset();
      kind_ = o.kind_;
      id_ = std::exchange(o.id_, 0u);
    }
    return *this;
  }
  GlHandle(const GlHandle&) = delete;
  GlHandle& operator=(const GlHandle&) = delete;

  unsigned id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }
  void reset();

 private:
  GlKind kind_ = GlKind::Buffer;
  unsigned id_ = 0;
};

/// A 2D RGBA texture from `rgba` (width * height * 4 bytes, rows as given), linear filtering,
/// clamped edges.
GlHandle uploadTexture(int width, int height, const std::uint8_t* rgba);
/// A white 2D texture whose alpha is `coverage` (width * height bytes): a quarter of the memory of
/// an RGBA one for glyphs; samples as (1, 1, 1, coverage).
GlHandle uploadCoverageTexture(int width, int height, const std::uint8_t* coverage);

/// An offscreen frame: RGBA8 colour and 24-bit depth of one size.
struct GlFrame {
  GlHandle framebuffer;
  GlHandle color;
  GlHandle depth;
  int width = 0;
  int height = 0;
  /// (Re)allocates at `width` x `height` when the size changed; leaves it bound for drawing.
  void bind(int width, int height);
};

}  // namespace ns
