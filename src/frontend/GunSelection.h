#pragma once
// The gun page: steps through the row of guns one model at a time, shows the price of a gun not
// owned, buys it with coins, and moves on to the mission page. Ownership is one stored string of
// '0'/'1' characters, one per gun, under "vehicleBought".
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UIText.h"

class GunSelection : public ns::Component {
 public:
  /// The current gun page, set when it is created.
  inline static ns::Ref<GunSelection> _instance;
  /// The gun the next mission carries (0-based): the last owned gun that was shown, kept after the
  /// menu scene is gone; gun 0 when the program starts.
  inline static int chosenGun = 0;

  std::vector<ns::Ref<ns::GameObject>> gunsArray;  ///< the gun models, in gun order
  int gunIndex = 0;                                ///< the gun shown (0-based)
  ns::Ref<ns::GameObject> nextBtn, prevBtn, buyBtn;
  ns::Ref<ns::UIText> coinsText;
  std::vector<int> gunCost;  ///< price in coins of each gun
  ns::Ref<ns::UIText> gunCostText;
  int gunCostShow = 0;  ///< the price last written into gunCostText
  std::string gunBoughtString;
  ns::Ref<ns::GameObject> fbBtn;
  ns::Ref<ns::GameObject> backBtn, selectBtn, watchVideoBtn;  ///< never shown or hidden by the page

  void NextClicked();
  void PreviousClicked();
  void BuyClick() { BuyGun(gunIndex); }
  /// Buys gun `index`: free while a share is being rewarded, else for its price when the balance
  /// covers it; an owned gun is not bought again.
  void BuyGun(int index);
  /// Opens the mission page through the page switcher.
  void SelectClick();
  void UpdateCoinsText();
  void CheckGunPurchase();
  /// True when gun `index` is owned; shows the buy button exactly when it is not.
  bool GunUnlockCheck(int index);
  void CheckFbBtn();

  void onCreate() override { _instance = this; }
  void onEnable() override;

 private:
  bool owned(int index) const;
  void markOwned(int index);
  void showOnly(int index);
  int price(int index) const;
};
