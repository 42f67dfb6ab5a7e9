// The master mix's limiter, against values worked by hand.
#include "platform/audio/detail/MasterLimiter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Case {
  const char* what;
  float release;                 // s, at a rate of 1 frame a second
  std::vector<std::int16_t> in;  // stereo frames
  std::vector<std::int16_t> out;
};

TEST(MasterLimiter, HoldsEveryFrameAtOrUnderTheCeilingAndRecoversWithTheRelease) {
  // Ceiling 0.5: 16384. A frame peaking at 32000 takes gain 16384 / 32000 = 0.512.
  const std::vector<Case> cases = {
      {"quiet frames pass untouched", 1e6f, {10000, -10000, 16384, 0}, {10000, -10000, 16384, 0}},
      {"a loud frame fits the ceiling, both channels alike", 1e6f, {32000, -16000}, {16384, -8192}},
      {"a long release holds the gain", 1e6f, {32000, 0, 8000, 8000}, {16384, 0, 4096, 4096}},
      // Release of one frame: the gain goes 63.2% of the way back, 0.512 + 0.488 * 0.63212 = 0.82047.
      {"a short release recovers", 1, {32000, 0, 8000, -8000}, {16384, 0, 6564, -6564}},
      {"full scale down to the ceiling", 1e6f, {-32768, 32767}, {-16384, 16384}},
  };
  for (const Case& c : cases) {
    ns::MasterLimiter limiter(0.5f, c.release, 1);
    std::vector<std::int16_t> buf = c.in;
    limiter.process(buf.data(), buf.size() / 2, 2);
    EXPECT_EQ(buf, c.out) << c.what;
  }
}

}  // namespace
