#pragma once
// The desktop bridge: open a page in the browser, the clipboard, quit. Only http and https pages
// are opened; the store scheme ("market://details?id=ID") is opened as the store's web page
// (storePage + ID). Every other address is logged and ignored, and nothing goes through a shell.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/System.h"
#include "platform/os/DesktopBackend.h"

namespace ns {

class Desktop : public System {
 public:
  /// Takes the back end (null: the recording one).
  explicit Desktop(std::unique_ptr<DesktopBackend> backend = nullptr);
  ~Desktop() override;

  /// The web page prefix the store scheme maps to (per build), followed by the app's id.
  std::string storePage = "https://store.nightscope.example/app?id=";

  /// Opens `url` when it is (or maps to) an http or https page; false (logged) otherwise.
  bool openUrl(std::string_view url);
  /// The page `url` opens as, or "" when it is refused.
  std::string webPageFor(std::string_view url) const;

  void copyText(const std::string& text) { backend_->setClipboard(text); }
  std::string clipboardText() const { return backend_->clipboard(); }

  /// Asks the game to end: the executable's loop stops after this frame.
  void quit();
  bool quitRequested() const { return quit_; }

  /// Called with every page opened (the run report listens).
  std::function<void(const std::string& url)> onOpened;

  DesktopBackend& backend() { return *backend_; }

 private:
  std::unique_ptr<DesktopBackend> backend_;
  bool quit_ = false;
};

}  // namespace ns
