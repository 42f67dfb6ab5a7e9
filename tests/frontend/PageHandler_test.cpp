// The menu's page switcher, the coin displays and the sound switch.
#include <gtest/gtest.h>

#include "MenuWorld.h"
#include "platform/audio/AudioSystem.h"

namespace {

using menutest::MenuWorld;

/// The menu scene's pages, built in code: every page carries its component and a coin display.
class PageHandlerTest : public MenuWorld {
 protected:
  // Every page is created and assigned before the closing frame, because the switcher starts in
  // that frame and works on these fields. The gun and mission pages are bare objects here, so only
  // their visibility can be tested.
  void buildMenu() {
    auto [root, handler] = detached<PageHandler>("Menu");
    // The component stays in place when ownership of its object moves to the world below, so this
    // pointer remains valid until the menu is destroyed.
    pages = handler;
    ns::GameObject& menuRoot = tw.world.attach(std::move(root));
    auto page = [&](const char* name, bool active = false) -> ns::GameObject& {
      return object(name, &menuRoot, active);
    };
    ns::GameObject& menu = page("MainMenuPage", true);
    menuCoins = &label(menu);
    menu.addComponent<MainMenu>().coinsText = menuCoins;
    ns::GameObject& settings = page("SettingsPage");
    settingsCoins = &label(settings);
    soundLabel = &label(settings, "Sound");
    auto& s = settings.addComponent<SettingsPage>();
    s.coinsText = settingsCoins;
    s.soundTxt = soundLabel;
    ns::GameObject& storePage = page("StorePage");
    storeCoins = &label(storePage);
    storePage.addComponent<Store>().coinsText = storeCoins;
    handler->menuPage = &menu;
    handler->settingsPage = &settings;
    handler->storePage = &storePage;
    handler->UpgradePage = &page("GunPage");
    handler->LevelSelectionPage = &page("MissionPage");
    handler->upgradeSet = &page("UpgradeSet");
    handler->loading = &page("Loading");
    tw.frames(1);  // the switcher starts
  }
  /// The names of the active pages, in the switcher's order.
  std::string shown() const {
    // Looks at each page's own active flag and joins the names with spaces. Opening the gun page
    // gives "GunPage UpgradeSet Loading", since it turns on three objects.
    std::string names;
    for (ns::GameObject* p :
         {pages->menuPage.get(), pages->settingsPage.get(), pages->storePage.get(), pages->UpgradePage.get(),
          pages->LevelSelectionPage.get(), pages->upgradeSet.get(), pages->loading.get()})
      if (p->activeSelf()) names += (names.empty() ? "" : " ") + p->name();
    return names;
  }

  PageHandler* pages = nullptr;
  // Kept apart from the pages so that tests can read the labels directly; buildMenu() sets them
  // anew each time.
  ns::UIText *menuCoins = nullptr, *settingsCoins = nullptr, *storeCoins = nullptr, *soundLabel = nullptr;
};

TEST_F(PageHandlerTest, FirstStartWritesTheDefaultsAndLaterStartsKeepTheSavedValues) {
  buildMenu();
  EXPECT_EQ(store->getInt("isLevelUnlocked"), 1);
  EXPECT_EQ(store->getString("vehicleBought"), "10000");
  EXPECT_TRUE(PageHandler::cameFromMenu);
  EXPECT_EQ(PageHandler::instance.get(), pages);
  EXPECT_EQ(shown(), "MainMenuPage") << "the switcher starts on the main menu";

  // Values that differ from the defaults, so a second start that wrote them again would show up.
  store->setInt("isLevelUnlocked", 4);
  store->setString("vehicleBought", "11010");
  tw.world.destroy(pages->gameObject());
  tw.frames(1);
  buildMenu();  // the menu scene loaded again
  EXPECT_EQ(store->getInt("isLevelUnlocked"), 4);
  EXPECT_EQ(store->getString("vehicleBought"), "11010");
  EXPECT_EQ(shown(), "MainMenuPage");
}

TEST_F(PageHandlerTest, TheStorePageReturnsToThePageItWasOpenedFrom) {
  buildMenu();
  // Plain functions rather than member-function pointers: GCC's sanitizer build called a
  // member-function pointer from this table with a broken `this` after the first case.
  struct Case {
    void (*open)(PageHandler&);
    const char* shownAfterBack;
  };
  // Each row opens a page, goes to the store and back, and must end where it began. "Loading"
  // stays on in the gun page row because this bare page has no GunSelection component to hide it.
  const Case cases[] = {{[](PageHandler& p) { p.Settings_Open(); }, "SettingsPage"},
                        {[](PageHandler& p) { p.Menu_Open(); }, "MainMenuPage"},
                        {[](PageHandler& p) { p.Upgrade_Open(); }, "GunPage UpgradeSet Loading"},
                        {[](PageHandler& p) { p.Levelselection_Open(); }, "MissionPage"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shownAfterBack);
    c.open(*pages);
    pages->Store_Open();
    EXPECT_EQ(shown(), "StorePage");
    pages->StoreBack_Click();
    EXPECT_EQ(shown(), c.shownAfterBack);
  }
  pages->Store_Open();
  // The page to return to is overwritten after the store has opened, so the way back meets a value
  // that matches no page and the store stays up.
  pages->currentpage = static_cast<CurrentPage>(7);
  pages->StoreBack_Click();
  EXPECT_EQ(shown(), "StorePage") << "a value outside 1 to 4 changes nothing";
}

TEST_F(PageHandlerTest, EveryPageShowsTheBalanceWhenShownAndAddCoinsRefreshesThoseThatExist) {
  store->setInt("totalCoins", 1250);
  buildMenu();
  EXPECT_EQ(menuCoins->text, "1250");
  // Settings and store are each opened once because a page fills in its coin display when it is
  // shown; the main menu was already shown at the start.
  pages->Settings_Open();
  pages->Store_Open();
  EXPECT_EQ(settingsCoins->text, "1250");
  EXPECT_EQ(storeCoins->text, "1250");

  PageHandler::AddCoins(tw.world, 500);
  EXPECT_EQ(store->getInt("totalCoins"), 1750);
  // Only the store page is visible now, so the new total of 1250 + 500 must also reach the
  // displays of hidden pages.
  for (ns::UIText* display : {menuCoins, settingsCoins, storeCoins}) EXPECT_EQ(display->text, "1750");
}

TEST_F(PageHandlerTest, AddCoinsWithoutAMenuChangesOnlyTheBalance) {
  store->setInt("totalCoins", 40);
  // No switcher or page exists in this test, so the call has to manage with the world's store
  // alone: 40 + 1000 = 1040.
  PageHandler::AddCoins(tw.world, 1000);  // a rewarded video finished on a mission's result page
  EXPECT_EQ(store->getInt("totalCoins"), 1040);
  EXPECT_FALSE(PageHandler::instance);
}

TEST_F(PageHandlerTest, TheSoundSwitchSilencesAndRestoresAndStartsOnAgainWhenTheMenuIsReloaded) {
  buildMenu();
  auto* audio = tw.world.system<ns::AudioSystem>();
  ASSERT_NE(audio, nullptr);
  SettingsPage* settings = pages->settingsPage->getComponent<SettingsPage>();
  // The first press goes from sound on to off, the second back again; label and listener volume
  // must change together.
  settings->Sound();
  EXPECT_EQ(soundLabel->text, "SOUND OFF");
  EXPECT_EQ(audio->listenerVolume(), 0);
  settings->Sound();
  EXPECT_EQ(soundLabel->text, "SOUND ON");
  EXPECT_EQ(audio->listenerVolume(), 1);

  settings->Sound();  // silent, then the menu is built anew: its settings page starts at count 0
  ns::GameObject& page = object("SettingsPage2");
  auto& reloaded = page.addComponent<SettingsPage>();
  reloaded.soundTxt = &label(page);
  EXPECT_EQ(reloaded.count, 0);
  // The switch goes by its own count, not by the current volume. A new page at count 0 therefore
  // turns the sound "off" first, although it is already silent, and only the second press brings
  // the volume back to 1.
  reloaded.Sound();
  EXPECT_EQ(reloaded.soundTxt->text, "SOUND OFF");
  EXPECT_EQ(audio->listenerVolume(), 0) << "still silent";
  reloaded.Sound();
  EXPECT_EQ(audio->listenerVolume(), 1);
}

}  // namespace
