#pragma once
// How much work one frame's slice of an asynchronous scene load may do.
//
// A fixed slice does a fixed amount of work (so many objects, so many navigation tiles): a seeded
// headless run then switches scenes in the same frame every time. A timed slice goes on while the
// next piece of work is expected to fit in its milliseconds, counted from the slice's start, so no
// frame of a player's load runs much over the budget whatever the machine; how many frames the
// load takes then depends on the machine, and what the scene becomes does not.
#include <chrono>

namespace ns {

class SliceBudget {
 public:
  /// A fixed slice.
  SliceBudget() = default;
  /// A timed slice of `ms` milliseconds from now; 0 or less gives a fixed slice.
  static SliceBudget timed(double ms) {
    SliceBudget b;
    b.ms_ = ms > 0 ? ms : 0;
    return b;
  }

  bool isTimed() const { return ms_ > 0; }
  /// Milliseconds since the slice began.
  double elapsedMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }
  /// Whether a piece of work expected to take `expectedMs` may start in a timed slice: a caller's
  /// first piece of the slice always (so a load moves on however small the budget), any other while
  /// it fits in what is left. Fixed slices leave the amount to the caller's own count (always true).
  bool allows(double expectedMs, bool firstPiece) const {
    return !isTimed() || firstPiece || elapsedMs() + expectedMs <= ms_;
  }

  /// What the next piece of one kind of work is expected to take: the longest recent piece, halved
  /// at each slice, so that one piece the machine slowed down (another program on the core) does not
  /// hold every later slice to a single piece.
  class PieceCost {
   public:
    double expectedMs() const { return ms_; }
    void newSlice() { ms_ *= 0.5; }
    void record(double ms) { ms_ = ms > ms_ ? ms : ms_; }

   private:
    double ms_ = 0;
  };

  /// Timed slices: calls `piece()` while `more()` holds and the budget allows another piece of `cost`
  /// (one at least), recording what each took. Returns the number of pieces done.
  template <class More, class Piece>
  int runPieces(PieceCost& cost, More&& more, Piece&& piece) const {
    cost.newSlice();
    int done = 0;
    while (more() && allows(cost.expectedMs(), done == 0)) {
      const double before = elapsedMs();
      piece();
      cost.record(elapsedMs() - before);
      ++done;
    }
    return done;
  }

 private:
  double ms_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace ns
