/*
 * Turns the test buttons into direct calls on the ad scheduler's shared instance, some of them
 * with a note in its debug text. Without a scheduler the buttons do nothing.
 */
#include "promo/AdsetupMenu.h"

#include "platform/core/Register.h"
#include "platform/ui/UIText.h"
#include "promo/AdScript.h"

namespace {
// Replaces the previous note. The scheduler and its text element may each be absent, and then the
// note is dropped.
void debugLine(const char* text) {
  if (AdScript::_instance && AdScript::_instance->debugTxt) AdScript::_instance->debugTxt->text = text;
}
}  // namespace

void AdsetupMenu::RequestAdmobInterstial() { debugLine("admob requested : "); }

void AdsetupMenu::ShowAdmobInterstial() {
  debugLine("show admob ad ");
  if (AdScript::_instance) AdScript::_instance->ShowAd();
}

void AdsetupMenu::ShowNelvoAd() {
  if (AdScript::_instance) AdScript::_instance->ShowNelvoAd();
}

void AdsetupMenu::ShowNelvoRewardedAd() {
  if (AdScript::_instance) AdScript::_instance->ShowNelvoRewardedAd();
}

NS_REGISTER_COMPONENT(AdsetupMenu) {
  t.op("RequestAdmobInterstial", &AdsetupMenu::RequestAdmobInterstial);
  t.op("ShowAdmobInterstial", &AdsetupMenu::ShowAdmobInterstial);
  t.op("ShowNelvoAd", &AdsetupMenu::ShowNelvoAd);
  t.op("ShowNelvoRewardedAd", &AdsetupMenu::ShowNelvoRewardedAd);
  t.op("ShowIronSourceRewardedVideo", &AdsetupMenu::ShowIronSourceRewardedVideo);
}
