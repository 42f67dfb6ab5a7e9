#pragma once
// Resumable routines as C++20 coroutines. A routine is started by a component and resumed by the
// world's routine phase (or its end-of-frame phase) once what it waits for has come.
//
//   ns::Routine Fade() { co_await ns::waitSeconds(0.5f); ...; co_await ns::nextFrame(); }
//   startRoutine(Fade(), "Fade");
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace ns {

using RoutineId = std::uint64_t;

/// What a suspended routine waits for.
struct Wait {
  enum class Kind { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until };
  Kind kind = Kind::None;
  float seconds = 0;             ///< Seconds: game time to wait; RealSeconds: real time
  std::function<bool()> until;   ///< Until: resume once this is true
};

class Routine {
 public:
  struct promise_type {
    Wait wait;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  /// Hands the coroutine over to the scheduler.
  Handle release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

/// The awaitable every wait below returns.
struct WaitAwaiter {
  Wait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};

/// Waits this many seconds of game time (stands still at time scale 0).
inline WaitAwaiter waitSeconds(float s) { return {Wait{Wait::Kind::Seconds, s, {}}}; }
/// Waits this many seconds of real time: runs on at time scale 0 and while the clock is stopped.
inline WaitAwaiter waitRealSeconds(float s) { return {Wait{Wait::Kind::RealSeconds, s, {}}}; }
/// Resumes in the next frame's routine phase.
inline WaitAwaiter nextFrame() { return {Wait{Wait::Kind::NextFrame, 0, {}}}; }
/// Resumes after drawing, in this frame's end-of-frame phase.
inline WaitAwaiter endOfFrame() { return {Wait{Wait::Kind::EndOfFrame, 0, {}}}; }
/// Resumes in the first routine phase in which `pred` holds.
inline WaitAwaiter waitUntil(std::function<bool()> pred) { return {Wait{Wait::Kind::Until, 0, std::move(pred)}}; }
/// Waits for anything with `isDone()`: a download, an asynchronous scene load. Held by value
/// (a shared pointer keeps the handle alive while the routine waits).
template <class Handle>
WaitAwaiter waitDone(Handle h) {
  return waitUntil([h = std::move(h)] { return h->isDone(); });
}

}  // namespace ns
