#pragma once
// The scripted back end of the download service: every address answers from a text or a file set
// beforehand, after a number of frames (polls). Addresses it does not know fail. Deterministic.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/net/NetBackend.h"

namespace ns {

class ScriptedNet final : public NetBackend {
 public:
  /// `url` answers `body` after `frames` polls (at least 1).
  void serve(const std::string& url, std::string body, int frames = 1);
  /// `url` answers the bytes of `file` (read when asked for; a missing file fails the transfer).
  void serveFile(const std::string& url, std::filesystem::path file, int frames = 1);
  /// `url` fails with `error` after `frames` polls.
  void fail(const std::string& url, std::string error, int frames = 1);
  /// Addresses no route names answer the file of their last path segment in `folder` (or fail).
  void serveFolder(std::filesystem::path folder, int frames = 1);
  void setReachable(bool reachable) { reachable_ = reachable; }
  /// Every address asked for, in order.
  const std::vector<std::string>& requested() const { return requested_; }

  void start(const DownloadRequest& request) override;
  void poll(std::vector<DownloadResult>& out) override;
  bool reachable() const override { return reachable_; }

 private:
  struct Route {
    std::string body;
    std::filesystem::path file;
    std::string error;
    int frames = 1;
  };
  struct Pending {
    DownloadRequest request;
    Route route;
    int framesLeft = 1;
  };
  Route routeFor(const std::string& url) const;
  std::map<std::string, Route> routes_;
  std::filesystem::path folder_;
  int folderFrames_ = 1;
  std::vector<Pending> pending_;
  std::vector<std::string> requested_;
  bool reachable_ = true;
};

}  // namespace ns
