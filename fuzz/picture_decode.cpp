// Fuzzes picture decoding as downloads use it: at most 2048 pixels a side, refused from the header
// before any pixel memory is taken; whatever decodes has exactly width x height RGBA pixels.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "platform/net/Downloads.h"
#include "platform/ui/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const auto sprite = ns::Sprite::decode(data, size, "fuzz", ns::DownloadLimits::kPictureSide);
    const auto w = static_cast<std::size_t>(sprite->width()), h = static_cast<std::size_t>(sprite->height());
    if (w == 0 || h == 0 || w > ns::DownloadLimits::kPictureSide || h > ns::DownloadLimits::kPictureSide ||
        sprite->pixels().size() != w * h * 4)
      __builtin_trap();
  } catch (const std::runtime_error&) {
    // refused or undecodable: the download's target stays unset
  }
  return 0;
}
