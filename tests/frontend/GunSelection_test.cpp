// The gun page: stepping through the row, buying with coins, the share button, and which gun the
// mission carries.
#include <gtest/gtest.h>

#include "MenuWorld.h"

namespace {

// Runs the gun page against a real profile store, with the page opened through the page switcher
// as in the menu. Each test stores a profile first, then calls buildPage(), then calls the click
// handlers directly and reads the buttons, the labels and the stored strings. Ownership is a
// string with one character per gun, '1' for owned, and the balance is the "totalCoins" number.
// The gun for the mission is a static slot that moves only when an owned gun is shown.
class GunPageTest : public menutest::MenuWorld {
 protected:
  /// A gun page with five guns priced 0, 250, 600, 1200, 2000, shown through a page switcher.
  void buildPage(int startIndex = 0) {
    // The pages not set on this switcher stay empty, so opening the gun page has to work without
    // them.
    ns::GameObject& menu = object("Menu");
    handler = &menu.addComponent<PageHandler>();
    handler->loading = &object("Loading", &menu, false);
    handler->LevelSelectionPage = &object("MissionPage", &menu, false);
    auto [pageObj, gp] = detached<GunSelection>("GunPage");
    // Kept inactive while the guns, prices and buttons are filled in below; the page first reads
    // them when Upgrade_Open() shows it.
    pageObj->setActive(false);
    guns = gp;
    page = &tw.world.attach(std::move(pageObj), &menu);
    handler->UpgradePage = page;
    guns->gunIndex = startIndex;
    guns->gunCost = {0, 250, 600, 1200, 2000};
    for (int i = 0; i < 5; ++i)
      guns->gunsArray.emplace_back(&object("Gun" + std::to_string(i), nullptr, i == startIndex));
    guns->buyBtn = &object("Buy", page, false);
    guns->nextBtn = &object("Next", page);
    guns->prevBtn = &object("Prev", page);
    guns->fbBtn = &object("Share", page, false);
    share = &guns->fbBtn->addComponent<FBShare>();
    guns->coinsText = &label(*page, "Coins");
    guns->gunCostText = &label(*page, "Price");
    tw.frames(1);  // the switcher starts
    handler->Upgrade_Open();
    tw.frames(1);
  }
  /// The index of the one gun model shown, or -1.
  int shownModel() const {
    // A second active model turns the result into -2, and further ones leave it there, so a page
    // showing several guns at once matches no valid index.
    int shown = -1;
    for (std::size_t i = 0; i < guns->gunsArray.size(); ++i)
      if (guns->gunsArray[i]->activeSelf()) shown = shown == -1 ? static_cast<int>(i) : -2;
    return shown;
  }
  bool buyShown() const { return guns->buyBtn->activeSelf(); }
  bool shareShown() const { return guns->fbBtn->activeSelf(); }

  // These point to objects the world owns. Destroying the menu ends their use until buildPage()
  // sets them again.
  PageHandler* handler = nullptr;
  GunSelection* guns = nullptr;
  FBShare* share = nullptr;
  ns::GameObject* page = nullptr;
};

TEST_F(GunPageTest, AFreshProfileOwnsGunZeroAndShowsPricesAndTheShareButtonOnGunOne) {
  buildPage();
  EXPECT_FALSE(handler->loading->activeSelf()) << "the gun page hides the loading overlay";
  EXPECT_EQ(store->getString("vehicleBought"), "10000");
  EXPECT_FALSE(buyShown());
  EXPECT_FALSE(shareShown()) << "\"FB\" did not exist before this first showing";
  EXPECT_EQ(store->getString("FB"), "false");
  guns->NextClicked();
  EXPECT_EQ(shownModel(), 1);
  EXPECT_TRUE(buyShown());
  EXPECT_EQ(guns->gunCostText->text, "250");
  EXPECT_TRUE(shareShown());
  guns->NextClicked();
  EXPECT_FALSE(shareShown()) << "only gun 1 can be shared for";
  EXPECT_EQ(guns->gunCostText->text, "600");
}

TEST_F(GunPageTest, SteppingStopsAtBothEndsOfTheRow) {
  buildPage();
  guns->PreviousClicked();
  EXPECT_EQ(guns->gunIndex, 0);
  EXPECT_EQ(shownModel(), 0);
  // Four steps reach gun 4 from gun 0; the other two must change nothing.
  for (int i = 0; i < 6; ++i) guns->NextClicked();
  EXPECT_EQ(guns->gunIndex, 4);
  EXPECT_EQ(shownModel(), 4);
}

TEST_F(GunPageTest, BuyingTakesExactlyThePriceAndNeverChargesTwice) {
  struct Case {
    int balance;
    int gun;
    const char* owned;
    int balanceAfter;
  };
  // The three rows are a balance equal to the price (600 - 600 = 0), one coin short of it, and a
  // gun already owned, where even a large balance stays untouched.
  for (const Case& c : {Case{600, 2, "10100", 0}, Case{599, 2, "10000", 599}, Case{5000, 0, "10000", 5000}}) {
    SCOPED_TRACE(c.balance);
    store->setString("vehicleBought", "10000");
    store->setInt("totalCoins", c.balance);
    buildPage(c.gun);
    guns->BuyClick();
    EXPECT_EQ(store->getString("vehicleBought"), c.owned);
    EXPECT_EQ(store->getInt("totalCoins"), c.balanceAfter);
    EXPECT_EQ(guns->coinsText->text, std::to_string(c.balanceAfter));
    // The buy button must remain exactly when the gun's own character is still '0', as in the row
    // that is one coin short.
    EXPECT_EQ(buyShown(), c.owned[c.gun] == '0');
    guns->BuyClick();  // once more: an owned gun is not bought again
    EXPECT_EQ(store->getInt("totalCoins"), c.balanceAfter);
    // Removes the switcher together with the page below it, and the frame lets the removal finish
    // before the next pass builds a new menu.
    tw.world.destroy(handler->gameObject());
    tw.frames(1);
  }
}

TEST_F(GunPageTest, AShareUnlocksGunOneFreeWhateverTheBalanceAndOnlyThatGun) {
  for (int balance : {0, 900}) {
    SCOPED_TRACE(balance);
    store->setString("vehicleBought", "10000");
    store->setString("FB", "false");
    store->setInt("totalCoins", balance);
    buildPage(1);
    ASSERT_TRUE(shareShown());
    share->ShareThis();
    EXPECT_EQ(store->getString("vehicleBought"), "11000");
    EXPECT_EQ(store->getInt("totalCoins"), balance) << "the shared gun costs nothing";
    EXPECT_EQ(store->getString("FB"), "true");
    EXPECT_FALSE(shareShown());
    EXPECT_FALSE(FBShare::isFbShare) << "the free unlock ends with the share's own purchase";
    guns->NextClicked();
    guns->BuyClick();  // gun 2 (600) with too few coins after the share stays locked
    // With 900 coins gun 2 is bought for 600 in the normal way; with 0 it stays locked, which
    // shows that the free unlock did not carry over to a second gun.
    EXPECT_EQ(store->getString("vehicleBought"), balance >= 600 ? "11100" : "11000");
    guns->PreviousClicked();
    EXPECT_FALSE(shareShown()) << "never again once gun 1 is owned";
    tw.world.destroy(handler->gameObject());
    tw.frames(1);
  }
}

TEST_F(GunPageTest, TheMissionCarriesTheLastOwnedGunShownAndSelectOpensTheMissionPage) {
  store->setString("vehicleBought", "10100");
  buildPage();
  EXPECT_EQ(GunSelection::chosenGun, 0);
  // The first step shows gun 1, which is not owned, and leaves the choice at 0; the second shows
  // gun 2, which is owned, and moves it there.
  guns->NextClicked();
  guns->NextClicked();
  EXPECT_EQ(GunSelection::chosenGun, 2);
  guns->NextClicked();  // gun 3 is not owned
  guns->SelectClick();
  EXPECT_TRUE(handler->LevelSelectionPage->activeSelf()) << "select opens the mission page, owned or not";
  EXPECT_EQ(GunSelection::chosenGun, 2);
}

TEST_F(GunPageTest, AnOwnershipStringShorterThanTheRowReadsAsNotOwnedAndIsPaddedWhenWritten) {
  // Only gun 0 has a character here. Buying gun 3 pads the string to the five guns of the row and
  // sets the fourth character, giving "10010".
  store->setString("vehicleBought", "1");
  store->setInt("totalCoins", 1200);
  buildPage(3);
  EXPECT_TRUE(buyShown());
  guns->BuyClick();
  EXPECT_EQ(store->getString("vehicleBought"), "10010");

  store->setString("vehicleBought", "1000011");  // longer: the extra characters are kept
  store->setInt("totalCoins", 250);
  // Two steps back go from gun 3 to gun 1, whose price of 250 is exactly the new balance.
  guns->PreviousClicked();
  guns->PreviousClicked();
  page->setActive(false);
  page->setActive(true);  // shown again: the stored string is read anew
  guns->BuyClick();
  EXPECT_EQ(store->getString("vehicleBought"), "1100011");
}

}  // namespace
