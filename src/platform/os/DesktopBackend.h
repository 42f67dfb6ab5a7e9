#pragma once
// The desktop bridge's back-end seam (copied from docs/templates/ServiceBackend.h).
//
// Implemented features:
//   - open: hand an http or https address to the desktop's browser (the service has checked it).
//   - clipboard: put a text on the clipboard and read it back.
//   - quit: the game asked to end (the service remembers it; the executable's loop ends).
//   - real back end (makeXdgDesktop, XdgDesktop.cpp): xdg-open started with posix_spawnp, never a
//     shell, its output sent to /dev/null and the child reaped; the clipboard through SDL when a
//     window exists, else kept in memory.
//   - recording back end (RecordingDesktop.h): records every call and opens nothing, for tests and
//     headless runs, which then repeat byte for byte.
#include <memory>
#include <string>

namespace ns {

class DesktopBackend {
 public:
  virtual ~DesktopBackend() = default;
  /// Opens `url` (http or https) in the browser; false with `error` set when it could not be started.
  virtual bool open(const std::string& url, std::string& error) = 0;
  virtual void setClipboard(const std::string& text) = 0;
  virtual std::string clipboard() const = 0;
  virtual void quit() = 0;
};

/// xdg-open and the SDL clipboard.
std::unique_ptr<DesktopBackend> makeXdgDesktop();

}  // namespace ns
