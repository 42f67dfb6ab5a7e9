#pragma once
// A picture for UI images: decoded RGBA pixels kept for the renderer.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class Assets;

class Sprite {
 public:
  /// Larger pictures are refused before decoding.
  static constexpr int kMaxSide = 8192;
  static constexpr std::size_t kMaxFileBytes = 64u << 20;

  Sprite(int width, int height, std::vector<std::uint8_t> rgba, std::string name);

  /// Decodes a PNG (or JPEG) file; throws std::runtime_error naming the file and what was wrong.
  static std::shared_ptr<const Sprite> load(const std::filesystem::path& file);
  /// Decodes encoded picture bytes (a download); `what` names the source in errors. A picture wider
  /// or taller than `maxSide` pixels is refused from its header, before decoding. Throws like load.
  static std::shared_ptr<const Sprite> decode(const std::uint8_t* data, std::size_t size, std::string_view what,
                                              int maxSide = kMaxSide);
  static std::shared_ptr<const Sprite> decode(const std::vector<std::uint8_t>& bytes, std::string_view what,
                                              int maxSide = kMaxSide) {
    return decode(bytes.data(), bytes.size(), what, maxSide);
  }

  int width() const { return width_; }
  int height() const { return height_; }
  /// width * height * 4 bytes, rows from the top, RGBA.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  /// The file or source it came from.
  const std::string& name() const { return name_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
  std::string name_;
};

/// Lets scene fields of type Asset<Sprite> load pictures.
void registerSpriteLoader(Assets& assets);

}  // namespace ns
