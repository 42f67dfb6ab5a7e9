/*
 * Turns a requested address into a web page and hands it to the back end. webPageFor decides alone
 * what may be opened, and its empty result means refusal; openUrl passes on only the page it
 * returns, so the back end does not see the raw store address.
 */
#include "platform/os/Desktop.h"

#include <spdlog/spdlog.h>

#include <cctype>

#include "platform/os/RecordingDesktop.h"

namespace ns {
namespace {

std::string lowerScheme(std::string_view url) {
  const auto colon = url.find(':');
  // Without a colon the scheme is empty and matches nothing in webPageFor.
  if (colon == std::string_view::npos) return {};
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

bool printable(std::string_view s) {
  // Reading bytes as unsigned lets UTF-8 bytes from 0x80 up pass instead of comparing as negative.
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters in an address
  return true;
}

}  // namespace

Desktop::Desktop(std::unique_ptr<DesktopBackend> backend)
    : backend_(backend ? std::move(backend) : std::make_unique<RecordingDesktop>()) {}

Desktop::~Desktop() = default;

std::string Desktop::webPageFor(std::string_view url) const {
  if (!printable(url)) return {};
  const std::string scheme = lowerScheme(url);
  if ((scheme == "http" || scheme == "https") && url.substr(scheme.size(), 3) == "://" &&
      url.size() > scheme.size() + 3)
    return std::string(url);
  // The store scheme: an app id of letters, digits, dots and underscores opens the store's web page.
  constexpr std::string_view kStore = "market://details?id=";
  if (scheme == "market" && url.size() > kStore.size() && url.substr(0, kStore.size()) == kStore) {
    const std::string_view id = url.substr(kStore.size());
    // The id is appended to storePage, so an id such as "a.b&x=1" is refused rather than adding a
    // parameter.
    for (unsigned char c : id)
      if (!std::isalnum(c) && c != '.' && c != '_') return {};
    return storePage + std::string(id);
  }
  return {};
}

bool Desktop::openUrl(std::string_view url) {
  const std::string page = webPageFor(url);
  if (page.empty()) {
    spdlog::warn("not opened: '{}' is not an http or https address", url);
    return false;
  }
  std::string error;
  if (!backend_->open(page, error)) {
    spdlog::warn("could not open {}: {}", page, error);
    return false;
  }
  spdlog::info("opened {}", page);
  if (onOpened) onOpened(page);
  return true;
}

void Desktop::quit() {
  quit_ = true;
  backend_->quit();
}

}  // namespace ns
