#pragma once
// The menu scene's page switcher: one page at a time, the page the store page returns to, the
// profile's first-run defaults, and coins added with every coin display on screen refreshed.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace ns {
class World;
}

/// The pages the store page can return to (values fixed; none for the store page itself).
enum class CurrentPage { menu = 1, settings = 2, upgrade = 3, levelselection = 4 };

class PageHandler : public ns::Component {
 public:
  /// The running switcher, set when it starts.
  inline static ns::Ref<PageHandler> instance;
  /// False when the program starts; true from the first start of a menu's switcher on.
  inline static bool cameFromMenu = false;

  CurrentPage currentpage = CurrentPage::menu;
  ns::Ref<ns::GameObject> menuPage, settingsPage, storePage, UpgradePage, LevelSelectionPage;
  ns::Ref<ns::GameObject> upgradeSet;  ///< the 3D set showing the gun models beside the gun page
  ns::Ref<ns::GameObject> loading;     ///< shown while the gun page opens

  void Menu_Open();
  void Settings_Open();
  void Store_Open();
  void Upgrade_Open();
  void Levelselection_Open();
  /// Reopens the page recorded in `currentpage`; any other value does nothing.
  void StoreBack_Click();
  void CloseAllPages();

  /// Adds `coins` to the balance and refreshes the coin displays that exist. Static, so that a
  /// reward paid while no menu is loaded (a result page's video) still reaches the balance.
  static void AddCoins(ns::World& world, int coins);

  void onStart() override;

 private:
  void writeFirstRunDefaults();
  /// Tells the game's event stream which page is now shown.
  void opened(const char* page);
};
