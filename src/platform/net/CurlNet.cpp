// The curl back end of the download service: one multi handle, performed once per frame.
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/net/Downloads.h"
#include "platform/net/NetBackend.h"

namespace ns {
namespace {

// One download in progress. Curl keeps raw pointers to this object and to its error buffer, so it
// must stay at one address until its easy handle is cleaned up.
struct Transfer {
  CURL* easy = nullptr;
  std::uint64_t id = 0;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  std::string body;
  char error[CURL_ERROR_SIZE] = {};
};

// Curl's write callback, called for each piece of the body. Returning a number other than n makes
// curl abort. Reaching the limit exactly is allowed: with maxBytes 100 and 60 held, 40 more fit
// and 41 do not.
std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->body.size() + n > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer with CURLE_WRITE_ERROR
  }
  t->body.append(data, n);
  return n;
}

std::string describe(CURLcode code, const Transfer& t) {
  switch (code) {
    case CURLE_WRITE_ERROR:
    case CURLE_FILESIZE_EXCEEDED:
      // A write error without tooLarge did not come from the size limit, so it falls through to
      // curl's own message.
      if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) return fmt::format("larger than {} bytes", t.maxBytes);
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "redirected to an address that is not http or https";
    case CURLE_TOO_MANY_REDIRECTS:
      return fmt::format("more than {} redirects", DownloadLimits::kMaxRedirects);
    case CURLE_OPERATION_TIMEDOUT:
      return fmt::format("no answer within {} s", DownloadLimits::kTimeoutMs / 1000);
    default:
      break;
  }
  // Curl's buffer has the more specific text but can be empty, in which case the general text for
  // the code is used.
  return t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
}

class CurlNet final : public NetBackend {
 public:
  CurlNet() {
    static std::once_flag once;
    // Global set-up is once per process, however many back ends are created.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
  }
  ~CurlNet() override {
    for (auto& [easy, t] : transfers_) {
      // Each easy handle leaves the multi handle before it is cleaned up, and the multi handle
      // goes last. Transfers still running are dropped without a result.
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
    }
    curl_multi_cleanup(multi_);
  }

  void start(const DownloadRequest& r) override {
    auto t = std::make_unique<Transfer>();
    t->id = r.id;
    t->maxBytes = r.maxBytes;
    CURL* e = t->easy = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Set separately from the first address, so that a redirect cannot lead to another scheme such
    // as file.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(DownloadLimits::kMaxRedirects));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, DownloadLimits::kTimeoutMs);
    // Stops a response early when its size is declared; onBody enforces the same limit when it is
    // not.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBytes));
    // Keeps curl from using signals for timeouts, which is unsuitable in a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "nightscope");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_multi_add_handle(multi_, e);
    // Moving the unique_ptr leaves the Transfer where it is, so the pointers given to curl above
    // stay valid.
    transfers_.emplace(e, std::move(t));
  }

  // Advances all transfers without blocking, then appends one result for each that ended, failed
  // ones included.
  void poll(std::vector<DownloadResult>& out) override {
    if (transfers_.empty()) return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = transfers_.find(msg->easy_handle);
      if (it == transfers_.end()) continue;
      // The result is taken first, since removing the handle invalidates msg and erasing the entry
      // destroys the Transfer.
      out.push_back(result(*it->second, msg->data.result));
      curl_multi_remove_handle(multi_, it->first);
      curl_easy_cleanup(it->first);
      transfers_.erase(it);
    }
  }

  // Returns early on network activity, and at once when nothing is in progress. Finished transfers
  // are still collected by poll.
  void waitForActivity(int ms) override {
    if (!transfers_.empty()) curl_multi_poll(multi_, nullptr, 0, ms, nullptr);
  }

  // Any interface that is up with an address: the loopback one counts, since a configuration
  // server on this machine is a route too.
  bool reachable() const override {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
      // An interface can be listed without an address, so the pointer is tested before its family
      // is read.
      if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
      found = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
  }

 private:
  // Empties the transfer's body on success, so it is called once, just before the transfer is
  // discarded.
  static DownloadResult result(Transfer& t, CURLcode code) {
    DownloadResult r;
    r.id = t.id;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (code != CURLE_OK) {
      // Curl reports an HTTP error page as a completed transfer, so a 404 arrives with CURLE_OK
      // and is turned into a failure here.
      r.error = describe(code, t);
    } else if (r.status >= 400) {
      r.error = fmt::format("HTTP status {}", r.status);
    } else {
      r.ok = true;
      r.body = std::move(t.body);
    }
    return r;
  }

  CURLM* multi_ = nullptr;
  // Keyed by easy handle, which is how curl's completion messages identify a transfer.
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace

std::unique_ptr<NetBackend> makeCurlNet() { return std::make_unique<CurlNet>(); }

}  // namespace ns
