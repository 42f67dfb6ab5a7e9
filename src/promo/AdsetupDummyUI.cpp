/*
 * Drives the ad test scene by showing one dummy page at a time and passing that page's number,
 * with the current test level, to the ad scheduler. The page handlers all go through open(), which
 * switches the pages first and calls the scheduler last. The level is state shared by all pages,
 * but only the level-complete handler raises it.
 */
#include "promo/AdsetupDummyUI.h"

#include "platform/core/Register.h"
#include "platform/ui/Canvas.h"
#include "promo/AdScript.h"

void AdsetupDummyUI::open(const ns::Ref<ns::GameObject>& page, int pageId) {
  // This hides the requested page too if it was showing, so it has to run before that page is
  // activated; unassigned pages are skipped.
  for (const auto* p : {&menu, &upgrade, &levelselection, &ingame, &levelcomplete, &levelfail})
    if (*p) (*p)->setActive(false);
  if (AdsCanvas) AdsCanvas->setEnabled(false);
  if (page) page->setActive(true);
  if (AdScript::_instance)
    AdScript::_instance->RunActions(static_cast<AdScript::myPage>(pageId), levelnum);
  else
    logWarn("no ad scheduler (start the game from the start-up scene)");
}

void AdsetupDummyUI::OpenMenuPage() { open(menu, static_cast<int>(AdScript::myPage::menu)); }
void AdsetupDummyUI::OpenUpgradePage() { open(upgrade, static_cast<int>(AdScript::myPage::upgrade)); }
void AdsetupDummyUI::OpenLevelSelectionPage() {
  open(levelselection, static_cast<int>(AdScript::myPage::levelSelection));
}
void AdsetupDummyUI::OpenInGame() { open(ingame, static_cast<int>(AdScript::myPage::inGame)); }
// The level is raised before the page opens: from 0, the first completed page reports level 1, and
// a level-fail page opened next also reports 1.
void AdsetupDummyUI::ShowLevelCompletePage() {
  ++levelnum;
  open(levelcomplete, static_cast<int>(AdScript::myPage::levelComplete));
}
void AdsetupDummyUI::ShowLevelFailPage() { open(levelfail, static_cast<int>(AdScript::myPage::levelFail)); }

NS_REGISTER_COMPONENT(AdsetupDummyUI) {
  t.field("AdsCanvas", &AdsetupDummyUI::AdsCanvas);
  t.field("menu", &AdsetupDummyUI::menu);
  t.field("upgrade", &AdsetupDummyUI::upgrade);
  t.field("levelselection", &AdsetupDummyUI::levelselection);
  t.field("ingame", &AdsetupDummyUI::ingame);
  t.field("levelcomplete", &AdsetupDummyUI::levelcomplete);
  t.field("levelfail", &AdsetupDummyUI::levelfail);
  t.op("OpenMenuPage", &AdsetupDummyUI::OpenMenuPage);
  t.op("OpenUpgradePage", &AdsetupDummyUI::OpenUpgradePage);
  t.op("OpenLevelSelectionPage", &AdsetupDummyUI::OpenLevelSelectionPage);
  t.op("OpenInGame", &AdsetupDummyUI::OpenInGame);
  t.op("ShowLevelCompletePage", &AdsetupDummyUI::ShowLevelCompletePage);
  t.op("ShowLevelFailPage", &AdsetupDummyUI::ShowLevelFailPage);
}
