// Easing curves against values worked out from the published formulas.
#include <gtest/gtest.h>

#include <array>

#include "platform/tween/Ease.h"

namespace {

// Runs the easing functions at chosen fractions and compares the results with known values. Each
// table row is looked up by name, turned into a curve type and evaluated from 0 to 1, so one loop
// covers the name lookup in both directions as well as the curve itself. The remaining tests call
// the functions directly for other ranges, fractions outside 0 to 1, the punch curve and name
// parsing. They share no state and can run in any order.
struct Sample {
  // Must match easeName's answer letter for letter, although the lookup itself ignores case.
  const char* name;
  // Entry i is checked at ts[i] in the loop below, so a new sample point needs both arrays and the
  // loop bound changed together.
  std::array<float, 5> at;  // at t = 0, 0.25, 0.5, 0.75, 1
};

// Worked out by hand from the standard definitions (back overshoot 1.70158, elastic period 0.3).
const Sample kSamples[] = {
    {"linear", {0, 0.25f, 0.5f, 0.75f, 1}},
    {"easeInQuad", {0.00000f, 0.06250f, 0.25000f, 0.56250f, 1.00000f}},
    {"easeOutQuad", {0.00000f, 0.43750f, 0.75000f, 0.93750f, 1.00000f}},
    {"easeInOutQuad", {0.00000f, 0.12500f, 0.50000f, 0.87500f, 1.00000f}},
    {"easeInCubic", {0.00000f, 0.01562f, 0.12500f, 0.42188f, 1.00000f}},
    {"easeOutCubic", {0.00000f, 0.57812f, 0.87500f, 0.98438f, 1.00000f}},
    {"easeInOutCubic", {0.00000f, 0.06250f, 0.50000f, 0.93750f, 1.00000f}},
    {"easeInQuart", {0.00000f, 0.00391f, 0.06250f, 0.31641f, 1.00000f}},
    {"easeOutQuart", {0.00000f, 0.68359f, 0.93750f, 0.99609f, 1.00000f}},
    {"easeInQuint", {0.00000f, 0.00098f, 0.03125f, 0.23730f, 1.00000f}},
    {"easeOutQuint", {0.00000f, 0.76270f, 0.96875f, 0.99902f, 1.00000f}},
    {"easeInSine", {0.00000f, 0.07612f, 0.29289f, 0.61732f, 1.00000f}},
    {"easeOutSine", {0.00000f, 0.38268f, 0.70711f, 0.92388f, 1.00000f}},
    {"easeInOutSine", {0.00000f, 0.14645f, 0.50000f, 0.85355f, 1.00000f}},
    {"easeInExpo", {0.00000f, 0.00552f, 0.03125f, 0.17678f, 1.00000f}},
    {"easeOutExpo", {0.00000f, 0.82322f, 0.96875f, 0.99448f, 1.00000f}},
    {"easeInCirc", {0.00000f, 0.03175f, 0.13397f, 0.33856f, 1.00000f}},
    {"easeOutCirc", {0.00000f, 0.66144f, 0.86603f, 0.96825f, 1.00000f}},
    {"easeInBack", {0.00000f, -0.06414f, -0.08770f, 0.18259f, 1.00000f}},
    {"easeOutBack", {0.00000f, 0.81741f, 1.08770f, 1.06414f, 1.00000f}},
    {"easeInOutBack", {0.00000f, -0.09968f, 0.50000f, 1.09968f, 1.00000f}},
    {"easeInElastic", {0.00000f, -0.00552f, -0.01563f, 0.08839f, 1.00000f}},
    {"easeOutElastic", {0.00000f, 0.91161f, 1.01562f, 1.00552f, 1.00000f}},
    {"easeInOutElastic", {0.00000f, 0.01197f, 0.50000f, 0.98803f, 1.00000f}},
    {"easeInBounce", {0.00000f, 0.02734f, 0.23438f, 0.52734f, 1.00000f}},
    {"easeOutBounce", {0.00000f, 0.47266f, 0.76562f, 0.97266f, 1.00000f}},
    {"easeInOutBounce", {0.00000f, 0.11719f, 0.50000f, 0.88281f, 1.00000f}},
    {"spring", {0.00000f, 0.66334f, 1.05102f, 0.98635f, 1.00000f}},
};

TEST(Ease, CurvesMatchTheirDefinitionsAtSamplePoints) {
  const float ts[] = {0, 0.25f, 0.5f, 0.75f, 1};
  for (const Sample& s : kSamples) {
    const auto type = ns::easeFromName(s.name);
    // Has to be an ASSERT because the next line dereferences the optional; an unknown name ends
    // the test here and the rows after it go unchecked.
    ASSERT_TRUE(type) << s.name;
    EXPECT_EQ(ns::easeName(*type), s.name);
    // The tolerance leaves room for table values cut to five decimals: easeInCubic at 0.25 is
    // 0.015625 but is listed as 0.01562.
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(ns::ease(*type, 0, 1, ts[i]), s.at[i], 2e-5f) << s.name << " at " << ts[i];
  }
}

TEST(Ease, ValuesAreMappedOntoTheRangeAndTheFractionIsClamped) {
  using ns::EaseType;
  // The result is 20.877, past the end of the range: only the fraction is clamped, not the
  // overshoot.
  EXPECT_NEAR(ns::ease(EaseType::easeOutBack, 10, 20, 0.5f), 10 + 10 * 1.08770f, 1e-4f);
  // 5 + (-5 - 5) * 0.25 = 2.5.
  EXPECT_NEAR(ns::ease(EaseType::easeInQuad, 5, -5, 0.5f), 2.5f, 1e-5f);  // a falling range
  EXPECT_FLOAT_EQ(ns::ease(EaseType::easeOutBounce, 3, 7, 2.0f), 7);
  EXPECT_FLOAT_EQ(ns::ease(EaseType::linear, 3, 7, -1.0f), 3);
}

TEST(Ease, PunchShakesAboutTheStartAndSettlesOnIt) {
  // amplitude * 2^(-10 t) * sin(2 pi t / 0.3): at t = 0.075 the sine peaks, at t = 0.15 it crosses zero.
  EXPECT_NEAR(ns::punchCurve(2, 0.075f), 2 * 0.59460f, 1e-4f);
  EXPECT_NEAR(ns::punchCurve(2, 0.15f), 0, 1e-5f);
  // Both ends give the start value exactly. At t = 1 the bare formula would still leave about
  // 0.0017, which this comparison would not accept.
  EXPECT_FLOAT_EQ(ns::ease(ns::EaseType::punch, 4, 6, 0), 4);
  EXPECT_FLOAT_EQ(ns::ease(ns::EaseType::punch, 4, 6, 1), 4);
  // An amplitude of 6 - 4 = 2 gives 4 + 1.189 = 5.189.
  EXPECT_GT(ns::ease(ns::EaseType::punch, 4, 6, 0.075f), 5);
}

TEST(Ease, NamesIgnoreLetterCaseAndUnknownNamesAreRejected) {
  EXPECT_EQ(ns::easeFromName("EASEOUTBACK"), ns::EaseType::easeOutBack);
  // A loop type for tweens, not the name of a curve.
  EXPECT_EQ(ns::easeFromName("pingPong"), std::nullopt);
  EXPECT_EQ(ns::easeFromName(""), std::nullopt);
}

}  // namespace
