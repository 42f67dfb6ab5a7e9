#pragma once
// The recording back end of the desktop bridge: remembers what the game asked for, opens nothing.
#include <string>
#include <vector>

#include "platform/os/DesktopBackend.h"

namespace ns {

class RecordingDesktop final : public DesktopBackend {
 public:
  bool open(const std::string& url, std::string&) override {
    opened.push_back(url);
    return true;
  }
  void setClipboard(const std::string& text) override { clipboardText = text; }
  std::string clipboard() const override { return clipboardText; }
  void quit() override { ++quits; }

  std::vector<std::string> opened;  ///< addresses handed to the browser, in order
  std::string clipboardText;
  int quits = 0;
};

}  // namespace ns
