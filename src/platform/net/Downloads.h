#pragma once
// The download service: HTTP GETs of texts and pictures, driven from the frame loop (no thread).
// get*() returns a done-handle at once; routines wait on it with ns::waitDone(handle). Results are
// taken from the back end at the start of every frame, on the main thread, so a download finishes
// one frame after it was asked for at the earliest.
//
// Limits (whatever the back end): only http:// and https:// addresses, a text at most 64 KiB, a
// picture at most 2 MiB and 2048 pixels a side (refused from its header, before decoding). The curl
// back end adds 10 s per transfer and at most 3 redirects, each to http or https again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/System.h"
#include "platform/net/NetBackend.h"

namespace ns {

class Sprite;
class World;

/// The limits every download keeps to.
struct DownloadLimits {
  static constexpr std::size_t kTextBytes = 64u << 10;
  static constexpr std::size_t kPictureBytes = 2u << 20;
  static constexpr int kPictureSide = 2048;  ///< pixels, either side
  static constexpr long kTimeoutMs = 10000;
  static constexpr int kMaxRedirects = 3;
};

/// One download, shared between the service and whoever waits for it.
class Download {
 public:
  enum class Kind { Text, Picture };
  Download(std::string url, Kind kind) : url_(std::move(url)), kind_(kind) {}

  const std::string& url() const { return url_; }
  Kind kind() const { return kind_; }
  /// True once it finished, successfully or not.
  bool isDone() const { return done_; }
  /// Finished without an error (a picture: also decoded).
  bool ok() const { return done_ && error_.empty(); }
  /// Why it failed ("" while running or when it succeeded); names the address.
  const std::string& error() const { return error_; }
  long status() const { return status_; }
  /// The body as received (texts and pictures alike).
  const std::string& text() const { return body_; }
  /// The decoded picture of a successful picture download, otherwise null.
  const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }

 private:
  friend class Downloads;
  std::string url_;
  Kind kind_;
  bool done_ = false;
  long status_ = 0;
  std::string body_;
  std::string error_;
  std::shared_ptr<const Sprite> sprite_;
};

using DownloadHandle = std::shared_ptr<const Download>;

class Downloads : public System {
 public:
  /// Takes the back end (null: the curl back end).
  explicit Downloads(std::unique_ptr<NetBackend> backend = nullptr);
  ~Downloads() override;

  /// A text (a document) of at most 64 KiB.
  DownloadHandle getText(std::string url);
  /// A picture of at most 2 MiB and 2048 px a side, decoded when it arrives.
  DownloadHandle getPicture(std::string url);

  /// True when a network route exists and the run was not started offline.
  bool reachable() const;
  /// --offline: reachable() reads false (downloads are still attempted).
  void setOffline(bool offline) { offline_ = offline; }
  /// Headless runs, whose frames take no wall time: each frame with a download in flight waits up
  /// to `ms` for the network, so a transfer spans about as many frames as it takes time.
  void setFramePacing(int ms) { paceMs_ = ms; }
  /// Downloads asked for and not finished.
  std::size_t inFlight() const { return running_.size(); }
  NetBackend& backend() { return *backend_; }

  void beginFrame(World& world, float unscaledDt) override;

  /// True for an absolute http:// or https:// address (scheme in any case).
  static bool isWebAddress(std::string_view url);

 private:
  DownloadHandle start(std::string url, Download::Kind kind);
  void finish(Download& d, DownloadResult& r) const;
  std::unique_ptr<NetBackend> backend_;
  std::unordered_map<std::uint64_t, std::shared_ptr<Download>> running_;
  std::vector<std::shared_ptr<Download>> refused_;  // finished at the next frame
  std::vector<DownloadResult> results_;
  std::uint64_t nextId_ = 1;
  bool offline_ = false;
  int paceMs_ = 0;
};

}  // namespace ns
