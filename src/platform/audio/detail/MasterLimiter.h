#pragma once
// Internal to the audio service: the limiter on the master mix. It keeps every output sample at or
// under its ceiling: a frame (all channels of one instant) louder than the ceiling lowers the gain
// at once to fit it, and the gain recovers towards 1 with the release time. Quieter mixes pass
// untouched.
#include <cstddef>
#include <cstdint>

namespace ns {

class MasterLimiter {
 public:
  /// `ceiling` as a fraction of full scale (0.891 is -1 dBFS); `releaseSeconds` at `sampleRate`.
  MasterLimiter(float ceiling, float releaseSeconds, int sampleRate);

  /// Limits `frames` frames of `channels` interleaved 16-bit samples in place.
  void process(std::int16_t* samples, std::size_t frames, int channels);
  /// The gain applied to the last frame (1: untouched).
  float gain() const { return gain_; }

 private:
  float ceiling_;
  float release_;  // share of the way back to 1 per frame
  float gain_ = 1;
};

}  // namespace ns
