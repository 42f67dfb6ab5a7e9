/*
 * Applies one running gain to interleaved 16-bit audio, frame by frame. The gain carries over
 * between process() calls, so buffers must arrive in playing order.
 */
#include "platform/audio/detail/MasterLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ns {

namespace {
constexpr float kFullScale = 32768;
}

MasterLimiter::MasterLimiter(float ceiling, float releaseSeconds, int sampleRate)
    : ceiling_(std::clamp(ceiling, 0.01f, 1.0f) * kFullScale),
      release_(1 - std::exp(-1 / std::max(1e-4f, releaseSeconds * static_cast<float>(std::max(sampleRate, 1))))) {}

void MasterLimiter::process(std::int16_t* samples, std::size_t frames, int channels) {
  const auto n = static_cast<std::size_t>(std::max(channels, 1));
  for (std::size_t f = 0; f < frames; ++f) {
    std::int16_t* frame = samples + f * n;
    int peak = 0;
    // Widened to int because the magnitude of -32768 does not fit 16 bits.
    for (std::size_t c = 0; c < n; ++c) peak = std::max(peak, std::abs(static_cast<int>(frame[c])));
    gain_ += (1 - gain_) * release_;
    const float fits = peak > 0 ? ceiling_ / static_cast<float>(peak) : 1;
    // Comes after the recovery step so the peak has the last word: ceiling_ 16384 and peak 32768
    // cap the gain at 0.5.
    gain_ = std::min(gain_, fits);
    if (gain_ >= 1) continue;
    for (std::size_t c = 0; c < n; ++c)
      frame[c] = static_cast<std::int16_t>(std::lround(static_cast<float>(frame[c]) * gain_));
  }
}

}  // namespace ns
