#pragma once
// Sends the game's share message. On the desktop the share intent's text goes to the clipboard and
// a toast says "Link copied"; the intent is still built field by field as the phone build sends it.
#include <string>
#include <vector>

#include "platform/ForwardDecls.h"
#include "platform/core/Component.h"

/// The share intent as the phone runtime receives it: class, action, type and extras in order.
struct ShareIntent {
  std::string className;
  std::string action;
  std::string type;
  std::vector<std::pair<std::string, std::string>> extras;
};

class ShareApp : public ns::Component {
 public:
  inline static ns::Ref<ShareApp> _instance;
  /// The toast's text (shown for toastSeconds of real time).
  ns::Ref<ns::UIText> toast;
  float toastSeconds = 2;

  /// Builds the share intent and hands it to the desktop bridge (the clipboard).
  void shareMe();
  /// The intent for `gameName` and `gameLink`.
  static ShareIntent buildIntent(const std::string& gameName, const std::string& gameLink);
  /// The last intent sent.
  const ShareIntent& lastIntent() const { return last_; }

  void onStart() override;

 private:
  ns::Routine hideToast();
  ShareIntent last_;
};
