#pragma once
// Text drawn by the system's TrueType fonts into textures, cached per (string, pixel size, wrap
// width, alignment, part shown) and evicted after some frames unused, or sooner, oldest first, while the
// textures pass a budget. Without a font it logs once and gives no
// textures: the overlay then shows no text, and nothing else changes.
#include <memory>
#include <string>

namespace ns {

struct TextImage {
  unsigned texture = 0;  ///< white glyphs with coverage in alpha, rows from the top
  int width = 0;         ///< pixels
  int height = 0;
};

enum class TextJustify { Left, Center, Right };

class TextCache {
 public:
  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  /// The texture of `text` at `pixelSize`, wrapped at `wrapWidth` pixels (0: only at line breaks);
  /// nullptr for empty text or without a font.
  const TextImage* get(const std::string& text, int pixelSize, int wrapWidth, TextJustify justify);
  /// The texture of `whole` laid out as get() would, showing only its first `shownBytes` bytes (cut
  /// back to a whole character): every shown letter stands where it stands in the whole text, so a
  /// text typed out letter by letter neither re-wraps nor re-centres as it grows. Its lines break at
  /// spaces and line breaks much as get()'s do, though not always at the same space (get() follows
  /// the font library's wrap). nullptr when nothing is shown or without a font.
  const TextImage* getTyped(const std::string& whole, std::size_t shownBytes, int pixelSize, int wrapWidth,
                            TextJustify justify);
  /// Ends a frame: drops texts not used for a while, and old ones while over the budget.
  void endFrame();
  std::size_t size() const;
  /// Bytes of every cached texture; above budgetBytes() only while one frame's texts need more.
  std::size_t bytes() const;
  static std::size_t budgetBytes();
  /// Texts drawn into a texture so far (a cache miss each).
  long rendered() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ns
