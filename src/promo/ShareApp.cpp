/*
 * Builds a share message from the ad script's game name and link, copies its text to the clipboard
 * and shows a toast for a while. Each share replaces the stored intent, even when there is no
 * desktop bridge and nothing is copied.
 */
#include "promo/ShareApp.h"

#include <string_view>

#include "platform/core/GameEvents.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/os/Desktop.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UiFieldCodecs.h"
#include "promo/AdScript.h"

void ShareApp::onStart() {
  _instance = this;
  if (toast) toast->gameObject().setActive(false);
}

namespace {

// The static fields of the phone runtime's intent class that the share reads.
std::string intentStaticField(std::string_view name) {
  if (name == "ACTION_SEND") return "android.intent.action.SEND";
  if (name == "EXTRA_SUBJECT") return "android.intent.extra.SUBJECT";
  if (name == "EXTRA_TEXT") return "android.intent.extra.TEXT";
  return {};
}

}  // namespace

ShareIntent ShareApp::buildIntent(const std::string& gameName, const std::string& gameLink) {
  ShareIntent intent;
  intent.className = "android.content.Intent";
  intent.action = intentStaticField("ACTION_SEND");
  intent.type = "text/plain";
  intent.extras.emplace_back(intentStaticField("EXTRA_SUBJECT"), gameLink);
  // The text must stay the last extra: shareMe copies extras.back() to the clipboard.
  intent.extras.emplace_back(intentStaticField("EXTRA_TEXT"),
                             gameName + "  -PLAY THIS AWESOME GAME. GET IT ON THE PLAYSTORE AT LINK : " + gameLink);
  return intent;
}

void ShareApp::shareMe() {
  const AdScript* ads = AdScript::_instance.get();
  // Without an ad script both strings are empty, and the message still goes out with its fixed
  // wording.
  last_ = buildIntent(ads ? ads->gameName : std::string(), ads ? ads->gameLink : std::string());
  ns::Desktop* desktop = world().system<ns::Desktop>();
  if (!desktop) {
    logWarn("no desktop bridge: nothing was shared");
    return;
  }
  desktop->copyText(last_.extras.back().second);
  world().events().publish(ns::event::ShareSent{"clipboard"});
  if (toast) {
    toast->text = "Link copied";
    toast->gameObject().setActive(true);
    // Ends the countdown of an earlier share. Otherwise, at the default 2 s, a second share 1.5 s
    // after the first would lose its toast after only 0.5 s.
    stopRoutines("hideToast");
    startRoutine(hideToast(), "hideToast");
  }
}

ns::Routine ShareApp::hideToast() {
  // Real time: the toast also goes while the game stands still.
  const float until = world().time().unscaledTime + toastSeconds;
  co_await ns::waitUntil([this, until] { return world().time().unscaledTime >= until; });
  if (toast) toast->gameObject().setActive(false);
}

NS_REGISTER_COMPONENT(ShareApp) {
  t.field("toast", &ShareApp::toast);
  t.field("toastSeconds", &ShareApp::toastSeconds);
  t.op("shareMe", &ShareApp::shareMe);
}
