/*
 * Answers downloads from prepared routes, counting polls instead of time. start looks up the route
 * and queues it with its own countdown; each poll lowers every countdown and turns those that
 * reach zero into results, in the order they were started.
 */
#include "platform/net/ScriptedNet.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace ns {

void ScriptedNet::serve(const std::string& url, std::string body, int frames) {
  // A second call for the same address replaces its route, and a count of 0 or less becomes 1.
  routes_[url] = Route{std::move(body), {}, {}, std::max(1, frames)};
}

void ScriptedNet::serveFile(const std::string& url, std::filesystem::path file, int frames) {
  routes_[url] = Route{{}, std::move(file), {}, std::max(1, frames)};
}

void ScriptedNet::fail(const std::string& url, std::string error, int frames) {
  routes_[url] = Route{{}, {}, std::move(error), std::max(1, frames)};
}

void ScriptedNet::serveFolder(std::filesystem::path folder, int frames) {
  folder_ = std::move(folder);
  folderFrames_ = std::max(1, frames);
}

ScriptedNet::Route ScriptedNet::routeFor(const std::string& url) const {
  if (auto it = routes_.find(url); it != routes_.end()) return it->second;
  if (!folder_.empty()) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const std::string name = path.substr(path.find_last_of('/') + 1);
    if (!name.empty() && name != "." && name != "..") return Route{{}, folder_ / name, {}, folderFrames_};
  }
  return Route{{}, {}, "no such address (scripted network)", 1};
}

void ScriptedNet::start(const DownloadRequest& request) {
  requested_.push_back(request.url);
  Route route = routeFor(request.url);
  // The route is copied, so changing it later does not affect a transfer already queued.
  pending_.push_back(Pending{request, route, route.frames});
}

void ScriptedNet::poll(std::vector<DownloadResult>& out) {
  std::vector<Pending> still;
  for (Pending& p : pending_) {
    // With 3 frames, two polls keep the transfer and the third delivers it.
    if (--p.framesLeft > 0) {
      still.push_back(std::move(p));
      continue;
    }
    DownloadResult r;
    r.id = p.request.id;
    if (!p.route.error.empty()) {
      r.error = p.route.error;
    } else if (!p.route.file.empty()) {
      std::ifstream in(p.route.file, std::ios::binary);
      std::ostringstream bytes;
      // An empty file sets the fail bit on bytes, not on in, so it still succeeds with an empty
      // body.
      if (in) bytes << in.rdbuf();
      r.ok = static_cast<bool>(in);
      r.status = r.ok ? 200 : 404;
      if (r.ok)
        r.body = bytes.str();
      else
        r.error = fmt::format("HTTP status 404 (no file {})", p.route.file.filename().string());
    } else {
      r.ok = true;
      r.status = 200;
      r.body = std::move(p.route.body);
    }
    if (r.ok && r.body.size() > p.request.maxBytes) {
      r.ok = false;
      r.body.clear();
      r.error = fmt::format("larger than {} bytes", p.request.maxBytes);
    }
    out.push_back(std::move(r));
  }
  pending_ = std::move(still);
}

}  // namespace ns
