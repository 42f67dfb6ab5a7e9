#pragma once
// A float kept within 0..1 whatever is assigned to it (fill amounts, displayed health).

namespace ns {

class Fraction {
 public:
  Fraction(float v = 1) : v_(clamp(v)) {}  // NOLINT: converts implicitly so fields read like floats
  Fraction& operator=(float v) {
    v_ = clamp(v);
    return *this;
  }
  operator float() const { return v_; }
  float value() const { return v_; }

 private:
  // NaN reads as 0, so a broken computation shows an empty bar rather than garbage.
  static float clamp(float v) { return v > 1 ? 1.0f : (v >= 0 ? v : 0.0f); }
  float v_;
};

}  // namespace ns
