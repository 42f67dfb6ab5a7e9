#pragma once
// The download service's back-end seam (copied from docs/templates/ServiceBackend.h).
//
// Implemented features:
//   - start: an HTTP GET of one address with a byte cap; no headers, no body. Never calls back.
//   - waitForActivity: wall-clock pacing, only for the real back end.
//   - poll: finished transfers since the last poll, oldest first (main thread). A transfer takes at
//     least one poll, so a download always takes at least one frame.
//   - reachable: whether any network route exists (the service adds the player's --offline).
//   - real back end (makeCurlNet, CurlNet.cpp): libcurl's multi interface driven once per frame,
//     http and https only (redirects too), at most 3 redirects, 10 s per transfer, the cap enforced
//     while the body arrives.
//   - scripted back end (ScriptedNet.h): answers from texts or files given by tests or by a folder,
//     after a number of polls (frames), never the wall clock: seeded headless runs repeat exactly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ns {

/// One GET handed to the back end.
struct DownloadRequest {
  std::uint64_t id = 0;
  std::string url;
  std::size_t maxBytes = 0;  ///< a longer body fails the transfer
};

/// One finished GET.
struct DownloadResult {
  std::uint64_t id = 0;
  bool ok = false;
  long status = 0;    ///< HTTP status, 0 when none arrived
  std::string body;   ///< the bytes received (ok only)
  std::string error;  ///< why it failed
};

class NetBackend {
 public:
  virtual ~NetBackend() = default;
  virtual void start(const DownloadRequest& request) = 0;
  /// Appends the transfers that finished since the last call, oldest first.
  virtual void poll(std::vector<DownloadResult>& out) = 0;
  /// True when a network route exists.
  virtual bool reachable() const = 0;
  /// Blocks up to `ms` milliseconds of wall time or until a transfer makes progress (headless runs
  /// pace their frames to the network while a download is in flight). Default: returns at once.
  virtual void waitForActivity(int /*ms*/) {}
};

/// The libcurl back end.
std::unique_ptr<NetBackend> makeCurlNet();

}  // namespace ns
