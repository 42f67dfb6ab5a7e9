// The pop-ups, the free-gift panel, the share and the ad test harness's pages.
#include <gtest/gtest.h>

#include "PromoRig.h"
#include "platform/ui/UIButton.h"
#include "promo/AdsetupDummyUI.h"
#include "promo/MoreGamesIcon.h"

using promotest::PromoRig;

namespace {

// A rig that has gone through start-up, with the configuration document dealt with and a second
// allowed for the pictures it names. With online false the document's download fails instead.
struct Started : PromoRig {
  explicit Started(bool online = true) {
    // Has to be set before start(), so that the failure is in place when the document is
    // requested.
    if (!online) net->fail(promotest::kDocUrl, "offline");
    start();
    until([&] { return documentRead(); });
    seconds(1);  // the pictures
  }
};

TEST(RatePopUp, YesOpensTheStorePageShrinksAndClosesThenOpensAtFullSizeAgain) {
  Started r;
  auto* rate = r.ratePopup->getComponent<RatePopUp>();
  r.ratePopup->setActive(true);
  r.tw.frames(1);
  EXPECT_EQ(rate->rateDescription->text, "Enjoying the hunt? Rate Nightscope and tell us what you think! ");
  // Lets the opening animation finish, so that the shrinking below starts from full size.
  r.seconds(1.1f);
  EXPECT_FLOAT_EQ(rate->popup->transform().localScale().x, 1);
  rate->RateYes();
  EXPECT_EQ(r.desktop->opened,
            std::vector<std::string>{"https://store.nightscope.example/app?id=org.nightscope.sniper"});
  // The shrinking is sampled at 0.1 s, where the scale is partway, at 0.25 s, where the pop-up is
  // still open, and at 0.35 s, where it has gone.
  r.seconds(0.1f);
  const float mid = rate->popup->transform().localScale().x;
  EXPECT_GT(mid, 0.2f);
  EXPECT_LT(mid, 0.8f);
  r.seconds(0.15f);
  EXPECT_TRUE(r.ratePopup->activeSelf());
  r.seconds(0.1f);
  EXPECT_FALSE(r.ratePopup->activeSelf());
  r.ratePopup->setActive(true);
  // Read before a frame has run: activation itself must reset the scale, or the pop-up would show
  // for a moment at the size it had before.
  EXPECT_LT(rate->popup->transform().localScale().x, 0.01f) << "it scales in from nothing";
  r.seconds(1.05f);
  EXPECT_FLOAT_EQ(rate->popup->transform().localScale().x, 1);
}

TEST(SharePopUp, YesCopiesTheShareAndVanishesInTheSameFrame) {
  Started r;
  ns::GameObject& toast = r.uiObject("Toast", r.root);
  ShareApp::_instance->toast = &toast.addComponent<ns::UIText>();
  r.sharePopup->setActive(true);
  r.tw.frames(1);
  r.sharePopup->getComponent<SharePopUp>()->ShareYes();
  // No frame runs after ShareYes, so the pop-up has to close inside the call, unlike the rate
  // pop-up with its shrinking.
  EXPECT_FALSE(r.sharePopup->activeSelf());
  EXPECT_EQ(r.desktop->clipboardText,
            "Nightscope  -PLAY THIS AWESOME GAME. GET IT ON THE PLAYSTORE AT LINK : "
            "https://store.nightscope.example/app?id=org.nightscope.sniper");
  EXPECT_TRUE(toast.activeSelf());
  EXPECT_EQ(ShareApp::_instance->toast->text, "Link copied");
  r.world.time().timeScale = 0;  // the toast counts real time
  r.seconds(2.1f);
  EXPECT_FALSE(toast.activeSelf());
}

TEST(ShareApp, TheIntentIsBuiltAsThePhoneReceivesIt) {
  const ShareIntent i = ShareApp::buildIntent("G", "L");
  EXPECT_EQ(i.className, "android.content.Intent");
  EXPECT_EQ(i.action, "android.intent.action.SEND");
  EXPECT_EQ(i.type, "text/plain");
  // Guards the two indexed reads below.
  ASSERT_EQ(i.extras.size(), 2u);
  // The subject carries only the link; the second extra holds the full message, made of the game's
  // name, the fixed text and the link.
  EXPECT_EQ(i.extras[0], (std::pair<std::string, std::string>{"android.intent.extra.SUBJECT", "L"}));
  EXPECT_EQ(i.extras[1].second, "G  -PLAY THIS AWESOME GAME. GET IT ON THE PLAYSTORE AT LINK : L");
}

TEST(MenuAdHandler, TappingThePictureOpensItsPageOnceAndCloses) {
  Started r;
  r.menuAd->setActive(true);
  MenuAdHandler::_instance->MenuAdImageClick();
  EXPECT_FALSE(r.menuAd->activeSelf());
  r.menuAd->setActive(true);
  MenuAdHandler::_instance->CloseMenuAd();
  // One entry in the list proves both halves: the tap opened the page, and closing with
  // CloseMenuAd opened nothing.
  EXPECT_EQ(r.desktop->opened,
            std::vector<std::string>{"https://store.nightscope.example/app?id=org.nightscope.deadcity"});
}

TEST(MoreGames, PopUpButtonsAndIcons) {
  Started r;
  r.scheduler->ShowMoreGames();
  ASSERT_TRUE(r.moreGamesPopup->activeSelf());
  auto* more = r.moreGamesPopup->getComponent<MoreGamesPopUP>();
  more->OnButtonClick("MoreGamesBtn2");
  // An unknown button name neither opens a page nor closes the pop-up.
  more->OnButtonClick("Other");
  EXPECT_TRUE(r.moreGamesPopup->activeSelf());
  more->OnButtonClick("CloseBtn");
  EXPECT_FALSE(r.moreGamesPopup->activeSelf());

  ns::GameObject& icons = r.uiObject("Icons", nullptr);
  // Built detached so that the image is assigned before the object joins the world; the icon then
  // finds it when it starts.
  auto detached = r.world.createDetached("Icon");
  auto& icon = detached->addComponent<MoreGamesIcon>();
  icon.mgIconImg_1 = &icons.addComponent<ns::UIImage>();
  ns::GameObject& made = r.world.attach(std::move(detached));
  EXPECT_TRUE(made.activeSelf());
  EXPECT_EQ(icon.mgIconImg_1->sprite->width(), 128) << "created after its picture arrived";
  icon.OnButtonClick("MoreGamesIcon1");
  // Exactly two pages, one for MoreGamesBtn2 and one for the icon, so "Other" and "CloseBtn"
  // opened none.
  EXPECT_EQ(r.desktop->opened,
            (std::vector<std::string>{"https://store.nightscope.example/app?id=org.nightscope.rooftop",
                                      "https://store.nightscope.example/app?id=org.nightscope.deadcity"}));
}

TEST(MoreGames, OfflineTheIconsHideAndThePopUpStaysShut) {
  Started r(false);
  r.scheduler->ShowMoreGames();
  EXPECT_FALSE(r.moreGamesPopup->activeSelf());
  ns::GameObject& icon = r.world.createObject("Icon");
  icon.addComponent<MoreGamesIcon>();
  // Hidden as soon as the component is added, with no frame in between.
  EXPECT_FALSE(icon.activeSelf());
  // Even a press that still reaches the hidden icon has no link to open.
  icon.getComponent<MoreGamesIcon>()->OnButtonClick("MoreGamesIcon1");
  EXPECT_TRUE(r.desktop->opened.empty());
}

struct Panel {
  GiftHandler* gift;
  ns::GameObject *like, *share, *subscribe;
};

// Gives the rig's gift panel its three buttons and two texts. Call it before the frame in which
// the panel is first used, as the handler's fields are set here.
Panel buildPanel(PromoRig& r) {
  auto* gift = r.freeGift->getComponent<GiftHandler>();
  Panel p{gift, &r.uiObject("Like", r.freeGift), &r.uiObject("Share", r.freeGift),
          &r.uiObject("Subscribe", r.freeGift)};
  for (ns::GameObject* b : {p.like, p.share, p.subscribe}) {
    b->addComponent<ns::UIButton>();
    // The mark has to be the button's first child, because claimedLook reads child(0). It starts
    // hidden, so a button looks unclaimed until the handler shows it.
    r.uiObject("Done", b).setActive(false);
  }
  gift->fbLike = p.like;
  gift->share = p.share;
  gift->Subscribe = p.subscribe;
  gift->likeText = &r.uiObject("LikeText", r.freeGift).addComponent<ns::UIText>();
  gift->videoText = &r.uiObject("VideoText", r.freeGift).addComponent<ns::UIText>();
  return p;
}

// Both signs are required: the button no longer reacts, and its mark is visible.
bool claimedLook(ns::GameObject* b) {
  return !b->getComponent<ns::UIButton>()->interactable && b->child(0)->activeSelf();
}

TEST(GiftHandler, EachClaimPaysOnceAndStaysClaimedAcrossStarts) {
  {
    Started r;
    Panel p = buildPanel(r);
    // Starting from 0 makes the sums below exact: 1000 for the like, nothing for its second press,
    // 1000 for the share, and nothing for "ShareMenu" or "Nothing", which leaves 2000.
    r.store->setInt("totalCoins", 0);
    r.scheduler->ShowFreeGiftPopUp();
    r.tw.frames(1);
    EXPECT_EQ(p.gift->likeText->text, "Like and Earn 1000 Coins.");
    EXPECT_EQ(p.gift->videoText->text, "Watch and Earn 500 Coins.");
    EXPECT_FALSE(claimedLook(p.like));
    p.gift->Gifts("Like");
    EXPECT_EQ(r.store->getString("isFbLike"), "true");
    EXPECT_TRUE(claimedLook(p.like));
    p.gift->Gifts("Like");  // a second press of a claimed button pays nothing
    EXPECT_EQ(r.coins(), 1000);
    p.gift->Gifts("Share");
    EXPECT_TRUE(r.desktop->clipboardText.empty()) << "\"Share\" records the claim without sharing";
    EXPECT_EQ(r.coins(), 2000);
    p.gift->Gifts("ShareMenu");
    // "ShareMenu" is the reverse of "Share": it fills the clipboard but pays no coins.
    EXPECT_FALSE(r.desktop->clipboardText.empty());
    EXPECT_FALSE(claimedLook(p.subscribe));
    p.gift->Gifts("Nothing");
    EXPECT_EQ(r.coins(), 2000);
    // Both come from the two "Like" presses; neither share action opens a page.
    EXPECT_EQ(r.desktop->opened.size(), 2u) << "each press opens the page; only the first pays";
    EXPECT_EQ(r.desktop->opened.front(), "https://social.nightscope.example/nightscope");
    p.gift->Gifts("CloseBtn");
    EXPECT_FALSE(r.freeGift->activeSelf());
  }
}

TEST(GiftHandler, ClaimsSurviveARestart) {
  {
    // The inner block ends this rig before the second one starts under the same name, so the claim
    // can reach the second only through what was stored.
    PromoRig first("promo-gift");
    first.start();
    first.tw.frames(2);
    first.freeGift->setActive(true);
    Panel p = buildPanel(first);
    first.tw.frames(1);
    p.gift->Gifts("Subscribe");
  }
  PromoRig second("promo-gift", true);
  second.start();
  Panel p = buildPanel(second);
  // The panel is opened after its buttons are assigned, and the frame that follows lets it show
  // the stored claims.
  second.freeGift->setActive(true);
  second.tw.frames(1);
  EXPECT_TRUE(claimedLook(p.subscribe));
  // Only the claimed gift is marked; the others stay available.
  EXPECT_FALSE(claimedLook(p.like));
}

TEST(AdsetupDummyUI, EachPageOpensAloneAndLevelCompleteCountsUp) {
  Started r;
  ns::GameObject& harness = r.world.createObject("Harness");
  auto& ui = harness.addComponent<AdsetupDummyUI>();
  ns::GameObject& adsCanvas = r.world.createObject("AdsCanvas");
  ui.AdsCanvas = &adsCanvas.addComponent<ns::Canvas>();
  std::vector<ns::GameObject*> pages;
  for (const char* n : {"menu", "upgrade", "levelselection", "ingame", "levelcomplete", "levelfail"})
    pages.push_back(&r.world.createObject(n, &harness));
  ui.menu = pages[0], ui.upgrade = pages[1], ui.levelselection = pages[2];
  ui.ingame = pages[3], ui.levelcomplete = pages[4], ui.levelfail = pages[5];
  using Op = void (AdsetupDummyUI::*)();
  // Each operation is paired with the index in pages of the one page it must leave open.
  const std::pair<Op, int> ops[] = {
      {&AdsetupDummyUI::OpenMenuPage, 0},           {&AdsetupDummyUI::OpenUpgradePage, 1},
      {&AdsetupDummyUI::OpenLevelSelectionPage, 2}, {&AdsetupDummyUI::OpenInGame, 3},
      {&AdsetupDummyUI::ShowLevelCompletePage, 4},  {&AdsetupDummyUI::ShowLevelFailPage, 5}};
  for (const auto& [op, shown] : ops) {
    // Switched on again before each operation, so that the check below shows that this very call
    // turned the canvas off.
    ui.AdsCanvas->setEnabled(true);
    (ui.*op)();
    // All six pages are checked each time, so a page left open by the previous operation is caught
    // too.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(pages[static_cast<std::size_t>(i)]->activeSelf(), i == shown) << shown;
    EXPECT_FALSE(ui.AdsCanvas->enabled());
  }
  // The loop has already shown this page once, so these two calls make it three, and levelnum
  // reads 3.
  ui.ShowLevelCompletePage();
  ui.ShowLevelCompletePage();
  EXPECT_EQ(ui.levelnum, 3);
  // A failed level does not move the number on.
  ui.ShowLevelFailPage();
  EXPECT_EQ(ui.levelnum, 3);
}

}  // namespace
