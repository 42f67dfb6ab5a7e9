#pragma once
// TEMPLATE: the back-end seam of an engine service. Copy this file to
// src/platform/SERVICE/SERVICEBackend.h, replace the placeholders (Service, Thing) and keep the
// layout: the list of implemented features first, then the request and result records, then the
// interface. The service itself (SERVICE/Service.h) owns one back end and is the only caller.
//
// Implemented features (one line each; what every back end must do, what only the real one does):
//   - start: take a request, keyed by the service's id; never call back from inside start().
//   - poll: hand over what finished since the last poll, oldest first, on the main thread.
//   - real back end (SERVICE/RealService.cpp): the library or the operating system; its types stay
//     in its .cpp file.
//   - scripted or recording back end (SERVICE/ScriptedService.cpp): fed by tests or files, counts
//     frames and never the wall clock, so a seeded headless run repeats byte for byte.
//
// Rules of the seam:
//   - One seam per service; the service picks the back end at construction (the executable picks
//     the real one for windowed play, the scripted one for tests and deterministic runs).
//   - The back end holds no game state and calls no component: results go through poll(), and the
//     service delivers them in its frame phase (the main thread), never inside the caller's call.
//   - Ids are the service's; a result for an id the service no longer knows is dropped by it.
#include <cstdint>
#include <string>
#include <vector>

namespace ns {

/// One request handed to the back end.
struct ThingRequest {
  std::uint64_t id = 0;
  std::string what;
};

/// One finished request.
struct ThingResult {
  std::uint64_t id = 0;
  bool ok = false;
  std::string error;  ///< why it failed, naming what was asked for
};

class ThingBackend {
 public:
  virtual ~ThingBackend() = default;
  /// Starts a request; the result comes from a later poll().
  virtual void start(const ThingRequest& request) = 0;
  /// Appends the results that finished since the last call, oldest first.
  virtual void poll(std::vector<ThingResult>& out) = 0;
};

}  // namespace ns
