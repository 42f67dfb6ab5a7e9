/*
 * Turns encoded picture bytes into an immutable sprite of four-channel pixels. load() checks the
 * file's size and reads it whole, then hands the bytes to decode(), which checks the size again,
 * reads the header and only then decodes. Every refusal goes through fail(), so callers get either
 * a complete sprite or an exception that starts with the source's name.
 */
#include "platform/ui/Sprite.h"

#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/core/Assets.h"

namespace ns {
namespace {

[[noreturn]] void fail(std::string_view what, std::string_view why) {
  throw std::runtime_error(std::string(what) + ": " + std::string(why));
}

}  // namespace

Sprite::Sprite(int width, int height, std::vector<std::uint8_t> rgba, std::string name)
    : width_(width), height_(height), pixels_(std::move(rgba)), name_(std::move(name)) {}

std::shared_ptr<const Sprite> Sprite::decode(const std::uint8_t* data, std::size_t size, std::string_view what,
                                             int maxSide) {
  if (!data || size == 0) fail(what, "empty picture data");
  if (size > kMaxFileBytes) fail(what, "picture data larger than 64 MiB");
  // Callers can tighten the limit but not raise it past kMaxSide.
  maxSide = std::min(maxSide, kMaxSide);
  // The size check above keeps this cast in range: 64 MiB is 67,108,864, well within a 32-bit int.
  const int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  // The header alone first, so an oversized picture is refused before any pixel memory is taken.
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
    fail(what, std::string("not a picture stb_image can read (") + stbi_failure_reason() + ")");
  }
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
    fail(what, "picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is outside 1.." +
                   std::to_string(maxSide) + " per side");
  }
  // Asking for 4 channels makes stb_image convert grey or RGB input, so the buffer holds w * h * 4
  // bytes whatever the file had; channels still reports the file's own count. A header that read
  // well can precede damaged data, hence the second failure check.
  stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!px) fail(what, std::string("cannot decode the picture (") + stbi_failure_reason() + ")");
  std::vector<std::uint8_t> rgba(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  stbi_image_free(px);
  return std::make_shared<const Sprite>(w, h, std::move(rgba), std::string(what));
}

std::shared_ptr<const Sprite> Sprite::load(const std::filesystem::path& file) {
  const std::string what = file.string();
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Must come before the size test, since the size means nothing when the query failed.
  if (ec) fail(what, "cannot read the file (" + ec.message() + ")");
  if (size > kMaxFileBytes) fail(what, "file larger than 64 MiB");
  std::ifstream in(file, std::ios::binary);
  if (!in) fail(what, "cannot open the file");
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode(bytes, what);
}

void registerSpriteLoader(Assets& assets) {
  assets.setLoader<Sprite>([](const std::filesystem::path& p) { return Sprite::load(p); });
}

}  // namespace ns
