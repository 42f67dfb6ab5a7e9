/*
 * Runs HTTP downloads from the frame loop. A request gets an id, waits in running_ and goes to the
 * back end; beginFrame polls for results, matches them by id and fills in the Download object that
 * the caller already holds. Refused addresses wait in refused_ for the same call, so a handle is
 * never done when it is returned.
 */
#include "platform/net/Downloads.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <stdexcept>

#include "platform/ui/Sprite.h"

namespace ns {
namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  // Only s is folded to lower case, so prefix must be passed in lower case.
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

Downloads::Downloads(std::unique_ptr<NetBackend> backend) : backend_(backend ? std::move(backend) : makeCurlNet()) {}

Downloads::~Downloads() = default;

bool Downloads::isWebAddress(std::string_view url) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    if (startsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
  return false;
}

DownloadHandle Downloads::getText(std::string url) { return start(std::move(url), Download::Kind::Text); }

DownloadHandle Downloads::getPicture(std::string url) { return start(std::move(url), Download::Kind::Picture); }

DownloadHandle Downloads::start(std::string url, Download::Kind kind) {
  // The address is copied here because the check, the message and the request below still need it.
  auto d = std::make_shared<Download>(url, kind);
  if (!isWebAddress(url)) {
    // Refused here, finished at the next frame like any other failure.
    d->error_ = fmt::format("{}: only http and https addresses are downloaded", url.empty() ? "(empty address)" : url);
    refused_.push_back(d);
    return d;
  }
  const std::uint64_t id = nextId_++;
  running_.emplace(id, d);
  const std::size_t cap = kind == Download::Kind::Text ? DownloadLimits::kTextBytes : DownloadLimits::kPictureBytes;
  backend_->start(DownloadRequest{id, std::move(url), cap});
  return d;
}

bool Downloads::reachable() const { return !offline_ && backend_->reachable(); }

void Downloads::beginFrame(World&, float) {
  for (auto& d : refused_) {
    spdlog::warn("download failed: {}", d->error_);
    d->done_ = true;
  }
  refused_.clear();
  // poll appends, so the previous frame's results have to go first.
  results_.clear();
  if (paceMs_ > 0 && !running_.empty()) backend_->waitForActivity(paceMs_);
  backend_->poll(results_);
  for (DownloadResult& r : results_) {
    auto it = running_.find(r.id);
    if (it == running_.end()) continue;
    // Taking the share out before the erase keeps the object alive for finish, even if the caller
    // has dropped its handle.
    std::shared_ptr<Download> d = std::move(it->second);
    running_.erase(it);
    finish(*d, r);
    if (!d->error_.empty()) spdlog::warn("download failed: {}", d->error_);
  }
}

void Downloads::finish(Download& d, DownloadResult& r) const {
  d.done_ = true;
  d.status_ = r.status;
  const std::size_t cap = d.kind_ == Download::Kind::Text ? DownloadLimits::kTextBytes : DownloadLimits::kPictureBytes;
  if (!r.ok) {
    d.error_ = fmt::format("{}: {}", d.url_, r.error.empty() ? "transfer failed" : r.error);
    return;
  }
  // Checked here for every back end. A text of exactly 65536 bytes passes, 65537 fails.
  if (r.body.size() > cap) {
    d.error_ = fmt::format("{}: larger than {} bytes", d.url_, cap);
    return;
  }
  d.body_ = std::move(r.body);
  if (d.kind_ != Download::Kind::Picture) return;
  // done_ is already set, so a decoding error has to land in error_ for ok() to read false;
  // status_ keeps the HTTP status.
  try {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(d.body_.data());
    d.sprite_ = Sprite::decode(bytes, d.body_.size(), d.url_, DownloadLimits::kPictureSide);
  } catch (const std::runtime_error& e) {
    d.error_ = e.what();
    d.body_.clear();  // a failed picture hands nothing on
  }
}

}  // namespace ns
